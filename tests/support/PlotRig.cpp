#include "support/PlotRig.h"

namespace {

// Holds the value an action reads from its sender.
class Value : public FloatControl {
public:
    explicit Value(float value) : value_(value) {}
    float floatValue() const override { return value_; }
    void setFloatValue(float value) override { value_ = value; }

private:
    float value_;
};

} // namespace

PlotRig::PlotRig(int width, int height) : readoutStartColor_(timeCoord.textColor()) {
    checkAllBoxes();
    HRFView::Outlets o;
    o.linesEnable = &linesEnable;
    o.responseEnable = &responseEnable;
    o.undershootEnable = &undershootEnable;
    o.hrfEnable = &hrfEnable;
    o.timeCoord = &timeCoord;
    o.hrfCoord = &hrfCoord;
    o.responseCoord = &responseCoord;
    o.undershootCoord = &undershootCoord;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        o.fields[i] = &fields[i];
        o.steppers[i] = &steppers[i];
    }
    view.setOutlets(o);
    view.resize(width, height);
    view.awakeFromNib();
}

void PlotRig::checkAllBoxes() {
    for (CheckBox *box : {&linesEnable, &responseEnable, &undershootEnable, &hrfEnable})
        box->setState(CheckBox::kOn);
}

void PlotRig::restart(int width, int height) {
    checkAllBoxes();
    for (const ViewOption &option : kViewOptions) (view.*option.set)(false);
    view.document().clearPins();
    // Forgets the sample the read-out showed; the fields are reset below.
    view.mouseExited();
    for (ReadoutField *field : {&timeCoord, &hrfCoord, &responseCoord, &undershootCoord}) {
        field->setStringValue(QString());
        field->setTextColor(readoutStartColor_);
        field->setShown(false);
    }
    view.resize(width, height);
    view.awakeFromNib();
}

void PlotRig::set(Action action, float value) {
    Value sender(value);
    (view.*action)(&sender);
}

void PlotRig::set(Parameter parameter, float value) {
    Value sender(value);
    view.parameterChanged(parameter, &sender);
}
