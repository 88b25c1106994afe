#include "app/hrf/HRFView.h"

#include "app/hrf/DocumentPlot.h"
#include "app/hrf/PlotExport.h"
#include "app/window/ParameterCommand.h"
#include "app/window/TableText.h"
#include "plot/PainterSurface.h"
#include "plot/Readout.h"
#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "widgets/ReadoutField.h"
#include "widgets/ReadoutKeys.h"
#include "widgets/Stepper.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr const char *kReadoutFontFamily = "Courier";
constexpr int kReadoutFontPointSize = 10;

// A check box that is not connected reads as off.
int stateOf(const CheckBox *box) { return box ? box->state() : CheckBox::kOff; }
bool isOn(const CheckBox *box) { return stateOf(box) == CheckBox::kOn; }

void setIfConnected(FloatControl *control, float value) {
    if (control) control->setFloatValue(value);
}

} // namespace

HRFView::HRFView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setDocument(std::make_shared<HrfDocument>());
}

HRFView::~HRFView() { document_->removeObserver(observer_); }

void HRFView::setDocument(std::shared_ptr<HrfDocument> document) {
    if (document_) document_->removeObserver(observer_);
    document_ = std::move(document);
    observer_ = document_->addObserver([this](unsigned changes) { documentChanged(changes); });
    update();
}

void HRFView::setOutlets(const Outlets &connected) {
    outlets = connected;
    for (CheckBox *box : {outlets.linesEnable, outlets.responseEnable, outlets.undershootEnable, outlets.hrfEnable})
        if (box) disconnect(box, &CheckBox::stateChanged, this, nullptr);
    auto bind = [this](CheckBox *box, void (HRFView::*action)()) {
        if (box) connect(box, &CheckBox::stateChanged, this, action);
    };
    bind(outlets.linesEnable, &HRFView::linesEnableStatus);
    bind(outlets.responseEnable, &HRFView::responseEnableStatus);
    bind(outlets.undershootEnable, &HRFView::undershootEnableStatus);
    bind(outlets.hrfEnable, &HRFView::hrfEnableStatus);
    bindVisibility();
}

void HRFView::awakeFromNib() {
    QFont readoutFont(kReadoutFontFamily, kReadoutFontPointSize);
    // Where no Courier is installed, any fixed-pitch face stands in.
    readoutFont.setStyleHint(QFont::TypeWriter);
    readoutFont.setFixedPitch(true);
    for (ReadoutField *field : {outlets.timeCoord, outlets.hrfCoord, outlets.responseCoord, outlets.undershootCoord})
        if (field) field->setFont(readoutFont);

    if (acceptsFirstResponder()) setFocus(Qt::OtherFocusReason);
    // Rewrites every control through the document's notification.
    document_->resetParameters();
}

void HRFView::documentChanged(unsigned changes) {
    if (changes & HrfDocument::Parameters) {
        updateValues();
        followParameters();
    }
    if (changes & HrfDocument::Pins) emit pinsChanged();
    if (changes & HrfDocument::Readout) {
        refreshReadout();
        // The picture shows the read-out's sample only through the mark.
        if (changes == HrfDocument::Readout && !marksSample()) return;
    }
    update();
}

void HRFView::updateValues() {
    const HRF &model = document_->model();
    for (const ParameterInfo &row : kParameters)
        setIfConnected(outlets.fields[parameterIndex(row.id)], model.get(row.id));
    for (const ParameterInfo &row : kParameters)
        setIfConnected(outlets.steppers[parameterIndex(row.id)], model.get(row.id));
    update();
    emit parametersChanged();
}

void HRFView::setParameters(const HRF &values) { document_->setParameters(values); }

void HRFView::parameterChanged(Parameter parameter, FloatControl *sender) {
    if (!sender) return;
    const float value = sender->floatValue();
    auto change = [&] { document_->setParameter(parameter, value); };
    if (!undoStack_) {
        change();
        return;
    }
    // The steps of one held stepper arrow are one gesture.
    const auto *stepper = dynamic_cast<const Stepper *>(sender);
    ParameterCommand::record(*undoStack_, *document_, tr("Change %1").arg(tableText(parameterInfo(parameter).name)),
                             change, reinterpret_cast<quintptr>(stepper), stepper ? stepper->gesture() : 0);
}

