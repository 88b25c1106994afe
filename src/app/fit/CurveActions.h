#pragma once

#include "app/window/WindowFeature.h"
#include "io/CurveFile.h"
#include "model/HRF.h"

#include <QObject>

#include <optional>

class FitActions;
class FitDialog;
class HrfDocument;
class ParameterHistory;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;

// Curves beside the model: pinning the current HRF, overlaying a curve read
// from a file, and fitting the model to such a curve. Each pin shows the
// shape panel; a fifth pin, or one identical to a pin already there, is
// refused with a message.
class CurveActions : public QObject, public WindowFeature {
    Q_OBJECT
public:
    CurveActions(FeatureHost &host, HrfDocument &document, ParameterHistory &history, QDockWidget &shapePanel);

    // File ▸ Overlay Curve…, and View ▸ Pin Current HRF and Clear Pins.
    void install(FeatureHost &host) override;

    void pinCurrent();
    // Reads a curve from a file (CurveFile) and pins it beside the model,
    // labelled with the file's name (and the column, when one was chosen),
    // with its shape measured; shows the shape panel. A file the reader
    // refuses, a fifth pin or a curve pinned already gets a message and
    // changes nothing. Behind File ▸ Overlay Curve…, which asks for the
    // file, the column and the interval first.
    bool overlayCurveFrom(const QString &path, const CurveReadOptions &options);
    // What File ▸ Overlay Curve… asks once the file is chosen: the column,
    // when the file has several and none named "hrf", and the seconds between
    // values, when the file holds none (the repetition time offered; 0 is
    // refused with the reason and asked again). Nothing when the file is
    // refused (with a message) or the user cancels.
    std::optional<CurveReadOptions> askCurveReadOptions(const QString &path);
    // Fits the model to the curve of the pin at index and opens the result
    // dialog (FitActions::fitPin).
    FitDialog *fitPin(std::size_t index);
    FitActions &fits() const { return *fits_; }

private:
    void overlayCurveInteractively();
    std::optional<double> askInterval(const QString &name);
    // Says so and returns true when no more pins fit.
    bool refusePinWhenFull();

    FeatureHost &host_;
    QMainWindow &window_;
    HrfDocument &document_;
    QDockWidget &shapePanel_;
    FitActions *fits_;  // a child of the window
};
