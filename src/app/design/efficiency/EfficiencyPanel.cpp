/*
 * Shows the efficiency model's settings, contrasts, figures and maps, and turns the user's edits
 * into requests for a new state. A commit method copies the model's state, changes the copy and
 * gives it to apply(), which emits stateChangeRequested and leaves the change to whoever listens.
 * The model's signals come back to showState() and showResult(), which refill the widgets; filling
 * the contrasts' table looks like editing it, so showing_ marks that time. Apart from that,
 * arrange() turns the rows between side by side and stacked, by the room the parent gives.
 */
#include "app/design/efficiency/EfficiencyPanel.h"

#include "app/design/efficiency/EfficiencyText.h"
#include "app/design/efficiency/FigureMap.h"
#include "io/OutputFile.h"
#include "model/NumberText.h"
#include "widgets/HistoryKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFieldWidth = 64;
// The values are the table's column numbers, so their order has to match the header labels set in
// the constructor. ContrastColumns, the last, is their count, 7.
enum ContrastColumn {
    NameColumn,
    TextColumn,
    EfficiencyColumn,
    NsdColumn,
    VifColumn,
    EstimateColumn,
    TruthColumn,
    ContrastColumns
};
// The share of the largest efficiency a contrast's bar fills.
constexpr int kBarRole = Qt::UserRole + 1;
// The robustness map's colours: white at the truth, full colour half of it
// away (an estimate of 0.5 or 1.5 of the truth).
constexpr double kRobustnessSpan = 0.5;
// The true-HRF choice's entry for a truth no longer among the pins.
constexpr int kChosenTruth = -2;
const QColor kVifWarningColour(244, 199, 195);

QString qText(const std::string &text) { return QString::fromStdString(text); }

// The efficiency column's bar, drawn behind its number.
class BarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The bar is painted first and the base class draws the number over it. A cell without a share
    // reads as 0 and gets no bar.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const double share = index.data(kBarRole).toDouble();
        if (share > 0.0) {
            QRect bar = option.rect.adjusted(1, 2, -1, -2);
            // A share of 0.25 in a bar 80 pixels wide fills 20. At least one pixel shows for a
            // share above 0, and a share above 1 stops at the cell's edge.
            bar.setWidth(std::max(1, static_cast<int>(std::lround(bar.width() * std::min(share, 1.0)))));
            QColor colour = option.palette.color(QPalette::Highlight);
            colour.setAlphaF(0.35f);
            painter->fillRect(bar, colour);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Rows one line high, numbers as wide as they are, and a small least size:
// the panel shares its dock's height with the Design view.
void compactTable(QTableWidget &table) {
    constexpr int kLeastRows = 3;
    // With a font 16 pixels high a row is 22, so the least height below comes to the header, 66
    // pixels of rows and the frame.
    const int line = table.fontMetrics().height() + 6;
    // In the fixed mode the rows keep the default section size set next, whatever their contents
    // are.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(line);
    // This sets the mode of every column. A caller that wants one column to stretch has to say so
    // after this call.
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.setMinimumHeight(table.horizontalHeader()->sizeHint().height() + kLeastRows * line + 2 * table.frameWidth());
    // The table's size hint does not follow its contents, so new figures do not make the panel ask
    // for another size.
    table.setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    table.setMinimumWidth(0);
}

// An item for a computed figure: right-aligned and not editable. The table owns it once it is set
// in a cell.
QTableWidgetItem *readOnly(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}


} // namespace

