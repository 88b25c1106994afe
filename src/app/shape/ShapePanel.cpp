/*
 * Shows the measured shape of the document's current model, its SPM vector and a list of pinned
 * curves. The document drives it: an observer registered in the constructor refreshes the metrics
 * when parameters change, and the pin list when parameters or pins change. Metrics are measured
 * only while the panel is visible, and showEvent catches up on what was skipped; the pin list is
 * rebuilt even while hidden. Model and file curves go through the same showShape, so their texts
 * match. Buttons act on the document or emit a signal, and leave the rows to the refresh methods.
 */
#include "app/shape/ShapePanel.h"
#include "app/window/TableText.h"

#include "plot/HrfPlot.h"
#include "plot/PainterSurface.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {

constexpr QChar kDash(0x2014);      // a metric that does not exist
constexpr QChar kMinus(0x2212);     // typographic minus for shown negatives

// Times are shown to a ten-thousandth of a second; values, of any scale (a
// curve from a file may hold 1e-8 or 1e300), to six significant digits; both
// in the one number form (NumberText), with a typographic minus.
constexpr int kTimeDecimals = 4;
constexpr int kValueDigits = 6;
constexpr int kPercentDecimals = 1;

// Only a leading hyphen becomes the typographic minus; one further in, as in an exponent, stays as
// it is.
QString shown(double value, Rounding rounding, int digits) {
    QString text = QString::fromStdString(formatRounded(value, rounding, digits));
    if (text.startsWith(QLatin1Char('-'))) text.replace(0, 1, kMinus);
    return text;
}
QString timeText(double value) { return shown(value, Rounding::Decimals, kTimeDecimals); }
QString valueText(double value) { return shown(value, Rounding::SignificantDigits, kValueDigits); }

QString seconds(double value) { return QObject::tr("%1 s").arg(timeText(value)); }

// The texts of the metrics, the same for the model's curve and a file's.
QString pointText(const CurvePoint &point) {
    return QObject::tr("%1 (%2)").arg(seconds(point.time), valueText(point.value));
}
// The unit follows the width and the end but not the start: "5 s (3 to 8 s)".
QString widthText(const HalfMaximum &half) {
    return QObject::tr("%1 (%2 to %3)").arg(seconds(half.width()), timeText(half.start), seconds(half.end));
}
QString areaText(double area) { return valueText(area); }

// A metric's text, or a dash with the reason it does not exist as the tooltip.
void showMetric(QLabel *label, bool present, const QString &text, std::string_view missing,
                const QString &tip = QString()) {
    // The caller's text is ignored when the metric is absent, so callers may pass an empty one.
    // The tooltip then gives the reason in place of the tip.
    label->setText(present ? text : QString(kDash));
    label->setToolTip(present ? tip : tableText(missing));
}

// Where an extreme lies on an end of the span measured, what that means.
struct EdgeNotes {
    QString start;
    QString end;
    // An extreme on neither end gives an empty string, which leaves the label without a tooltip.
    QString operator()(KernelEdge edge) const {
        return edge == KernelEdge::End ? end : edge == KernelEdge::Start ? start : QString();
    }
};

// The five metrics both kinds of curve have; Metrics is ShapeMetrics or SampledCurveMetrics.
template <typename Rows, typename Metrics>
void showShape(const Rows &rows, const Metrics &m, const EdgeNotes &edgeNote, const QString &areaTip) {
    // Arguments are evaluated before showMetric can look at present, so each conditional here
    // keeps an absent metric from being dereferenced.
    showMetric(rows.peak, m.peak.value.has_value(), m.peak ? pointText(*m.peak) : QString(), m.peak.missing,
               m.peak ? edgeNote(m.peak->edge) : QString());
    showMetric(rows.fwhm, m.halfMaximum.value.has_value(), m.halfMaximum ? widthText(*m.halfMaximum) : QString(),
               m.halfMaximum.missing);
    showMetric(rows.undershoot, m.undershoot.value.has_value(), m.undershoot ? pointText(*m.undershoot) : QString(),
               m.undershoot.missing, m.undershoot ? edgeNote(m.undershoot->edge) : QString());
    showMetric(rows.zeroCrossing, m.zeroCrossing.value.has_value(),
               m.zeroCrossing ? seconds(*m.zeroCrossing) : QString(), m.zeroCrossing.missing);
    showMetric(rows.area, m.area.value.has_value(), m.area ? areaText(*m.area) : QString(), m.area.missing, areaTip);
}