void HRFView::bindVisibility() {
    const int lines = stateOf(outlets.linesEnable);
    CurveVisibility shown;
    shown.response = isOn(outlets.responseEnable);
    shown.undershoot = isOn(outlets.undershootEnable);
    shown.hrf = isOn(outlets.hrfEnable);
    shown.samples = lines == CheckBox::kOn    ? SampleStyle::Lines
                    : lines == CheckBox::kOff ? SampleStyle::Dots
                                              : SampleStyle::Hidden;
    document_->setVisibility(shown);
}

void HRFView::linesEnableStatus() { bindVisibility(); }
void HRFView::responseEnableStatus() { bindVisibility(); }
void HRFView::undershootEnableStatus() { bindVisibility(); }
void HRFView::hrfEnableStatus() { bindVisibility(); }

void HRFView::trChanged(FloatControl *sender) { parameterChanged(Parameter::Tr, sender); }
void HRFView::kernelChanged(FloatControl *sender) { parameterChanged(Parameter::KernelLength, sender); }
void HRFView::onsetChanged(FloatControl *sender) { parameterChanged(Parameter::Onset, sender); }
void HRFView::responseDelayChanged(FloatControl *sender) { parameterChanged(Parameter::ResponseDelay, sender); }
void HRFView::responseDispersionChanged(FloatControl *sender) {
    parameterChanged(Parameter::ResponseDispersion, sender);
}
void HRFView::undershootDelayChanged(FloatControl *sender) { parameterChanged(Parameter::UndershootDelay, sender); }
void HRFView::undershootDispersionChanged(FloatControl *sender) {
    parameterChanged(Parameter::UndershootDispersion, sender);
}
void HRFView::ratioChanged(FloatControl *sender) { parameterChanged(Parameter::Ratio, sender); }

void HRFView::trStepper(FloatControl *sender) { parameterChanged(Parameter::Tr, sender); }
void HRFView::kernelLengthStepper(FloatControl *sender) { parameterChanged(Parameter::KernelLength, sender); }
void HRFView::onsetTimeStepper(FloatControl *sender) { parameterChanged(Parameter::Onset, sender); }
void HRFView::responseDelayStepper(FloatControl *sender) { parameterChanged(Parameter::ResponseDelay, sender); }
void HRFView::responseDispersionStepper(FloatControl *sender) {
    parameterChanged(Parameter::ResponseDispersion, sender);
}
void HRFView::undershootDelayStepper(FloatControl *sender) { parameterChanged(Parameter::UndershootDelay, sender); }
void HRFView::undershootDispersionStepper(FloatControl *sender) {
    parameterChanged(Parameter::UndershootDispersion, sender);
}
void HRFView::ratioStepper(FloatControl *sender) { parameterChanged(Parameter::Ratio, sender); }

std::optional<FocusedView::Picture> HRFView::picture(const PlotExtras &extras, QSize) const {
    return Picture{PlotExport::drawingOf(*document_, extras), size()};
}

void HRFView::resetValues() {
    auto reset = [this] { document_->resetParameters(); };
    if (undoStack_)
        ParameterCommand::record(*undoStack_, *document_, tr("Reset"), reset);
    else
        reset();
}

// ---- Redraw -----------------------------------------------------------------

void HRFView::drawRect(Surface &surface) {
    const ViewRect bounds{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
    geometry_ = DocumentPlot::draw(surface, *document_, bounds, devicePixelRatioF());
    trackedBounds_ = bounds;
}

void HRFView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    PainterSurface surface(painter, static_cast<float>(width()), static_cast<float>(height()));
    drawRect(surface);
}

// ---- Pointer read-out --------------------------------------------------------