// Makes the widgets, lays them out in rows that arrange() can turn, connects them and fills them
// from the model at the end, when every widget that the show methods touch exists.
EfficiencyPanel::EfficiencyPanel(EfficiencyModel &model, QWidget *parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("efficiencyPanel"));
    drift_ = new QComboBox(this);
    drift_->setObjectName(QStringLiteral("efficiencyDrift"));
    drift_->setAccessibleName(tr("Drift model"));
    // Each entry carries its DriftModel as data. showState() looks the entry up by it and
    // commitSettings() casts it back, so the entries' order is free.
    drift_->addItem(tr("SPM cosines"), static_cast<int>(DriftModel::Spm));
    drift_->addItem(tr("nilearn cosines"), static_cast<int>(DriftModel::Nilearn));
    drift_->addItem(tr("AFNI polynomials"), static_cast<int>(DriftModel::Afni));
    drift_->addItem(tr("None"), static_cast<int>(DriftModel::None));
    drift_->setToolTip(tr("The slow drifts modelled beside the design, as the package you analyse with does"));
    highPass_ = new QLineEdit(this);
    highPass_->setObjectName(QStringLiteral("efficiencyHighPass"));
    highPass_->setAccessibleName(tr("High-pass cutoff in seconds"));
    highPass_->setToolTip(tr("The cosines' cutoff period in seconds; empty for the package's default"));
    highPass_->setMaximumWidth(kFieldWidth);
    polort_ = new QLineEdit(this);
    polort_->setObjectName(QStringLiteral("efficiencyPolort"));
    polort_->setAccessibleName(tr("Polynomial degree of the AFNI drifts"));
    polort_->setToolTip(tr("3dDeconvolve's -polort: the Legendre polynomials' highest degree; empty for its "
                           "default, 1 + the run's length / 150 s"));
    polort_->setMaximumWidth(kFieldWidth);
    ar1_ = new QLineEdit(this);
    ar1_->setObjectName(QStringLiteral("efficiencyAr1"));
    ar1_->setAccessibleName(tr("AR(1) coefficient of the noise"));
    ar1_->setToolTip(tr("The noise's correlation between neighbouring volumes, from 0 to below 1"));
    ar1_->setMaximumWidth(kFieldWidth);
    // Each control with its label, in one row where the panel is wide and
    // one under the other where it is narrow.
    auto *controls = new QBoxLayout(QBoxLayout::LeftToRight);
    controls_ = controls;
    // Adds a label and its field as one pair, which stays horizontal when the row of pairs turns.
    // The label is returned for the one caller that has to hide it together with its field.
    auto labelled = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, this);
        label->setBuddy(field);
        // A field that would expand keeps its pair from lining up at the
        // left when the pairs stand one under the other.
        field->setSizePolicy(QSizePolicy::Preferred, field->sizePolicy().verticalPolicy());
        auto *pair = new QHBoxLayout;
        pair->addWidget(label);
        pair->addWidget(field);
        controls->addLayout(pair);
        controls->setAlignment(pair, Qt::AlignLeft);
        return label;
    };
    labelled(tr("Drift:"), drift_);
    labelled(tr("High-pass (s):"), highPass_);
    polortLabel_ = labelled(tr("Polort:"), polort_);
    labelled(tr("AR(1) \u03c1:"), ar1_);
    truth_ = new QComboBox(this);
    truth_->setObjectName(QStringLiteral("efficiencyTruth"));
    truth_->setAccessibleName(tr("True HRF"));
    truth_->setToolTip(tr("The HRF the data are made with, every condition's amplitude 1: a pinned curve. With one, "
                          "each one-row contrast shows its expected estimate beside the truth"));
    truth_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    labelled(tr("True HRF:"), truth_);
    // The stretch takes the spare width, so the pairs stay together at the left.
    controls->addStretch(1);

    contrasts_ = new QTableWidget(0, ContrastColumns, this);
    contrasts_->setObjectName(QStringLiteral("efficiencyContrasts"));
    contrasts_->setAccessibleName(tr("Contrasts"));
    contrasts_->setHorizontalHeaderLabels({tr("Contrast"), tr("Weights"), tr("Efficiency"), tr("nsd"), tr("VIF"),
                                          tr("Estimate"), tr("Truth")});
    contrasts_->horizontalHeaderItem(TextColumn)
        ->setToolTip(tr("The columns' weights: go - stop, 0.5*go + 0.5*stop, or rows apart with ; (go; stop)"));
    contrasts_->horizontalHeaderItem(EfficiencyColumn)
        ->setToolTip(tr("1 / trace(C M\u207b\u00b9 C\u1d40), in units of the noise variance; the bar is its share "
                        "of the largest"));
    contrasts_->horizontalHeaderItem(NsdColumn)
        ->setToolTip(tr("sqrt(c M\u207b\u00b9 c\u1d40), the norm. std. dev. 3dDeconvolve prints, for one row"));
    contrasts_->horizontalHeaderItem(VifColumn)->setToolTip(tr("The contrast's variance inflation factor"));
    contrasts_->horizontalHeaderItem(EstimateColumn)
        ->setToolTip(tr("c M\u207b\u00b9 X\u1d40 V\u207b\u00b9 X\u209c a: the expected estimate when the data are "
                        "made by the true HRF, for one row"));
    contrasts_->horizontalHeaderItem(TruthColumn)
        ->setToolTip(tr("c\u00b7a: the contrast's value with every condition's amplitude 1"));
    // The view does not take ownership of a delegate, so the table is made its parent.
    contrasts_->setItemDelegateForColumn(EfficiencyColumn, new BarDelegate(contrasts_));
    contrasts_->verticalHeader()->hide();
    compactTable(*contrasts_);
    // After compactTable(), which sets the mode of every column and would undo this one.
    contrasts_->horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    contrasts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    add_ = new QPushButton(tr("Add"), this);
    add_->setObjectName(QStringLiteral("efficiencyAddContrast"));
    remove_ = new QPushButton(tr("Remove"), this);
    remove_->setObjectName(QStringLiteral("efficiencyRemoveContrast"));
    auto *copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("efficiencyCopy"));
    copy->setToolTip(tr("Copy every figure as TSV"));
    // The one letter of the panel's that no control of the window, menu or
    // the Design view's has already.
    auto *exportButton = new QPushButton(tr("E&xport\u2026"), this);
    exportButton->setObjectName(QStringLiteral("efficiencyExport"));
    exportButton->setToolTip(tr("Save the figures as the JSON hrfplot --efficiency prints"));
    auto *editing = new QHBoxLayout;
    editing->addWidget(add_);
    editing->addWidget(remove_);
    auto *saving = new QHBoxLayout;
    saving->addWidget(copy);
    saving->addWidget(exportButton);
    // Only this outer layout turns when the panel is narrow. The two groups inside it keep their
    // buttons side by side.
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons->addLayout(editing);
    buttons->addStretch(1);
    buttons->addLayout(saving);
    buttons->setAlignment(editing, Qt::AlignLeft);
    buttons->setAlignment(saving, Qt::AlignRight);

    regressors_ = new QTableWidget(0, 2, this);
    regressors_->setObjectName(QStringLiteral("efficiencyRegressors"));
    regressors_->setAccessibleName(tr("Regressors' VIFs"));
    regressors_->setHorizontalHeaderLabels({tr("Regressor"), tr("VIF")});
    regressors_->horizontalHeaderItem(1)->setToolTip(
        tr("1 / (1 \u2212 R\u00b2) of the regressor on every other column; above 5 is the usual rule of thumb "
           "for too much collinearity"));
    regressors_->verticalHeader()->hide();
    compactTable(*regressors_);
    regressors_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // No cell of this table can be edited, so unlike the contrasts' table it needs no guard while
    // it is filled.
    regressors_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("efficiencyStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    correlations_ = new FigureMap(this);
    correlations_->setObjectName(QStringLiteral("efficiencyCorrelations"));
    correlations_->setAccessibleName(tr("Correlations of the regressors"));
    correlations_->setToolTip(tr("The regressors' correlations, from \u22121 (blue) to 1 (red)"));
    robustnessContrast_ = new QComboBox(this);
    robustnessContrast_->setObjectName(QStringLiteral("efficiencyRobustnessContrast"));
    robustnessContrast_->setAccessibleName(tr("Contrast of the robustness map"));
    robustnessContrast_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    robustness_ = new FigureMap(this);
    robustness_->setObjectName(QStringLiteral("efficiencyRobustness"));
    robustness_->setAccessibleName(tr("Robustness map"));
    auto *robustnessTitle = new QLabel(tr("Estimate \u00f7 truth"), this);
    robustnessTitle->setToolTip(tr("Each contrast's expected estimate when the true HRF's response delay (\u00b13 s) "
                                   "and dispersion (\u00b150 %) differ from the model's, over its truth"));

    // Each table with its map on its right (the contrasts with the
    // robustness map, the regressors with their correlations), so that the
    // panel is short enough to sit beside the Design view; where the dock is
    // narrower than that, each map goes below its table and the panel
    // scrolls down rather than sideways (arrange()).
    auto *robustness = new QVBoxLayout;
    robustness->addWidget(robustnessTitle);
    robustness->addWidget(robustnessContrast_);
    robustness->addWidget(robustness_, 1);
    robustness->addStretch(0);
    auto *correlations = new QVBoxLayout;
    correlations->addWidget(new QLabel(tr("Correlations"), this));
    correlations->addWidget(correlations_, 1);
    contrastRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    contrastRow_->addWidget(contrasts_, 1);
    contrastRow_->addLayout(robustness);
    regressorRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    regressorRow_->addWidget(regressors_, 1);
    regressorRow_->addLayout(correlations);
    buttons_ = buttons;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    // The contrasts' row and the regressors' row share the spare height 3 to 2.
    layout->addLayout(contrastRow_, 3);
    layout->addLayout(buttons);
    layout->addLayout(regressorRow_, 2);
    layout->addWidget(status_);

    // activated comes only from the user's choice, not from setCurrentIndex(), so showState() can
    // set the entry without committing it. The same holds for the true HRF below.
    connect(drift_, &QComboBox::activated, this, &EfficiencyPanel::commitSettings);
    // Committed with Return, a field keeps the focus: Ctrl+Z there undoes the step.
    for (QLineEdit *field : {highPass_, polort_, ar1_}) passHistoryKeysWhenSettled(*field);
    // editingFinished comes with Return and also when the field loses the focus, so often with
    // nothing changed; apply() drops those.
    connect(highPass_, &QLineEdit::editingFinished, this, &EfficiencyPanel::commitSettings);
    connect(polort_, &QLineEdit::editingFinished, this, &EfficiencyPanel::commitSettings);
    connect(ar1_, &QLineEdit::editingFinished, this, &EfficiencyPanel::commitSettings);
    connect(truth_, &QComboBox::activated, this, &EfficiencyPanel::commitTruth);
    connect(&model_, &EfficiencyModel::pinsChanged, this, &EfficiencyPanel::showTruths);
    // cellChanged also comes when showResult() puts items into the table. Without the check of
    // showing_, each refill would be committed as an edit.
    connect(contrasts_, &QTableWidget::cellChanged, this, [this](int, int column) {
        if (!showing_ && (column == NameColumn || column == TextColumn)) commitContrasts();
    });
    connect(add_, &QPushButton::clicked, this, &EfficiencyPanel::addContrast);
    // With no row selected the current row is -1, which removeContrast() refuses.
    connect(remove_, &QPushButton::clicked, this, [this] { removeContrast(contrasts_->currentRow()); });
    connect(copy, &QPushButton::clicked, this, &EfficiencyPanel::copy);
    connect(exportButton, &QPushButton::clicked, this, &EfficiencyPanel::exportInteractively);
    // The choice of contrast is no part of the model's state: it only redraws the map, and makes
    // no undo step.
    connect(robustnessContrast_, &QComboBox::currentIndexChanged, this, &EfficiencyPanel::showRobustness);
    connect(&model_, &EfficiencyModel::stateChanged, this, &EfficiencyPanel::showState);
    connect(&model_, &EfficiencyModel::resultChanged, this, &EfficiencyPanel::showResult);
    showState();
    showResult();
}

