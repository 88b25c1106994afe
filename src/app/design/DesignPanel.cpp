/*
 * Shows the design's picture above a read-out line and a row of controls that edit the design's
 * settings. The model holds the settings: a commit copies them, changes its own part and gives the
 * copy to apply(), which asks a connected listener to make the change or else sets the model
 * itself. The model's signals then bring the controls and the read-out up to date. The read-out's
 * height is fixed from the longest line expected and the control row's from whether it has to
 * scroll, and both are worked out again at each resize.
 */
#include "app/design/DesignPanel.h"

#include "app/design/DesignPicture.h"
#include "app/design/DesignView.h"
#include "model/NumberText.h"
#include "widgets/HistoryKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kFieldWidth = 72;

QString numberText(double value) { return QString::fromStdString(formatNumber(value)); }

// Each name stays with its value where the read-out wraps.
QString keepNamesWithValues(QString line) { return line.replace(QStringLiteral(": "), QStringLiteral(":\u00a0")); }

// The widest number the read-out writes (%0.4g of a negative value with an exponent).
const QString kWidestNumber = QStringLiteral("-8.888e-88");

} // namespace

DesignPanel::DesignPanel(DesignModel &model, std::shared_ptr<HrfDocument> document, QWidget *parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("designPanel"));
    view_ = new DesignView(model, std::move(document), this);
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("designReadout"));
    readout_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long read-out (many regressors, derivatives) wraps at the panel's
    // edge, between one value and the next, rather than widen the panel or
    // be cut.
    readout_->setWordWrap(true);
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);

    volumes_ = new QLineEdit(this);
    volumes_->setObjectName(QStringLiteral("designVolumes"));
    volumes_->setAccessibleName(tr("Run length in volumes"));
    volumes_->setToolTip(tr("The run's length in volumes; empty for enough to hold the last event and the kernel"));
    volumes_->setMaximumWidth(kFieldWidth);
    sliceTime_ = new QLineEdit(this);
    sliceTime_->setObjectName(QStringLiteral("designSliceTime"));
    sliceTime_->setAccessibleName(tr("Slice-timing reference"));
    sliceTime_->setToolTip(tr("Where in each volume its sample is taken, from 0 (its start) to below 1; "
                              "0.5 is its middle"));
    sliceTime_->setMaximumWidth(kFieldWidth);
    scale_ = new QComboBox(this);
    scale_->setObjectName(QStringLiteral("designScale"));
    scale_->setAccessibleName(tr("Scale of the HRF"));
    // The enum value travels as the item's data, so commits and showSettings() find a choice by
    // value and the order of the items is free to change.
    scale_->addItem(tr("Area"), static_cast<int>(HrfScale::Area));
    scale_->addItem(tr("None"), static_cast<int>(HrfScale::None));
    scale_->setToolTip(tr("Area: the HRF divided by its area, so a long block settles at 1; None: the HRF as drawn"));
    derivatives_ = new QCheckBox(tr("&With derivatives"), this);
    derivatives_->setObjectName(QStringLiteral("designDerivatives"));
    derivatives_->setToolTip(tr("Add each condition's time and dispersion derivative regressors"));
    orthogonalise_ = new QCheckBox(tr("Orthogonali&ze"), this);
    orthogonalise_->setObjectName(QStringLiteral("designOrthogonalise"));
    orthogonalise_->setToolTip(tr("Make each derivative orthogonal to its condition's columns before it"));

    figure_ = new QComboBox(this);
    figure_->setObjectName(QStringLiteral("designFigure"));
    figure_->setAccessibleName(tr("Picture of the design"));
    figure_->addItem(tr("Regressors"), static_cast<int>(DesignPicture::Figure::Regressors));
    figure_->addItem(tr("Matrix"), static_cast<int>(DesignPicture::Figure::Matrix));
    figure_->setToolTip(tr("Regressors: each column over the run; Matrix: the design matrix as an image, a row per "
                           "volume, each column in greys scaled to its largest magnitude"));

    // Every control has a letter of its own in the window (the plot's rows,
    // check boxes and menus hold the others).
    controlsRow_ = new QWidget(this);
    auto *controls = new QHBoxLayout(controlsRow_);
    // The buddy makes the label's underlined letter move the focus to the field beside it.
    auto labelled = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, controlsRow_);
        label->setBuddy(field);
        controls->addWidget(label);
        controls->addWidget(field);
    };
    labelled(tr("Num&ber of volumes:"), volumes_);
    labelled(tr("Sli&ce time:"), sliceTime_);
    labelled(tr("Scale b&y:"), scale_);
    controls->addWidget(derivatives_);
    controls->addWidget(orthogonalise_);
    // Every letter is taken: the choice is reached with Tab.
    labelled(tr("Picture:"), figure_);
    controls->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addWidget(readout_);
    controlsScroll_ = new QScrollArea(this);
    controlsScroll_->setObjectName(QStringLiteral("designControlsScroll"));
    controlsScroll_->setFrameShape(QFrame::NoFrame);
    // The row stretches with the panel while there is room; below its minimum width it keeps that
    // width and scrolls.
    controlsScroll_->setWidgetResizable(true);
    controlsScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controlsScroll_->setWidget(controlsRow_);
    // The width is ignored so that a long row of controls does not hold the panel wide; the height
    // is set by fitControlsHeight().
    controlsScroll_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(controlsScroll_);
    // The plot spans the dock; the read-out and the controls keep the
    // window's margins, clear of its edges.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    readout_->setContentsMargins(margin, 0, margin, 0);
    controls->setContentsMargins(margin, 0, margin, margin);

    // Committed with Return, a field keeps the focus: Ctrl+Z there undoes the step.
    for (QLineEdit *field : {volumes_, sliceTime_}) passHistoryKeysWhenSettled(*field);
    // Return and the loss of focus both finish an edit, so one value can be committed twice;
    // apply() drops the second as no change.
    connect(volumes_, &QLineEdit::editingFinished, this, &DesignPanel::commitVolumes);
    connect(sliceTime_, &QLineEdit::editingFinished, this, &DesignPanel::commitSliceTime);
    // A combo box's activated comes only from the user, so showSettings() can set the index
    // freely. A check box's toggled comes from code as well, which is why showSettings() has to
    // block it.
    connect(scale_, &QComboBox::activated, this, &DesignPanel::commitChoices);
    connect(derivatives_, &QCheckBox::toggled, this, &DesignPanel::commitChoices);
    connect(orthogonalise_, &QCheckBox::toggled, this, &DesignPanel::commitChoices);
    connect(figure_, &QComboBox::activated, this,
            [this] { view_->setFigure(static_cast<DesignPicture::Figure>(figure_->currentData().toInt())); });
    connect(view_, &DesignView::readoutChanged, this, &DesignPanel::showResult);
    connect(&model_, &DesignModel::resultChanged, this, &DesignPanel::showResult);
    // After showResult: without a design the line it shows is the one to hold.
    connect(&model_, &DesignModel::resultChanged, this, &DesignPanel::reserveReadoutHeight);
    // A new result can come from a changed TR or kernel length, which moves the automatic volume
    // count shown as the placeholder.
    connect(&model_, &DesignModel::resultChanged, this, &DesignPanel::showSettings);
    connect(&model_, &DesignModel::settingsChanged, this, &DesignPanel::showSettings);
    // The signals report changes only, so the first state is filled in by hand, the read-out's
    // text before its height.
    showSettings();
    showResult();
    reserveReadoutHeight();
    fitControlsHeight();
}