// A short line in the pin's colour and dash pattern, drawn with the plot's own pen.
class PinSwatch : public QWidget {
public:
    // Also the left indent of a file curve's metrics in refreshPins.
    static constexpr int kWidth = 28;
    PinSwatch(LineStyle style, QWidget *parent) : QWidget(parent), style_(style) { setFixedSize(kWidth, 12); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(PainterSurface::linePen(PainterSurface::toQColor(Colors::pin), style_));
        // In the fixed size of 28 by 12 the line runs from x = 1 to 27 at y = 6, a pixel short of
        // either side.
        painter.drawLine(QPointF(1, height() / 2.0), QPointF(width() - 1, height() / 2.0));
    }

private:
    LineStyle style_;
};

// The parameters in which a pinned model differs from the current one, in
// the table's order: "TR 1 s, onset 2 s".
QString differences(const HRF &pinned, const HRF &current) {
    // The texts carry the pinned model's values, not the current ones: pinned at TR 1 and now at
    // TR 2, the label says TR 1. Parameters that agree are left out.
    QStringList parts;
    for (const ParameterInfo &row : kParameters) {
        const float a = pinned.get(row.id), b = current.get(row.id);
        // The comparison is exact. NaN is unequal even to itself, so without the second test a
        // parameter that is NaN in both models would be listed as a difference.
        if (a == b || (std::isnan(a) && std::isnan(b))) continue;
        // As the parameter's field writes it.
        QString text = QString::fromStdString(formatNumber(a));
        // A parameter without a unit gets no trailing space.
        if (!row.unit.empty()) text += QLatin1Char(' ') + tableText(row.unit);
        parts << QStringLiteral("%1 %2").arg(tableText(row.shortName), text);
    }
    return parts.isEmpty() ? QObject::tr("the current parameters") : parts.join(QStringLiteral(", "));
}

} // namespace

ShapePanel::ShapePanel(std::shared_ptr<HrfDocument> document, QWidget *parent)
    : QWidget(parent), document_(std::move(document)) {
    auto *layout = new QVBoxLayout(this);

    auto *metricsBox = new QGroupBox(tr("Shape of the HRF"), this);
    auto *metrics = new QFormLayout(metricsBox);
    // Without a prefix the labels are named "peak", "fwhm" and so on, the names metricText looks
    // up.
    shape_ = addShapeRows(*metrics, QString());
    sampledPeak_ = addMetricRow(*metrics, QStringLiteral("sampledPeak"), tr("Largest sample"));

    spm_ = new QLabel(metricsBox);
    spm_->setObjectName(QStringLiteral("spm"));
    spm_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A fitted model's vector has seven long doubles: wrapped, not widening the panel.
    spm_->setWordWrap(true);
    spm_->setToolTip(tr("SPM's spm_hrf parameter vector p for this HRF"));
    auto *copySpm = new QToolButton(metricsBox);
    copySpm->setObjectName(QStringLiteral("copySpm"));
    copySpm->setText(tr("Copy"));
    copySpm->setAccessibleName(tr("Copy SPM's parameter vector"));
    // Copies the label's text, so the clipboard holds the vector as refreshMetrics last wrote it.
    connect(copySpm, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(spmText());
        emit spmCopied();
    });
    // In a widget of its own, so that the form gives the wrapped vector the height it needs.
    auto *spmField = new QWidget(metricsBox);
    auto *spmRow = new QHBoxLayout(spmField);
    spmRow->setContentsMargins(0, 0, 0, 0);
    spmRow->addWidget(spm_, 1);
    spmRow->addWidget(copySpm);
    metrics->addRow(tr("SPM p"), spmField);
    layout->addWidget(metricsBox);

    auto *pinsBox = new QGroupBox(tr("Pinned curves"), this);
    auto *pinsLayout = new QVBoxLayout(pinsBox);
    // A layout of its own above the hint and the buttons, so that refreshPins can append rows
    // without disturbing what stands below them.
    pinRows_ = new QVBoxLayout;
    pinsLayout->addLayout(pinRows_);
    noPins_ = new QLabel(tr("None. Pin (Ctrl+K) keeps the current HRF to compare with; "
                            "File ▸ Overlay Curve… shows a curve from a file."),
                         pinsBox);
    noPins_->setWordWrap(true);
    pinsLayout->addWidget(noPins_);
    auto *buttons = new QHBoxLayout;
    auto *pin = new QPushButton(tr("Pin"), pinsBox);
    pin->setObjectName(QStringLiteral("pinButton"));
    clearPins_ = new QPushButton(tr("Clear Pins"), pinsBox);
    clearPins_->setObjectName(QStringLiteral("clearPinsButton"));
    buttons->addWidget(pin);
    buttons->addWidget(clearPins_);
    buttons->addStretch(1);
    pinsLayout->addLayout(buttons);
    // The panel does not pin by itself: it passes the wish on as a signal, whereas clearing goes
    // straight to the document.
    connect(pin, &QPushButton::clicked, this, &ShapePanel::pinRequested);
    connect(clearPins_, &QPushButton::clicked, this, [this] { document_->clearPins(); });
    layout->addWidget(pinsBox);
    layout->addStretch(1);

    // A parameter change must refresh the pins too, because a pinned model's label lists its
    // differences from the current model.
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Parameters) refreshMetrics();
        if (changes & (HrfDocument::Parameters | HrfDocument::Pins)) refreshPins();
    });
    // The panel is not visible yet, so this call returns at once and the first measurement comes
    // with showEvent. The pins are listed right away.
    refreshMetrics();
    refreshPins();
}