bool EfficiencyPanel::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // Docked in a scroll area, the room the panel is given is its
        // viewport's width, however wide the panel itself is laid out.
        if (QWidget *parent = parentWidget()) parent->installEventFilter(this);
        arrange();
        break;
    case QEvent::Resize:
    // Sent when a part's size hint changes or a part is shown or hidden, as the Polort field is:
    // the width the rows need is then another.
    case QEvent::LayoutRequest:
        arrange();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool EfficiencyPanel::eventFilter(QObject *watched, QEvent *event) {
    // The filter is not taken off a former parent, so events of any object but the present parent
    // are passed over.
    if (watched == parentWidget() && event->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, event);
}

// The width at which no row has to be stacked: the widest of the four rows laid out horizontally,
// plus the panel's margins.
int EfficiencyPanel::sideBySideWidth() const {
    // A row's parts one beside the other, whichever way the row now runs.
    const auto besides = [](const QBoxLayout &row) {
        int width = 0;
        int parts = 0;
        for (int i = 0; i < row.count(); ++i) {
            QLayoutItem *item = row.itemAt(i);
            // Stretches have no width of their own, and a pair whose widgets are hidden, such as
            // Polort without AFNI's drifts, is empty: neither counts as a part, nor for the
            // spacing.
            if (item->spacerItem() || item->isEmpty()) continue;
            width += item->sizeHint().width();
            ++parts;
        }
        // Parts of 300 and 200 with a spacing of 6 need 506. The lower limits of 0 cover a
        // negative spacing and a row without parts.
        return width + std::max(row.spacing(), 0) * std::max(parts - 1, 0);
    };
    const QMargins margins = layout()->contentsMargins();
    return margins.left() + margins.right() +
           std::max({besides(*controls_), besides(*contrastRow_), besides(*regressorRow_), besides(*buttons_)});
}