// Blank text means the automatic length; anything else has to be a whole number in range, or the
// model's value is put back and nothing is changed.
void DesignPanel::commitVolumes() {
    DesignSettings settings = model_.settings();
    const QString text = volumes_->text().trimmed();
    if (text.isEmpty()) {
        settings.volumes.reset();
    } else {
        const NumberRead<double> read = readDouble(text.toStdString());
        // The range is checked before the cast below, which is undefined for a double that does
        // not fit. A NaN fails the comparisons, and 12.5 fails because its floor is 12.
        const bool whole = read.ok() && read.value >= 1.0 && read.value <= static_cast<double>(kMaxDesignVolumes) &&
                           std::floor(read.value) == read.value;
        if (!whole) {
            emit message(tr("Volumes: \"%1\" is not a whole number from 1 to %2")
                             .arg(text, QString::number(kMaxDesignVolumes)));
            showSettings();
            return;
        }
        settings.volumes = static_cast<std::size_t>(read.value);
    }
    apply(settings, tr("Volumes"));
}

void DesignPanel::commitSliceTime() {
    DesignSettings settings = model_.settings();
    const QString text = sliceTime_->text().trimmed();
    const NumberRead<double> read = readDouble(text.toStdString());
    // Written as a negated acceptance, so a NaN, for which both comparisons are false, is refused
    // too. 0 and 0.5 pass; 1 does not, as it would be the next volume's start.
    if (!(read.ok() && read.value >= 0.0 && read.value < 1.0)) {
        emit message(tr("Slice time: \"%1\" is not a number from 0 to below 1").arg(text));
        showSettings();
        return;
    }
    settings.options.sliceTimeReference = read.value;
    apply(settings, tr("Slice Time"));
}

