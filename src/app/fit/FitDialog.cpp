/*
 * Shows one fit result and lets the user apply it, export it or ask for another with parameters
 * held. The constructor builds the labels once under object names and ends in showResult, which
 * fills them and can be called again for a refit. showResult also decides from the outcome which
 * numbers show and which buttons can be used. The dialog neither fits nor writes anything: it
 * emits signals, and its owner answers a refit by calling showResult.
 */
#include "app/fit/FitDialog.h"

#include "app/fit/FitHolds.h"
#include "app/window/TableText.h"
#include "conventions/PackageText.h"
#include "fit/ShapeProblem.h"
#include "model/NumberText.h"
#include "widgets/FloatField.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Residuals below this percentage are shown as "< 0.001 %": a curve the model
// draws leaves rounding noise of 1e-11 %, which says nothing more.
constexpr double kSmallestShownPercent = 1e-3;
// Significant digits, not decimals, as the 'g' format counts them.
constexpr int kPercentDigits = 3;
// Wide enough for SPM's vector of seven shortest-form doubles on one line.
constexpr int kMinimumWidth = 460;
// The columns of the numbers: label, value, standard error.
constexpr int kLabelColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kErrorColumn = 2;

// Takes the residual as a fraction of the peak: 0.012345 becomes 1.2345 and is shown as "1.23 % of
// the peak", while 0.000005 becomes 0.0005 and is shown as "< 0.001 % of the peak".
QString percentText(double rmse) {
    const double percent = 100.0 * rmse;
    if (percent < kSmallestShownPercent) return QObject::tr("< %1 % of the peak").arg(kSmallestShownPercent);
    return QObject::tr("%1 % of the peak").arg(QString::number(percent, 'g', kPercentDigits));
}

// Brings its own leading space, so a parameter without a unit gets no trailing blank.
QString unitOf(const ParameterInfo &row) {
    return row.unit.empty() ? QString() : QLatin1Char(' ') + tableText(row.unit);
}

// A standard error as the fields write numbers: the parameters are floats, and
// so are their errors.
QString errorText(double error, bool held, const ParameterInfo &row) {
    // Tested first, so a held parameter reads "held" whatever number its error contains.
    if (held) return QObject::tr("held");
    // NaN or infinity means there is no usable error; a dash stands in its place.
    if (!std::isfinite(error)) return QStringLiteral("—");
    return QStringLiteral("± ") + FloatField::formatFloat(static_cast<float>(error)) + unitOf(row);
}

} // namespace