// Sets the direction of all four rows from the room's width. It is called on each resize and
// layout request, so it has to settle: called again with the same room and parts, it changes
// nothing.
void EfficiencyPanel::arrange() {
    if (!regressorRow_) return; // still being made
    const QWidget *room = parentWidget() ? parentWidget() : this;
    // Before it is shown its room has no width yet: it measures side by side.
    if (!room->isVisible()) return;
    // The parts' preferred widths do not depend on how they are arranged, so
    // the choice cannot flip back and forth on its own.
    const bool narrow = room->width() < sideBySideWidth();
    const QBoxLayout::Direction across = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The rows turn together, even those that would still fit: one width decides for all.
    for (QBoxLayout *row : {controls_, contrastRow_, regressorRow_, buttons_})
        if (row->direction() != across) row->setDirection(across);
}

// The height of the controls and of the contrasts' table at its least, with the margins and the
// one spacing between them. The controls count as they are arranged now, so stacked they ask for
// more.
int EfficiencyPanel::leastHeight() const {
    const QMargins margins = layout()->contentsMargins();
    const int spacing = std::max(layout()->spacing(), 0);
    return margins.top() + controls_->sizeHint().height() + spacing + contrasts_->minimumHeight() + margins.bottom();
}

// Sets every control from the model's state. Nothing here commits: setText() does not emit
// editingFinished, nor setCurrentIndex() activated. So it also serves to throw away an entry that
// was refused.
void EfficiencyPanel::showState() {
    const EfficiencyOptions &options = model_.state().options;
    drift_->setCurrentIndex(drift_->findData(static_cast<int>(options.drift.model)));
    const bool cosines = options.drift.model == DriftModel::Spm || options.drift.model == DriftModel::Nilearn;
    highPass_->setEnabled(cosines);
    highPass_->setText(options.drift.highPassSeconds ? qText(formatNumber(*options.drift.highPassSeconds))
                                                     : QString());
    // An empty field means the default, so the placeholder shows the cutoff that then applies.
    // Drifts without cosines have none, and the field is disabled and blank.
    highPass_->setPlaceholderText(
        cosines ? qText(formatNumber(options.drift.model == DriftModel::Spm ? kSpmHighPassSeconds
                                                                            : kNilearnHighPassSeconds))
                : QString());
    // The degree is AFNI's alone: the field shows only with its drifts.
    const bool afni = options.drift.model == DriftModel::Afni;
    // The label is hidden with the field, which empties the pair and takes it out of
    // sideBySideWidth().
    polortLabel_->setVisible(afni);
    polort_->setVisible(afni);
    polort_->setText(options.drift.polort ? QString::number(*options.drift.polort) : QString());
    ar1_->setText(qText(formatNumber(options.ar1)));
    showTruths();
    // Without a true HRF there is no expected estimate to compare, so both columns go.
    const bool truth = model_.state().truth.has_value();
    contrasts_->setColumnHidden(EstimateColumn, !truth);
    contrasts_->setColumnHidden(TruthColumn, !truth);
    // The contrasts belong to the state too, so the table has to follow at once. Until the new
    // figures come it is filled with the latest there are.
    showResult();
}

