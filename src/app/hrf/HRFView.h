#pragma once

#include "app/window/FocusedView.h"
#include "document/HrfDocument.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class CheckBox;
class FloatControl;
class FloatField;
class QUndoStack;
class ReadoutField;
class Stepper;

// The plot of the response function, as a widget over a document: it turns
// paint, pointer and keyboard events and the controls' actions into calls of
// the document and of the plot renderer (HrfPlot), and rewrites its controls
// and the read-out fields whenever the document changes.
class HRFView : public QWidget, public FocusedView {
    Q_OBJECT

public:
    // The window's controls, as the loader connects them. Any of them may be
    // missing; what would be addressed to a missing control is skipped, and a
    // missing check box reads as off.
    struct Outlets {
        CheckBox *linesEnable = nullptr;
        CheckBox *responseEnable = nullptr;
        CheckBox *undershootEnable = nullptr;
        CheckBox *hrfEnable = nullptr;
        ReadoutField *timeCoord = nullptr;
        ReadoutField *hrfCoord = nullptr;
        ReadoutField *responseCoord = nullptr;
        ReadoutField *undershootCoord = nullptr;
        // One text field and one stepper per parameter, in the parameter
        // table's order (tr, kernelLength, onsetTime, ... ratio and their
        // ...StepperOutlet steppers).
        std::array<FloatField *, kParameterCount> fields{};
        std::array<Stepper *, kParameterCount> steppers{};
    };

    // A view over a document of its own until setDocument gives it another.
    explicit HRFView(QWidget *parent = nullptr);
    ~HRFView() override;

    // The document shown; the view keeps it alive while it shows it.
    void setDocument(std::shared_ptr<HrfDocument> document);
    HrfDocument &document() const { return *document_; }
    // Where parameter actions are recorded as undoable steps; without one
    // they are applied unrecorded.
    void setUndoStack(QUndoStack *stack) { undoStack_ = stack; }
    // Connects the controls: the check boxes' states are bound to the
    // document's curve visibility, through the four check box actions.
    void setOutlets(const Outlets &outlets);

    // Set-up once the window is built and its controls connected: the read-out
    // font, the focus, and the parameters at their defaults.
    void awakeFromNib();
    bool acceptsFirstResponder() const { return true; }
    // Rewrites all sixteen parameter controls from the model and requests a redraw.
    void updateValues();
    // Writes all eight parameters of the given model into the document.
    void setParameters(const HRF &values);
    // The one path behind all sixteen parameter actions: the sender's value
    // goes to the document unchanged, recorded as an undoable step (the steps
    // of one held stepper arrow merge into one); every control is then refreshed.
    void parameterChanged(Parameter parameter, FloatControl *sender);

    // The whole redraw, through any surface, for the view's current size. It
    // replaces the bounds in which the pointer is followed and the geometry
    // the read-out uses.
    void drawRect(Surface &surface);
    // Pointer handlers, with the pointer in view space.
    void mouseMoved(ViewPoint location);
    void mouseExited();
    // Fills the read-out with one sample of the current list, as a pointer
    // over it would; out-of-range indices are ignored.
    void showReadout(std::size_t index, ReadoutSource source = ReadoutSource::Keyboard);
    // The sample the read-out shows, while it is shown.
    std::optional<std::size_t> readoutSample() const;

    // The document's optional layers, as the View menu switches them.
    void setMarkSample(bool on) { document_->setOption(ViewOption::MarkSample, on); }
    bool marksSample() const { return document_->option(ViewOption::MarkSample); }
    void setShowContinuous(bool on) { document_->setOption(ViewOption::Continuous, on); }
    bool showsContinuous() const { return document_->option(ViewOption::Continuous); }
    void setShowTimeDerivative(bool on) { document_->setOption(ViewOption::TimeDerivative, on); }
    bool showsTimeDerivative() const { return document_->option(ViewOption::TimeDerivative); }
    void setShowDispersionDerivative(bool on) { document_->setOption(ViewOption::DispersionDerivative, on); }
    bool showsDispersionDerivative() const { return document_->option(ViewOption::DispersionDerivative); }

    const HRF &model() const { return document_->model(); }
    // The sample list of the model as it is now.
    const std::vector<ResponseSample> &sampleList() const { return document_->samples(); }
    const std::vector<ResponseSample> &currentSamples() const { return document_->samples(); }
    // The geometry of the last redraw, which the read-out's hit test uses.
    const PlotGeometry &plotGeometry() const { return geometry_; }
    float plotRangeX() const { return geometry_.rangeX; }
    float plotScaleX() const { return geometry_.scaleX; }
    float plotScaleY() const { return geometry_.scaleY; }
    // The view's bounds at the last redraw: the pointer is followed over them
    // while the window is active; before the first redraw, nowhere.
    const std::optional<ViewRect> &trackedBounds() const { return trackedBounds_; }

    // Export Plot and Copy on the HRF plot: the document's plot at the view's
    // size, framed with the extras asked for; Copy is the window's (the
    // samples and this picture).
    bool holdsFocus() const override { return hasFocus(); }
    std::optional<Picture> picture(const PlotExtras &extras, QSize mainSize) const override;
    bool copy() override { return false; }

    // The sixteen named actions of the parameter controls, the thin face of
    // parameterChanged: each passes its own parameter. The window connects
    // its controls to parameterChanged by the parameter table's rows
    // (ParameterControls.h); these stay for callers that name one action.
    void trChanged(FloatControl *sender);
    void kernelChanged(FloatControl *sender);
    void onsetChanged(FloatControl *sender);
    void responseDelayChanged(FloatControl *sender);
    void responseDispersionChanged(FloatControl *sender);
    void undershootDelayChanged(FloatControl *sender);
    void undershootDispersionChanged(FloatControl *sender);
    void ratioChanged(FloatControl *sender);

    void trStepper(FloatControl *sender);
    void kernelLengthStepper(FloatControl *sender);
    void onsetTimeStepper(FloatControl *sender);
    void responseDelayStepper(FloatControl *sender);
    void responseDispersionStepper(FloatControl *sender);
    void undershootDelayStepper(FloatControl *sender);
    void undershootDispersionStepper(FloatControl *sender);
    void ratioStepper(FloatControl *sender);

public slots:
    void linesEnableStatus();
    void responseEnableStatus();
    void undershootEnableStatus();
    void hrfEnableStatus();

    // All eight parameters back to their defaults, as one undoable step.
    void resetValues();

signals:
    // After every refresh of the parameter controls, so the window can say how
    // many samples the plot holds.
    void parametersChanged();
    // After a pin is added or removed.
    void pinsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Left and Right move the read-out to the previous and next sample, Home
    // and End to the first and last; Escape hides it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void documentChanged(unsigned changes);
    // The check boxes' states into the document's curve visibility.
    void bindVisibility();
    // The read-out fields from the document's read-out sample.
    void refreshReadout();
    // After a parameter change, a shown read-out shows the new values of the
    // same sample (moved there by a key) or of the sample now under the
    // pointer; one whose sample is gone is hidden.
    void followParameters();
    bool pointerIsTracked(QPointF position) const;

    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    QUndoStack *undoStack_ = nullptr;
    Outlets outlets;
    PlotGeometry geometry_;
    // Where the pointer was last followed, in view space, while it is over the view.
    std::optional<ViewPoint> pointer_;
    std::optional<ViewRect> trackedBounds_;
};
