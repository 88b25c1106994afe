#include "app/fit/FitHolds.h"

#include "app/window/TableText.h"
#include "widgets/FloatField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {

// The boxes in two columns: onset and ratio, then the response's and the undershoot's pairs.
constexpr int kHoldColumns = 2;

} // namespace

FitHolds::FitHolds(const HRF &heldAt, QWidget *parent)
    : QGroupBox(tr("Hold fixed"), parent), heldAt_(heldAt) {
    setObjectName(QStringLiteral("fitHolds"));
    auto *grid = new QGridLayout(this);
    for (std::size_t j = 0; j < kFittedParameters.size(); ++j) {
        const ParameterInfo &row = parameterInfo(kFittedParameters[j].id);
        const QString unit = row.unit.empty() ? QString() : QLatin1Char(' ') + tableText(row.unit);
        auto *box = new QCheckBox(
            tr("%1 at %2%3").arg(tableText(row.name), FloatField::formatFloat(heldAt.get(row.id)), unit), this);
        box->setObjectName(QStringLiteral("hold-") + tableText(row.key));
        box->setToolTip(tr("Keep the %1 at the window's value and fit the others around it")
                            .arg(tableText(row.name).toLower()));
        boxes_[j] = box;
        grid->addWidget(box, static_cast<int>(j) / kHoldColumns, static_cast<int>(j) % kHoldColumns);
    }
    auto *refit = new QPushButton(tr("&Refit"), this);
    refit->setObjectName(QStringLiteral("refitButton"));
    refit->setToolTip(tr("Fit again, with the checked parameters held"));
    // Return belongs to Apply.
    refit->setAutoDefault(false);
    const int last = static_cast<int>(kFittedParameters.size() + kHoldColumns - 1) / kHoldColumns;
    grid->addWidget(refit, last, kHoldColumns - 1, Qt::AlignRight);
    connect(refit, &QPushButton::clicked, this, [this] { emit refitRequested(options()); });
}

FitOptions FitHolds::options() const {
    FitOptions options;
    options.heldAt = heldAt_;
    for (std::size_t j = 0; j < kFittedParameters.size(); ++j)
        if (boxes_[j]->isChecked()) options.held.push_back(kFittedParameters[j].id);
    return options;
}