// Fills both tables, the status and both maps from the latest result. Without figures the
// contrasts keep their names and weights, so that they can still be edited, and everything
// computed is blank.
void EfficiencyPanel::showResult() {
    const std::shared_ptr<const EfficiencyFigures> result = model_.result();
    const bool figures = result && result->ok();
    const std::vector<ContrastEntry> entries = model_.contrasts();
    // From here until it is cleared, the cells' changes are the panel's own and not the user's.
    showing_ = true;
    contrasts_->setRowCount(static_cast<int>(entries.size()));
    // The largest efficiency is the full bar: efficiencies of 40 and 10 get shares of 1 and 0.25.
    // If it is 0, no share is set, which also avoids dividing by it.
    double most = 0.0;
    if (figures)
        for (const ContrastFigures &c : result->report.contrasts) most = std::max(most, c.efficiency);
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        // setItem() deletes the item the cell had, so each refill replaces the cells without
        // leaking them.
        contrasts_->setItem(row, NameColumn, new QTableWidgetItem(entries[static_cast<std::size_t>(row)].name));
        contrasts_->setItem(row, TextColumn, new QTableWidgetItem(entries[static_cast<std::size_t>(row)].text));
        // Figures go with entries by their place. The entries are of the present state while the
        // result may be of an older one with fewer contrasts, so a row beyond its end stays blank.
        const ContrastFigures *c = figures && static_cast<std::size_t>(row) < result->report.contrasts.size()
                                       ? &result->report.contrasts[static_cast<std::size_t>(row)]
                                       : nullptr;
        QTableWidgetItem *efficiency = readOnly(c ? qText(shownFigure(c->efficiency)) : QString());
        if (c && most > 0.0) efficiency->setData(kBarRole, c->efficiency / most);
        contrasts_->setItem(row, EfficiencyColumn, efficiency);
        contrasts_->setItem(row, NsdColumn, readOnly(c ? qText(shownFigure(c->nsd)) : QString()));
        contrasts_->setItem(row, VifColumn, readOnly(c ? qText(shownFigure(c->vif)) : QString()));
        contrasts_->setItem(row, EstimateColumn, readOnly(c ? qText(shownFigure(c->estimate)) : QString()));
        contrasts_->setItem(row, TruthColumn, readOnly(c ? qText(shownFigure(c->truth)) : QString()));
    }
    showing_ = false;
    remove_->setEnabled(!entries.empty());

    const std::size_t regressorCount = figures ? result->report.regressors.size() : 0;
    // Without figures the count is 0, which empties the table.
    regressors_->setRowCount(static_cast<int>(regressorCount));
    QStringList names;
    for (std::size_t j = 0; j < regressorCount; ++j) {
        const RegressorFigures &r = result->report.regressors[j];
        names << qText(r.name);
        auto *name = new QTableWidgetItem(qText(r.name));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        QTableWidgetItem *vif = readOnly(qText(shownFigure(r.vif)));
        // Only above the limit: a VIF equal to it is not marked.
        if (r.vif > kVifWarning) {
            for (QTableWidgetItem *item : {name, vif}) {
                item->setBackground(kVifWarningColour);
                // The background is pale whatever the palette, so the text is set to black: a dark
                // theme's light text would be lost on it.
                item->setForeground(QColor(Qt::black));
                item->setToolTip(tr("VIF %1: above 5, the usual rule of thumb for a regressor too collinear with "
                                    "the others")
                                     .arg(qText(shownFigure(r.vif))));
            }
        }
        regressors_->setItem(static_cast<int>(j), 0, name);
        regressors_->setItem(static_cast<int>(j), 1, vif);
    }

    // Without a degree of its own, the field shows 3dDeconvolve's for this run.
    polort_->setPlaceholderText(figures && result->report.drift == DriftModel::Afni
                                    ? QString::number(result->report.driftColumns.size())
                                    : QString());
    // No result at all means that none has arrived yet. A result with an error is a finished
    // answer, and its reason is shown.
    if (!result)
        status_->setText(tr("Computing\u2026"));
    else if (!result->ok())
        status_->setText(tr("No figures: %1").arg(qText(result->error)));
    else
        status_->setText(tr("Condition number %1 (columns scaled to unit length)")
                             .arg(qText(shownFigure(result->report.conditionNumber))));

    // The matrix is laid out row after row in one list. Without figures the names and the values
    // are both empty, so the map is blank.
    FigureMap::Grid correlation{tr("row"), tr("column"), names, names, {}, 0.0, 1.0, true};
    if (figures)
        for (const std::vector<double> &row : result->report.correlations)
            correlation.values.insert(correlation.values.end(), row.begin(), row.end());
    correlations_->setGrid(std::move(correlation));

    // Remembered by its text before the list is cleared, so that new figures keep the map on the
    // contrast the user was looking at.
    const QString chosen = robustnessContrast_->currentText();
    // Clearing and refilling would emit currentIndexChanged along the way and draw the map from a
    // half-filled list. It is drawn once, below.
    const QSignalBlocker hold(robustnessContrast_);
    robustnessContrast_->clear();
    if (figures)
        for (const std::string &name : result->map.contrasts) robustnessContrast_->addItem(qText(name));
    // findText() gives -1 for a contrast that is gone, and the first one is taken instead. In an
    // empty list the index stays -1, which showRobustness() treats as no map.
    robustnessContrast_->setCurrentIndex(std::max(0, robustnessContrast_->findText(chosen)));
    showRobustness();
}

