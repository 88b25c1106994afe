#include "app/FitDialog.h"
#include "app/TableText.h"

#include "widgets/FloatField.h"
#include "fit/ShapeProblem.h"
#include "conventions/PackageText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Residuals below this percentage are shown as "< 0.001 %": a curve the model
// draws leaves rounding noise of 1e-11 %, which says nothing more.
constexpr double kSmallestShownPercent = 1e-3;
constexpr int kSignificantDigits = 6;
constexpr int kPercentDigits = 3;
// A standard error is an estimate: two digits say all it can.
constexpr int kErrorDigits = 2;
// Wide enough for SPM's vector of seven shortest-form doubles on one line.
constexpr int kMinimumWidth = 460;

QString percentText(double rmse) {
    const double percent = 100.0 * rmse;
    if (percent < kSmallestShownPercent) return QObject::tr("< %1 % of the peak").arg(kSmallestShownPercent);
    return QObject::tr("%1 % of the peak").arg(QString::number(percent, 'g', kPercentDigits));
}

} // namespace

FitDialog::FitDialog(const FitResult &result, const QString &curveName, QWidget *parent)
    : QDialog(parent), result_(result) {
    setObjectName(QStringLiteral("fitDialog"));
    setWindowTitle(tr("Fit to %1").arg(curveName));
    setMinimumWidth(kMinimumWidth);
    auto *layout = new QVBoxLayout(this);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("fitSummary"));
    summary_->setWordWrap(true);
    if (result.succeeded())
        summary_->setText(tr("The model matches %1 with these parameters.").arg(curveName));
    else
        summary_->setText(tr("The model does not match %1.\n\n%2")
                              .arg(curveName, QString::fromStdString(result.error)));
    layout->addWidget(summary_);

    // A refused curve was not fitted: there are no numbers to show.
    const bool fitted = !std::isnan(result.scale);
    if (fitted) {
        if (!result.succeeded()) {
            auto *heading = new QLabel(tr("The closest fit found, which does not describe the curve:"), this);
            heading->setObjectName(QStringLiteral("notAMatch"));
            heading->setWordWrap(true);
            layout->addWidget(heading);
        }
        auto *numbers = new QWidget(this);
        auto *form = new QFormLayout(numbers);
        form->setContentsMargins(0, 0, 0, 0);
        auto addRow = [&](const QString &name, const QString &label, const QString &text,
                          const QString &error = QString()) {
            auto *value = new QLabel(text, numbers);
            value->setObjectName(name);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            if (error.isEmpty()) {
                form->addRow(label, value);
                return value;
            }
            // The error in a label of its own, so the value reads back as the field writes it.
            auto *pair = new QWidget(numbers);
            auto *line = new QHBoxLayout(pair);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(value);
            auto *spread = new QLabel(error, pair);
            spread->setObjectName(name + QStringLiteral("-error"));
            spread->setToolTip(tr("Standard error, from the fit's Jacobian with %n residual degrees of freedom", "",
                                  result.degreesOfFreedom));
            line->addWidget(spread);
            line->addStretch();
            form->addRow(label, pair);
            return value;
        };
        for (const FittedParameter &parameter : kFittedParameters) {
            const ParameterInfo &row = parameterInfo(parameter.id);
            const QString unit = row.unit.empty() ? QString() : QLatin1Char(' ') + tableText(row.unit);
            const double error = result.errors[parameterIndex(row.id)];
            const QString spread = std::isfinite(error)
                                       ? QStringLiteral("± %1%2").arg(QString::number(error, 'g', kErrorDigits), unit)
                                       : QStringLiteral("—");
            addRow(tableText(row.key), tableText(row.name), FloatField::formatFloat(result.model.get(row.id)) + unit,
                   spread);
        }
        addRow(QStringLiteral("scale"), tr("Scale"), QString::number(result.scale, 'g', kSignificantDigits));
        addRow(QStringLiteral("rmse"), tr("RMS residual"), percentText(result.rmse));
        // Each item in the fewest digits that read back to the model's floats;
        // p7 is the curve's last time. Wrapped between items rather than cut.
        QLabel *spm = addRow(QStringLiteral("spm"), tr("SPM p"),
                             QString::fromStdString(shortestSpmVectorText(result.model)));
        spm->setWordWrap(true);
        spm->setToolTip(tr("SPM's spm_hrf vector; its last item, the kernel length, is the curve's last time"));
        // Greyed: numbers to look at, not to use.
        numbers->setEnabled(result.succeeded());
        layout->addWidget(numbers);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    if (result.succeeded()) {
        apply_ = buttons->addButton(QDialogButtonBox::Apply);
        apply_->setObjectName(QStringLiteral("applyFitButton"));
        // A match is what the user came for: Return applies it.
        apply_->setDefault(true);
        apply_->setToolTip(tr("Set the onset, the delays, the dispersions and the ratio; the repetition time "
                              "and the kernel length stay"));
        connect(apply_, &QPushButton::clicked, this, [this] {
            emit applyRequested(result_.model);
            accept();
        });
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString FitDialog::valueText(const QString &row) const {
    const auto *label = findChild<QLabel *>(row);
    return label ? label->text() : QString();
}

QString FitDialog::summaryText() const { return summary_->text(); }