FitDialog::FitDialog(const FitResult &result, const QString &curveName, const HRF &heldAt, QWidget *parent)
    : QDialog(parent), result_(result), curveName_(curveName) {
    setObjectName(QStringLiteral("fitDialog"));
    setWindowTitle(tr("Fit to %1").arg(curveName));
    setMinimumWidth(kMinimumWidth);
    auto *layout = new QVBoxLayout(this);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("fitSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    notAMatch_ = new QLabel(this);
    notAMatch_->setObjectName(QStringLiteral("notAMatch"));
    notAMatch_->setWordWrap(true);
    layout->addWidget(notAMatch_);
    // Creates numbers_, so it has to run before the widget is added to the layout.
    buildNumbers();
    layout->addWidget(numbers_);

    holds_ = new FitHolds(heldAt, this);
    // Signal to signal: the request passes straight through to whoever owns the dialog.
    connect(holds_, &FitHolds::refitRequested, this, &FitDialog::refitRequested);
    layout->addWidget(holds_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    export_ = buttons_->addButton(tr("&Export Fitted Curve…"), QDialogButtonBox::ActionRole);
    export_->setObjectName(QStringLiteral("exportFitButton"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Return could
    // start an export.
    export_->setAutoDefault(false);
    export_->setToolTip(tr("Write the fitted curve at the curve's times, as time,value lines"));
    connect(export_, &QPushButton::clicked, this, &FitDialog::exportRequested);
    // Close has the reject role, so it arrives as rejected.
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
    // Comes last because it touches the summary, the numbers and the buttons, which must all exist
    // by now.
    showResult(result);
}

void FitDialog::buildNumbers() {
    numbers_ = new QWidget(this);
    auto *grid = new QGridLayout(numbers_);
    grid->setContentsMargins(0, 0, 0, 0);
    // The empty column after the errors takes the spare width, which keeps the three real columns
    // close together.
    grid->setColumnStretch(kErrorColumn + 1, 1);
    // The object name is the key by which showNumbers and valueText find the label again, so a
    // renamed row must change in all those places.
    auto addLabel = [&](const QString &name, const QString &label, int column) {
        auto *value = new QLabel(numbers_);
        value->setObjectName(name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A value opens a new row and an error joins the last one, so an error must be added right
        // after its value. If the value went to row 3, rowCount() is now 4 and the error goes to
        // row 3 as well.
        const int row = column == kErrorColumn ? grid->rowCount() - 1 : grid->rowCount();
        if (column == kValueColumn) grid->addWidget(new QLabel(label, numbers_), row, kLabelColumn);
        // The SPM vector is long and has no error, so it also takes the error column.
        grid->addWidget(value, row, column, 1, name == QLatin1String("spm") ? 2 : 1);
        labels_.push_back(value);
        return value;
    };
    for (const FittedParameter &parameter : kFittedParameters) {
        const ParameterInfo &row = parameterInfo(parameter.id);
        addLabel(tableText(row.key), tableText(row.name), kValueColumn);
        // The error in a label of its own, so the value reads back as the field writes it.
        addLabel(tableText(row.key) + QStringLiteral("-error"), QString(), kErrorColumn);
    }
    addLabel(QStringLiteral("scale"), tr("Scale"), kValueColumn);
    addLabel(QStringLiteral("rmse"), tr("RMS residual"), kValueColumn);
    addLabel(QStringLiteral("degrees-of-freedom"), tr("Degrees of freedom"), kValueColumn)
        ->setToolTip(tr("The curve's points less the numbers fitted: the free shape parameters and the scale"));
    // Each item in the fewest digits that read back to the model's floats;
    // p7 is the curve's last time. Wrapped between items rather than cut.
    QLabel *spm = addLabel(QStringLiteral("spm"), tr("SPM p"), kValueColumn);
    spm->setWordWrap(true);
    spm->setToolTip(tr("SPM's spm_hrf vector; its last item, the kernel length, is the curve's last time"));
}

void FitDialog::showResult(const FitResult &result, const FitOptions &options) {
    // Stored before anything else: showNumbers reads result_, and so does the Apply button when it
    // is clicked.
    result_ = result;
    if (result.succeeded())
        summary_->setText(tr("The model matches %1 with these parameters.").arg(curveName_));
    else
        summary_->setText(tr("The model does not match %1.\n\n%2")
                              .arg(curveName_, QString::fromStdString(result.error)));
    // A refused curve was not fitted: there are no numbers to show.
    const bool fitted = !std::isnan(result.scale);
    // The heading is set for any result but shown only for a fit that ran and did not succeed.
    notAMatch_->setText(result.undetermined
                            ? tr("The fit found, which draws the curve with parameters the curve does not determine:")
                            : tr("The closest fit found, which does not describe the curve:"));
    notAMatch_->setVisible(fitted && !result.succeeded());
    numbers_->setVisible(fitted);
    // Skipped for a refused curve, whose scale is NaN; the rows are hidden then.
    if (fitted) showNumbers(options);
    // Greyed: numbers to look at, not to use.
    numbers_->setEnabled(result.succeeded());
    // Export stays in place and is greyed, whereas offerApply takes its button away altogether.
    export_->setEnabled(result.succeeded());
    offerApply(result.succeeded());
    // A refit may show fewer rows than before: the dialog fits them again.
    if (isVisible()) adjustSize();
}

void FitDialog::showNumbers(const FitOptions &options) {
    auto set = [this](const QString &name, const QString &text) {
        // A name without a label is passed over silently.
        if (auto *label = numbers_->findChild<QLabel *>(name)) label->setText(text);
    };
    for (const FittedParameter &parameter : kFittedParameters) {
        const ParameterInfo &row = parameterInfo(parameter.id);
        // The options must be those the result was made with: they alone decide which errors read
        // "held". The value of a held parameter is still written.
        const bool held = std::find(options.held.begin(), options.held.end(), row.id) != options.held.end();
        set(tableText(row.key), FloatField::formatFloat(result_.model.get(row.id)) + unitOf(row));
        set(tableText(row.key) + QStringLiteral("-error"),
            errorText(result_.errors[parameterIndex(row.id)], held, row));
    }
    set(QStringLiteral("scale"), QString::fromStdString(formatNumber(result_.scale)));
    set(QStringLiteral("rmse"), percentText(result_.rmse));
    set(QStringLiteral("degrees-of-freedom"), QString::number(result_.degreesOfFreedom));
    set(QStringLiteral("spm"), QString::fromStdString(shortestSpmVectorText(result_.model)));
    // The count fills %n. The tip is set again for each fit shown, because holding a parameter
    // changes the degrees of freedom.
    const QString errorTip = tr("Standard error, from the fit's Jacobian with %n residual degrees of freedom", "",
                                result_.degreesOfFreedom);
    for (QLabel *label : labels_)
        if (label->objectName().endsWith(QLatin1String("-error"))) label->setToolTip(errorTip);
}

void FitDialog::offerApply(bool offered) {
    // Nothing to do if the button is already as wanted; two matches in a row would otherwise add a
    // second Apply.
    if (offered == (apply_ != nullptr)) return;
    if (!offered) {
        // removeButton takes the button out of the box without deleting it, so the delete is
        // needed. The pointer must then be null, as offersApply() and the test above go by it.
        buttons_->removeButton(apply_);
        delete apply_;
        apply_ = nullptr;
        return;
    }
    // A new button after each removal, so its name, default state, tip and connection are set anew
    // as well.
    apply_ = buttons_->addButton(QDialogButtonBox::Apply);
    apply_->setObjectName(QStringLiteral("applyFitButton"));
    // A match is what the user came for: Return applies it.
    apply_->setDefault(true);
    apply_->setToolTip(tr("Set the onset, the delays, the dispersions and the ratio; the repetition time "
                          "and the kernel length stay"));
    connect(apply_, &QPushButton::clicked, this, [this] {
        // Reads result_ at the click, so after a refit the latest model is applied. The signal
        // goes out before accept(), while the dialog is still open.
        emit applyRequested(result_.model);
        accept();
    });
}

QString FitDialog::valueText(const QString &row) const {
    // Searches under numbers_ only: the summary is out of reach, and the captions have no object
    // name to match.
    const auto *label = numbers_->findChild<QLabel *>(row);
    return label ? label->text() : QString();
}

QString FitDialog::summaryText() const { return summary_->text(); }