std::optional<std::size_t> HRFView::readoutSample() const {
    if (const std::optional<ReadoutSample> &shown = document_->readout()) return shown->index;
    return std::nullopt;
}

void HRFView::mouseMoved(ViewPoint location) {
    const std::optional<std::size_t> nearest =
        Readout::nearestOrderedSample(document_->samples(), geometry_.timeMap(), location.x);
    if (!nearest) return;
    pointer_ = location;
    showReadout(*nearest, ReadoutSource::Pointer);
}

void HRFView::followParameters() {
    const std::optional<ReadoutSample> shown = document_->readout();
    if (!shown) return;
    const std::vector<ResponseSample> &samples = document_->samples();
    if (shown->source == ReadoutSource::Pointer && pointer_) {
        // The time scale of the next redraw: it depends on the kernel length
        // and the view's width alone, not on the samples.
        const PlotGeometry next = PlotGeometry::fit({}, document_->model().kernelLength(),
                                                    static_cast<float>(width()), static_cast<float>(height()));
        if (const std::optional<std::size_t> nearest = Readout::nearestOrderedSample(samples, next.timeMap(), pointer_->x)) {
            document_->showReadout(*nearest, ReadoutSource::Pointer);
            return;
        }
    } else if (shown->index < samples.size()) {
        refreshReadout();
        return;
    }
    document_->hideReadout();
}

void HRFView::showReadout(std::size_t index, ReadoutSource source) { document_->showReadout(index, source); }

void HRFView::mouseExited() {
    pointer_.reset();
    document_->hideReadout();
}

void HRFView::refreshReadout() {
    const std::optional<ReadoutSample> &shown = document_->readout();
    const std::vector<ResponseSample> &samples = document_->samples();
    if (!shown || shown->index >= samples.size()) {
        for (ReadoutField *field :
             {outlets.timeCoord, outlets.hrfCoord, outlets.responseCoord, outlets.undershootCoord})
            if (field) field->setShown(false);
        return;
    }
    const ResponseSample &sample = samples[shown->index];
    // A hidden field keeps its last text; only a shown one gets a new text.
    auto show = [](ReadoutField *field, bool curveShown, const std::string &text) {
        if (!field) return;
        if (curveShown) {
            field->setTextColor(Colors::gray);
            field->setStringValue(QString::fromStdString(text));
        }
        field->setShown(curveShown);
    };
    show(outlets.timeCoord, true, Readout::timeText(sample.time));
    const CurveVisibility &visibility = document_->visibility();
    show(outlets.responseCoord, visibility.response, Readout::responseText(sample.response));
    show(outlets.undershootCoord, visibility.undershoot, Readout::undershootText(sample.undershoot));
    show(outlets.hrfCoord, visibility.hrf, Readout::hrfText(sample.hrf));
}

void HRFView::keyPressEvent(QKeyEvent *event) {
    const std::size_t count = document_->samples().size();
    const std::size_t last = count == 0 ? 0 : count - 1;
    const std::optional<std::size_t> current = readoutSample();
    if (event->key() == Qt::Key_Escape && current) {
        mouseExited();
        event->accept();
        return;
    }
    const std::optional<std::size_t> target = readoutKeyTarget(event->key(), current, last);
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (count != 0) showReadout(*target, ReadoutSource::Keyboard);
    event->accept();
}

bool HRFView::pointerIsTracked(QPointF position) const {
    // Mouse tracking delivers moves over the view; a drag also delivers them
    // beyond it, where the read-out does not follow.
    if (!trackedBounds_ || !isActiveWindow()) return false;
    return position.x() >= 0.0 && position.x() < trackedBounds_->width && position.y() >= 0.0 &&
           position.y() < trackedBounds_->height;
}

void HRFView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    // The view's own space counts y upwards from the bottom edge.
    const ViewPoint location{static_cast<float>(position.x()), static_cast<float>(height() - position.y())};
    if (pointerIsTracked(position)) mouseMoved(location);
}

void HRFView::leaveEvent(QEvent *) {
    if (trackedBounds_ && isActiveWindow()) mouseExited();
}
