#pragma once

#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "plot/PlotGeometry.h"
#include "model/SampledCurveMetrics.h"
#include "plot/Surface.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CheckBox;
class FloatControl;
class FloatField;
class ReadoutField;
class Stepper;

// The plot of the response function, and the controller of its window: it
// owns the model, takes every control's action, draws the plot and fills the
// pointer read-out.
class HRFView : public QWidget {
    Q_OBJECT

public:
    // The window's controls, as the loader connects them. Any of them may be
    // missing; what would be addressed to a missing control is skipped.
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

    // Tracking of the pointer over a rectangle of the view, as each redraw installs it.
    struct TrackingArea {
        ViewRect rect;
        int options = 0;
    };
    static constexpr int kTrackingOptions = 35; // entered/exited, moved, active in the key window

    explicit HRFView(QWidget *parent = nullptr);
    ~HRFView() override;

    void setOutlets(const Outlets &outlets);

    // Set-up once the window is built and its controls connected.
    void awakeFromNib();
    bool acceptsFirstResponder() const { return true; }
    // Rewrites all sixteen parameter controls from the model and requests a redraw.
    void updateValues();
    // Writes all eight parameters of the given model into the view's model,
    // then refreshes as a parameter action does. Before awakeFromNib: nothing.
    void setParameters(const HRF &values);
    // The one path behind all sixteen parameter actions: the sender's value
    // goes to the model unchanged, then every control is refreshed.
    void parameterChanged(Parameter parameter, FloatControl *sender);

    // The whole redraw, through any surface, for the view's current size. It
    // replaces the tracking area and the geometry the read-out uses.
    void drawRect(Surface &surface);
    // The same picture at any size, for exports and copies: the same calls a
    // redraw makes at that size, but the tracking area and the read-out's
    // geometry stay those of the last redraw.
    void renderPlot(Surface &surface, float width, float height, double pixelsPerPoint = 1.0);
    // Pointer handlers, with the pointer in view space.
    void mouseMoved(ViewPoint location);
    void mouseExited();
    // Fills the read-out with one sample of the current list, as a pointer
    // over it would; out-of-range indices are ignored.
    void showReadout(std::size_t index);
    // The sample the read-out shows, while it is shown.
    std::optional<std::size_t> readoutSample() const { return readoutIndex_; }

    // Optional layers, all off at start, each setter ending in a redraw
    // request. With all of them off the picture is the plain plot.
    // A ring on each shown curve at the sample the read-out describes.
    void setMarkSample(bool on);
    bool marksSample() const { return markSample_; }
    // Each shown curve also as a continuous curve, in a lighter tint beneath
    // it, evaluated at every device pixel column of the time axis.
    void setShowContinuous(bool on);
    bool showsContinuous() const { return showContinuous_; }
    // The time and the dispersion derivative of the HRF, sampled like it.
    void setShowTimeDerivative(bool on);
    bool showsTimeDerivative() const { return showTimeDerivative_; }
    void setShowDispersionDerivative(bool on);
    bool showsDispersionDerivative() const { return showDispersionDerivative_; }

    // A curve read from a file, as read: its points in double precision, for
    // a fit, and their shape, measured once when the curve is pinned (never
    // on a redraw).
    struct FileCurve {
        std::vector<double> times;
        std::vector<double> values;
        SampledCurveMetrics metrics;
    };
    // A reference curve kept to compare with: the HRF of a parameter set (with
    // its continuous curve when that is shown), or points read from a file.
    // times and values are what the plot draws.
    struct Pin {
        std::string label;
        std::optional<HRF> model;
        std::vector<float> times;
        std::vector<float> values;
        // Only for points read from a file.
        std::optional<FileCurve> file;
    };
    static constexpr std::size_t kMaxPins = 4;
    // Pins the current HRF; false when kMaxPins are pinned already.
    bool pinCurrent();
    bool addPin(Pin pin);
    void removePin(std::size_t index);
    void clearPins();
    const std::vector<Pin> &pins() const { return pins_; }
    // The dash pattern of each pin, by its place in the list.
    static LineStyle pinStyle(std::size_t index);