// Draws the map of the chosen contrast, for new figures as well as for a new choice in the list.
void EfficiencyPanel::showRobustness() {
    const std::shared_ptr<const EfficiencyFigures> result = model_.result();
    const int k = robustnessContrast_->currentIndex();
    // Covers no result, a result with an error, an empty list (index -1) and figures whose map is
    // empty.
    if (!result || !result->ok() || k < 0 || static_cast<std::size_t>(k) >= result->map.contrasts.size()) {
        robustness_->setGrid({});
        return;
    }
    const RobustnessMap &map = result->map;
    const auto contrast = static_cast<std::size_t>(k);
    const bool ratio = map.truths[contrast] != 0.0;
    FigureMap::Grid grid;
    grid.rowTitle = tr("dispersion");
    grid.columnTitle = tr("delay");
    for (double dispersion : map.dispersions) grid.rows << qText(shownFigure(dispersion));
    for (double delay : map.delays) grid.columns << qText(shownFigure(delay));
    // The values go in row by row, one dispersion after the other, the delays running fastest. The
    // estimates are stored in the same order: with 7 delays, row 2 and column 3 are at 2 * 7 + 3 =
    // 17.
    for (std::size_t row = 0; row < map.dispersions.size(); ++row)
        for (std::size_t column = 0; column < map.delays.size(); ++column)
            grid.values.push_back(ratio ? map.ratio(contrast, row, column)
                                        : map.estimates[contrast][row * map.delays.size() + column]);
    // A truth of 0 (a difference of equal amplitudes) has no ratio: the
    // estimate itself is shown, white at 0.
    grid.centre = ratio ? 1.0 : 0.0;
    // For a ratio the span is a share of the truth. With a truth of 0 it applies to the estimate
    // itself, so -0.5 and 0.5 take the full colours.
    grid.span = kRobustnessSpan;
    robustness_->setGrid(std::move(grid));
    // The empty text also clears the note left by a contrast whose truth was 0.
    robustness_->setToolTip(ratio ? QString() : tr("The truth is 0: the map shows the estimate itself"));
}

// Takes the whole table, not just the edited cell. With the default contrasts go and stop shown,
// an edit of one writes both into the state, and from then on they no longer follow the design's
// conditions.
void EfficiencyPanel::commitContrasts() {
    EfficiencyState state = model_.state();
    state.contrasts.clear();
    for (int row = 0; row < contrasts_->rowCount(); ++row) {
        const QTableWidgetItem *name = contrasts_->item(row, NameColumn);
        const QTableWidgetItem *text = contrasts_->item(row, TextColumn);
        // The weights are not checked here: a text that cannot be read is kept as typed, and the
        // computation's error names it in the status line.
        state.contrasts.push_back({name ? name->text().trimmed() : QString(), text ? text->text().trimmed() : QString()});
    }
    apply(state, tr("Edit Contrast"));
}