// The observer's callback captures this, and the shared document may outlive the panel: a later
// change would otherwise call into a destroyed object.
ShapePanel::~ShapePanel() { document_->removeObserver(observer_); }

QLabel *ShapePanel::addMetricRow(QFormLayout &form, const QString &name, const QString &label) {
    auto *value = new QLabel;  // the form's widget takes it
    // The object name is the key by which metricText, metricToolTip and pinMetricText find the
    // label again.
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.addRow(label, value);
    return value;
}

ShapePanel::ShapeRows ShapePanel::addShapeRows(QFormLayout &form, const QString &prefix) {
    // "peak" alone, "pinPeak" after a prefix.
    auto name = [&](const char *word) {
        QString text = QLatin1String(word);
        // For the prefix "pin" and the word "zeroCrossing" this joins "pin", "Z" and
        // "eroCrossing".
        if (!prefix.isEmpty()) text = prefix + text.front().toUpper() + text.mid(1);
        return text;
    };
    ShapeRows rows{};
    rows.peak = addMetricRow(form, name("peak"), tr("Peak"));
    rows.fwhm = addMetricRow(form, name("fwhm"), tr("FWHM"));
    rows.undershoot = addMetricRow(form, name("undershoot"), tr("Undershoot minimum"));
    rows.zeroCrossing = addMetricRow(form, name("zeroCrossing"), tr("Zero crossing"));
    rows.area = addMetricRow(form, name("area"), tr("Area"));
    return rows;
}

QString ShapePanel::metricText(const QString &row) const {
    // Searches all descendants by object name; an unknown name gives an empty string.
    const auto *label = findChild<QLabel *>(row);
    return label ? label->text() : QString();
}

QString ShapePanel::metricToolTip(const QString &row) const {
    const auto *label = findChild<QLabel *>(row);
    return label ? label->toolTip() : QString();
}

QString ShapePanel::spmText() const { return spm_->text(); }

QString ShapePanel::pinMetricText(std::size_t pin, const QString &row) const {
    // An index past the list gives an empty string, as does a pin without metric rows.
    if (pin >= pinWidgets_.size()) return QString();
    // Every file curve's row uses the same label names, so the search starts at the pin's own row;
    // from the panel it could find another pin's label.
    const auto *label = pinWidgets_[pin]->findChild<QLabel *>(row);
    return label ? label->text() : QString();
}

QStringList ShapePanel::pinLabels() const {
    QStringList labels;
    for (QWidget *row : pinWidgets_)
        if (const auto *label = row->findChild<QLabel *>(QStringLiteral("pinLabel"))) labels << label->text();
    return labels;
}

void ShapePanel::showEvent(QShowEvent *event) {
    // Qt marks the widget visible before it delivers this event, so the visibility test in
    // refreshMetrics passes here.
    refreshMetrics();
    QWidget::showEvent(event);
}