// Reads all three controls though one has changed: showSettings() keeps the other two equal to the
// model, so they add no difference.
void DesignPanel::commitChoices() {
    DesignSettings settings = model_.settings();
    settings.options.scale = static_cast<HrfScale>(scale_->currentData().toInt());
    settings.options.derivatives = derivatives_->isChecked();
    settings.options.orthogonalise = orthogonalise_->isChecked();
    // A reference into the model's own settings: the step's name has to be worked out before
    // apply() changes them.
    const DesignOptions &before = model_.settings().options;
    // The first difference names the step. Orthogonalise is what remains, also when nothing
    // differs, and then apply() makes no step and the name goes unused.
    const QString what = settings.options.scale != before.scale             ? tr("Scale")
                         : settings.options.derivatives != before.derivatives ? tr("Derivatives")
                                                                              : tr("Orthogonalise");
    apply(settings, what);
}

// Setting the index in code does not emit activated, so the view is told directly. The picture is
// not part of DesignSettings, so changing it neither recomputes the design nor asks for a settings
// change.
void DesignPanel::showFigure(DesignPicture::Figure figure) {
    figure_->setCurrentIndex(figure_->findData(static_cast<int>(figure)));
    view_->setFigure(figure);
}

void DesignPanel::apply(const DesignSettings &settings, const QString &what) {
    // A field committed without a change (focus leaving it) is no step.
    if (settings != model_.settings()) {
        // With a listener the change is only requested, so that it can become an undo step; with
        // none the signal would be lost, so the model is set here.
        if (isSignalConnected(QMetaMethod::fromSignal(&DesignPanel::settingsChangeRequested)))
            emit settingsChangeRequested(settings, what);
        else
            model_.setSettings(settings);
    }
    // Runs without a change too: it rewrites a typed " 200 " as 200, and returns the controls to
    // the model's values if a request was not carried out.
    showSettings();
}