    const HRF &model() const { return *response; }
    const std::vector<ResponseSample> &sampleList() const { return responseArray; }
    // The sample list of the model as it is now: sampled here if the
    // parameters changed since the last list, so the next redraw reuses it.
    const std::vector<ResponseSample> &currentSamples();
    float plotRangeX() const { return rangeX; }
    float plotScaleX() const { return scaleX; }
    float plotScaleY() const { return scaleY; }
    const std::vector<TrackingArea> &trackingAreas() const { return trackingAreas_; }

public slots:
    void linesEnableStatus();
    void responseEnableStatus();
    void undershootEnableStatus();
    void hrfEnableStatus();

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
    void refreshSamples();
    void installTrackingArea(const ViewRect &bounds);

    // What a redraw works out before it paints (HRFView.cpp): the geometry and
    // the continuous curves, thinned to the points drawn.
    struct Layout;
    // Which of the three curves the check boxes show, read on the GUI thread.
    struct ShownCurves {
        bool response = false;
        bool undershoot = false;
        bool hrf = false;
    };
    ShownCurves shownCurves() const;
    // The layout of a redraw, from the samples, the model, the pins and the
    // flags; it touches no widget, so it may run on another thread while
    // nothing changes them (refreshSamples has run and nothing is set until
    // the result is taken).
    // columns: how many points the continuous curves take (continuousColumns).
    Layout layOut(const ViewRect &bounds, std::size_t columns, ShownCurves shown) const;
    // The layout, worked out on another thread while the caller paints the
    // background when it is large enough to be worth one, else when it is taken.
    std::future<Layout> startLayout(const ViewRect &bounds, double pixelsPerPoint) const;
    PlotGeometry drawPlot(Surface &surface, const ViewRect &bounds, std::future<Layout> pending) const;
    // How many points the continuous curves take across the time axis.
    static std::size_t continuousColumns(const PlotGeometry &geometry, double pixelsPerPoint);
    PlotGeometry::Extent extrasExtent(std::span<const ContinuousSample> curve,
                                      std::span<const std::vector<ContinuousSample>> pinCurves,
                                      ShownCurves shown) const;
    void drawContinuous(Surface &surface, const Layout &layout) const;
    void drawPins(Surface &surface, const Layout &layout) const;
    void drawDerivatives(Surface &surface, const PlotGeometry &geometry) const;
    void drawPolyline(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
                      std::span<const float> values) const;
    void drawFrameAndAxes(Surface &surface, const PlotGeometry &geometry, const ViewRect &bounds) const;
    void drawTimeTicks(Surface &surface, const PlotGeometry &geometry) const;
    void drawValueTicks(Surface &surface, const PlotGeometry &geometry) const;
    void drawCurves(Surface &surface, const PlotGeometry &geometry) const;
    // One series lined up with the samples, as lines or dots as the Lines box says.
    // A template so that the per-sample value is inlined on this hot path.
    template <typename ValueAt>
    void drawSampled(Surface &surface, const PlotGeometry &geometry, ValueAt valueAt) const;
    void drawSampleMark(Surface &surface, const PlotGeometry &geometry) const;
    bool pointerIsTracked(ViewPoint location) const;

    std::unique_ptr<HRF> response;
    std::vector<ResponseSample> responseArray;
    float rangeX = 0.0f;
    float rangeY = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    Outlets outlets;

    std::vector<TrackingArea> trackingAreas_;
    std::optional<std::size_t> readoutIndex_;
    bool markSample_ = false;
    bool showContinuous_ = false;
    bool showTimeDerivative_ = false;
    bool showDispersionDerivative_ = false;
    std::vector<Pin> pins_;
    // The derivatives of responseArray's parameters, computed with it while
    // a derivative is shown.
    std::vector<float> timeDerivative_;
    std::vector<float> dispersionDerivative_;
    std::optional<std::array<std::uint32_t, kParameterCount>> derivedParameters_;
    // The parameters responseArray was computed from, bit for bit, so that an
    // unchanged model is not sampled again.
    std::optional<std::array<std::uint32_t, kParameterCount>> sampledParameters_;
};