// Starts from the contrasts shown and not from the state's, which may be empty: otherwise the
// first one added would replace the defaults instead of joining them.
void EfficiencyPanel::addContrast() {
    EfficiencyState state = model_.state();
    state.contrasts = model_.contrasts();
    QString name;
    // The number starts one past the count and goes up until the name is free: beside go and stop
    // the new one is c3, or c4 if c3 is taken.
    for (int n = static_cast<int>(state.contrasts.size()) + 1;; ++n) {
        name = QStringLiteral("c%1").arg(n);
        if (std::none_of(state.contrasts.begin(), state.contrasts.end(),
                         [&](const ContrastEntry &entry) { return entry.name == name; }))
            break;
    }
    QString text;
    // The first column's name is a text that can be read at once, so the new row gets figures
    // without further typing. Before there are any figures the text is left empty.
    if (const std::shared_ptr<const EfficiencyFigures> result = model_.result();
        result && result->ok() && !result->report.columns.empty())
        text = qText(result->report.columns.front());
    state.contrasts.push_back({name, text});
    apply(state, tr("Add Contrast"));
}

void EfficiencyPanel::removeContrast(int row) {
    EfficiencyState state = model_.state();
    // As when adding, the defaults shown are made the state's first: removing go from the defaults
    // go and stop leaves stop alone.
    state.contrasts = model_.contrasts();
    // Also refuses -1, the table's row when none is current.
    if (row < 0 || row >= static_cast<int>(state.contrasts.size())) return;
    state.contrasts.erase(state.contrasts.begin() + row);
    // Removing every contrast brings back one per condition, as without any.
    apply(state, tr("Remove Contrast"));
}

// Refills the choice when the state or the pins change. An entry's data is its index among the
// pinned HRFs, -1 for None or kChosenTruth.
void EfficiencyPanel::showTruths() {
    const std::optional<TrueHrf> &chosen = model_.state().truth;
    const std::vector<TrueHrf> pinned = model_.pinnedHrfs();
    truth_->clear();
    truth_->addItem(tr("None"), -1);
    int current = 0;
    for (std::size_t i = 0; i < pinned.size(); ++i) {
        truth_->addItem(pinned[i].label, static_cast<int>(i));
        // The truth is found by its parameters, not by its label, since a pin's number changes
        // when an earlier one is removed. Entry 0 is None, so 0 also stands for not found yet, and
        // the first of several equal pins is taken.
        if (chosen && chosen->values == pinned[i].values && current == 0) current = truth_->count() - 1;
    }
    // A truth whose pin has gone stays the truth (undo brings it back as it
    // was); it is named as no longer pinned.
    if (chosen && current == 0) {
        truth_->addItem(tr("%1 (unpinned)").arg(chosen->label), kChosenTruth);
        current = truth_->count() - 1;
    }
    truth_->setCurrentIndex(current);
    // Left enabled for a truth that is no longer pinned even when no pins remain, so that it can
    // still be set back to None.
    truth_->setEnabled(chosen || !pinned.empty());
}

// Looks the entry's index up in a fresh list of the pins. That fits as long as the choice is
// refilled on each change of the pins, which pinsChanged sees to.
void EfficiencyPanel::commitTruth() {
    const int choice = truth_->currentData().toInt();
    // The entry stands for the truth already set, which has no pin to be read from.
    if (choice == kChosenTruth) return;
    EfficiencyState state = model_.state();
    const std::vector<TrueHrf> pinned = model_.pinnedHrfs();
    // None (-1) falls to the other branch and clears the truth, as would an index past the list's
    // end.
    if (choice >= 0 && static_cast<std::size_t>(choice) < pinned.size())
        state.truth = pinned[static_cast<std::size_t>(choice)];
    else
        state.truth.reset();
    apply(state, tr("True HRF"));
}