void ShapePanel::refreshMetrics() {
    // Measuring samples the model once more (the largest sample): not while
    // nobody looks. Showing the panel measures.
    if (!isVisible()) return;
    const HRF &model = document_->model();
    const ShapeMetrics m = computeShapeMetrics(model);
    showShape(shape_, m,
              EdgeNotes{tr("at time 0: the curve was higher before"),
                        tr("at the kernel's end: the curve goes on past it")},
              tr("The integral of the HRF from 0 to the kernel length"));
    QString sampled;
    // The time stands alone when there is no offset from the true peak to report.
    if (m.sampledPeak) {
        sampled = tr("%1 s").arg(timeText(m.sampledPeak->time));
        if (m.sampledPeakOffset) {
            const double dt = m.sampledPeakOffset->time;
            // relativeValue is a fraction, negative below the peak: -0.012 becomes 1.2 % below.
            // The sign of dt goes into the word, so -0.25 reads as 0.25 s before the peak, and 0
            // counts as after.
            const double below = -100.0 * m.sampledPeakOffset->relativeValue;
            sampled += tr(", %1 s %2 the peak; %3 % below it")
                           .arg(timeText(std::abs(dt)), dt >= 0 ? tr("after") : tr("before"),
                                shown(below, Rounding::Decimals, kPercentDecimals));
        }
    }
    showMetric(sampledPeak_, m.sampledPeak.value.has_value(), sampled, m.sampledPeak.missing,
               tr("The largest sample of the plotted list, and how far it lies from the true peak"));
    spm_->setText(QString::fromStdString(formatSpmVector(toSpm(model))));
    // The whole vector, however the line wraps.
    spm_->setToolTip(tr("SPM's spm_hrf parameter vector p for this HRF: %1").arg(spm_->text()));
}

void ShapePanel::refreshPins() {
    // All rows are rebuilt, not patched, because their buttons capture the pin's index and
    // removing one pin shifts those after it. Deleting a row takes its child widgets with it and
    // removes it from pinRows_. Pointers to these widgets must not be kept across a refresh.
    for (QWidget *row : pinWidgets_) delete row;
    pinWidgets_.clear();
    const auto &pins = document_->pins();
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const Pin &pin = pins[i];
        auto *row = new QWidget(this);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *line = new QHBoxLayout;
        rowLayout->addLayout(line);
        // The style is chosen by the pin's index, so a swatch can change when an earlier pin is
        // removed.
        line->addWidget(new PinSwatch(HrfPlot::pinStyle(i), row));
        // A pinned model is described by its differences from the current one; a pin without a
        // model shows its stored label.
        auto *label = new QLabel(pin.model ? differences(*pin.model, document_->model()) : QString::fromStdString(pin.label),
                                 row);
        label->setObjectName(QStringLiteral("pinLabel"));
        label->setWordWrap(true);
        line->addWidget(label, 1);
        if (pin.file) {
            auto *fit = new QPushButton(tr("Fit…"), row);
            fit->setObjectName(QStringLiteral("fitButton"));
            fit->setToolTip(tr("Fit the model's parameters to this curve"));
            // Each pin's button says which curve it fits.
            fit->setAccessibleName(tr("Fit %1").arg(QString::fromStdString(pin.label)));
            // The index is that of the document's pin list at this refresh; the receiver of the
            // signal does the fitting.
            connect(fit, &QPushButton::clicked, this, [this, i] { emit fitRequested(i); });
            line->addWidget(fit);
        }
        auto *remove = new QToolButton(row);
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(tr("Remove this pin"));
        // Spoken numbers start at 1: the pin at index 0 is announced as pin 1.
        remove->setAccessibleName(tr("Remove pin %1").arg(i + 1));
        connect(remove, &QToolButton::clicked, this, [this, i] { document_->removePin(i); });
        line->addWidget(remove);
        if (pin.file) {
            // The curve's shape, measured when it was pinned, under its name
            // and in the same terms as the model's above.
            auto *metrics = new QFormLayout;
            metrics->setContentsMargins(PinSwatch::kWidth, 0, 0, 0);
            rowLayout->addLayout(metrics);
            // The returned labels are not kept: the metrics stay as written until the row is
            // rebuilt, and pinMetricText finds them by name.
            showShape(addShapeRows(*metrics, QStringLiteral("pin")), pin.file->metrics,
                      EdgeNotes{tr("at the curve's first point: it may have been higher before"),
                                tr("at the curve's last point: it may go on past it")},
                      tr("The area under the curve's points, joined by straight lines"));
        }
        pinRows_->addWidget(row);
        // Appended in the document's order, so that pinWidgets_[i] is the row of pins[i], as
        // pinMetricText and pinLabels expect.
        pinWidgets_.push_back(row);
    }
    // The hint shows only while the list is empty, and clearing is enabled only while it is not.
    noPins_->setVisible(pins.empty());
    clearPins_->setEnabled(!pins.empty());
}