void DesignPanel::showSettings() {
    const DesignSettings &settings = model_.settings();
    // A session's length is its runs' own, from their images.
    const bool session = model_.session() != nullptr;
    volumes_->setEnabled(!session);
    // An automatic length leaves the field blank, so the placeholder shows the count, and
    // commitVolumes() reads blank as automatic again.
    volumes_->setText(session ? QString::number(model_.volumeCount())
                      : settings.volumes ? QString::number(*settings.volumes)
                                         : QString());
    volumes_->setPlaceholderText(tr("%1 (auto)").arg(model_.defaultVolumes()));
    // commitSliceTime() reads this text back, so it has to give the same number, or Return in an
    // untouched field would count as a change.
    sliceTime_->setText(numberText(settings.options.sliceTimeReference));
    scale_->setCurrentIndex(scale_->findData(static_cast<int>(settings.options.scale)));
    // Without the blockers the first setChecked() would call commitChoices() while the second box
    // still held its old state, and commit that mixture. They last to the end of the method.
    const QSignalBlocker holdDerivatives(derivatives_);
    const QSignalBlocker holdOrthogonalise(orthogonalise_);
    derivatives_->setChecked(settings.options.derivatives);
    orthogonalise_->setChecked(settings.options.orthogonalise);
    // Orthogonalizing acts on derivatives alone, so the box is greyed without them; its tick stays
    // and applies again when they return.
    orthogonalise_->setEnabled(settings.options.derivatives);
}

void DesignPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    reserveReadoutHeight();
    fitControlsHeight();
}

// Adds the horizontal scroll bar's height only when the bar is needed, as it would otherwise cover
// part of the controls. A row at least 700 pixels wide gets the extra height in a panel of 600 and
// none in one of 800.
void DesignPanel::fitControlsHeight() {
    const bool scrolls = controlsRow_->minimumSizeHint().width() > controlsScroll_->width();
    controlsScroll_->setFixedHeight(controlsRow_->sizeHint().height() +
                                    (scrolls ? controlsScroll_->horizontalScrollBar()->sizeHint().height() : 0));
}

// Fixes the read-out's height for its longest expected line, so that moving over the plot, which
// changes the numbers and where they wrap, does not resize the plot. Without a usable design the
// text now shown is measured instead.
void DesignPanel::reserveReadoutHeight() {
    const std::shared_ptr<const DesignResult> result = model_.result();
    QString longest = readout_->text();
    if (result && result->ok() && !result->matrix.times.empty()) {
        // The last volume's line with every number as wide as one can be.
        longest = QString::fromStdString(DesignPicture::readoutText(*result, result->matrix.times.size() - 1));
        // Matches a whole number such as -1.5e-3 in one piece. Digits within a condition's name
        // match as well, which only makes the measured line longer.
        static const QRegularExpression number(QStringLiteral("-?[0-9][0-9.e+-]*"));
        longest.replace(number, kWidestNumber);
    }
    // Before the first layout the label may have no width, and wrapping needs at least one pixel.
    const int width = std::max(readout_->width(), 1);
    // The rectangle is practically bottomless, so the wrapped text is measured whole; half the
    // largest int leaves room for sums on its edges.
    const QRect needed = readout_->fontMetrics().boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
                                                              Qt::TextWordWrap, keepNamesWithValues(longest));
    const int height = needed.height() + 2 * readout_->margin();
    // Setting the height starts a new layout, which can resize the panel and lead back here, so an
    // unchanged height is left alone. The minimum is checked too, since a height may match by
    // chance without being fixed.
    if (readout_->height() != height || readout_->minimumHeight() != height) readout_->setFixedHeight(height);
}

// An error comes first, then the hint for a window without events, and only then the view's own
// line. The view's readoutChanged leads here too, so the text follows what the view reads out.
void DesignPanel::showResult() {
    const std::shared_ptr<const DesignResult> result = model_.result();
    if (result && !result->ok()) {
        readout_->setText(tr("No design: %1").arg(QString::fromStdString(result->error)));
        return;
    }
    if (!model_.hasEvents()) {
        readout_->setText(tr("No events: File ▸ Open Events…, or a design from the Design menu"));
        return;
    }
    // Each name stays with its value where the line wraps.
    const QString line = keepNamesWithValues(view_->readoutText());
    // A line held when nothing is read out, so the panel keeps its height.
    readout_->setText(line.isEmpty() ? QStringLiteral(" ") : line);
}