// Reads all four settings whichever of them was changed. The first that is not valid sends a
// message, and showState() puts the model's values back into every field, so the state takes
// either all of them or none.
void EfficiencyPanel::commitSettings() {
    EfficiencyState state = model_.state();
    EfficiencyOptions &options = state.options;
    options.drift.model = static_cast<DriftModel>(drift_->currentData().toInt());
    const bool cosines = options.drift.model == DriftModel::Spm || options.drift.model == DriftModel::Nilearn;
    const QString highPass = highPass_->text().trimmed();
    // The cutoff is dropped with the cosines and not kept for later: going from SPM with 100 s to
    // AFNI and back leaves the field empty, at the default.
    if (!cosines || highPass.isEmpty()) {
        options.drift.highPassSeconds.reset();
    } else {
        const NumberRead<double> read = readDouble(highPass.toStdString());
        // Written as the negation of what is allowed, so that a NaN, for which every comparison is
        // false, is refused too. An infinite cutoff fails the finite check.
        if (!(read.ok() && std::isfinite(read.value) && read.value > 0.0)) {
            emit message(tr("High-pass: \"%1\" is not a positive number of seconds").arg(highPass));
            showState();
            return;
        }
        options.drift.highPassSeconds = read.value;
    }
    const QString polort = polort_->text().trimmed();
    // The degree goes with AFNI's drifts, as the cutoff does with the cosines.
    if (options.drift.model != DriftModel::Afni || polort.isEmpty()) {
        options.drift.polort.reset();
    } else {
        const NumberRead<double> read = readDouble(polort.toStdString());
        // Read as a double and compared with its floor: 2 and 2.0 pass, 2.5 does not. The range is
        // checked before the cast to int below.
        if (!(read.ok() && read.value >= 0.0 && read.value <= kMaxPolort && std::floor(read.value) == read.value)) {
            emit message(tr("Polort: \"%1\" is not a whole number from 0 to %2").arg(polort).arg(kMaxPolort));
            showState();
            return;
        }
        options.drift.polort = static_cast<int>(read.value);
    }
    const QString ar1 = ar1_->text().trimmed();
    // Unlike the two fields above, an empty one is not taken for a default here: the text goes to
    // the reader as it is.
    const NumberRead<double> read = readDouble(ar1.toStdString());
    // 0, noise without correlation, is allowed; 1 is not.
    if (!(read.ok() && read.value >= 0.0 && read.value < 1.0)) {
        emit message(tr("AR(1): \"%1\" is not a number from 0 to below 1").arg(ar1));
        showState();
        return;
    }
    options.ar1 = read.value;
    const EfficiencyOptions &before = model_.state().options;
    // The undo step is named after the first difference in this order. The model comes first
    // because changing it can also drop a cutoff or a degree: from SPM with a cutoff to AFNI is
    // one step, Drift Model. Once model and degree are ruled out, a difference in the drifts is
    // the cutoff. With no difference at all the name is not used, as apply() emits nothing.
    const QString what = options.drift.model != before.drift.model ? tr("Drift Model")
                         : options.drift.polort != before.drift.polort ? tr("Polort")
                         : options.drift != before.drift          ? tr("High-Pass")
                                                                  : tr("AR(1)");
    apply(state, what);
}

// The panel does not set the model's state itself: it asks through the signal, and
// EfficiencyActions makes the request an undoable step.
void EfficiencyPanel::apply(const EfficiencyState &state, const QString &what) {
    // A field left without a change is no step.
    if (state != model_.state()) emit stateChangeRequested(state, what);
    // Run without a change too, so that a field typed differently but meaning the same goes back
    // to the form the model's value is written in.
    showState();
}

// Empty when there are no figures, which copy() takes as its sign to say so.
QString EfficiencyPanel::tsvText() const {
    // Blocks until the latest inputs are computed, so that the text is never of the older figures
    // still on show. The result has to be fetched after the wait.
    model_.waitForResult();
    const std::shared_ptr<const EfficiencyFigures> result = model_.result();
    if (!result || !result->ok()) return {};
    return qText(efficiencyTsv(result->report, result->map));
}

QString EfficiencyPanel::jsonText() const {
    model_.waitForResult();
    const std::shared_ptr<const EfficiencyFigures> result = model_.result();
    if (!result || !result->ok()) return {};
    // Holds the report alone, while the TSV above has the robustness map as well. The line end
    // also belongs to the text, so the file ends with one.
    return qText(efficiencyJson(result->report)) + QLatin1Char('\n');
}

void EfficiencyPanel::copy() {
    const QString text = tsvText();
    if (text.isEmpty()) {
        emit message(tr("There are no figures to copy"));
        return;
    }
    QApplication::clipboard()->setText(text);
    emit message(tr("Copied the efficiency figures"));
}

// Returns whether the file was written. Each outcome is also sent as a message, so a caller need
// not report it again.
bool EfficiencyPanel::exportTo(const QString &path) {
    const QString json = jsonText();
    if (json.isEmpty()) {
        emit message(tr("There are no figures to export"));
        return false;
    }
    // Encoded first, so that the length compared below is in bytes and not in characters.
    const QByteArray bytes = json.toUtf8();
    // An empty text means success. A write that takes fewer bytes than asked makes the callback
    // return false, and so counts as failed.
    const QString problem =
        writeOutput(path, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); });
    if (!problem.isEmpty()) {
        emit message(tr("Export Efficiency: %1").arg(problem));
        return false;
    }
    emit message(tr("Exported the efficiency figures to %1").arg(path));
    return true;
}

void EfficiencyPanel::exportInteractively() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Efficiency"), QStringLiteral("efficiency.json"),
                                                      tr("JSON (*.json)"));
    // The path is empty when the dialog was cancelled: nothing is written and no message is sent.
    if (!path.isEmpty()) exportTo(path);
}
