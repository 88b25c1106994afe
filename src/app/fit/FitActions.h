#pragma once

#include "fit/CurveFit.h"

#include <QObject>

#include <cstddef>

class FeatureHost;
class FitDialog;
class HrfDocument;
class ParameterHistory;
class QMainWindow;
class QWidget;

// Fitting the model to a pinned file's curve, and what follows from a fit:
// the result dialog, refits with parameters held, the fitted curve drawn
// over the pin (the document keeps the latest fit that matched), Apply as one
// undo step, and the fitted curve written to a file.
class FitActions : public QObject {
    Q_OBJECT
public:
    FitActions(FeatureHost &host, HrfDocument &document, ParameterHistory &history);

    // Fits the model to the curve of the pin at index (one read from a file)
    // and opens the result dialog, window-modal; it deletes itself when
    // closed. Its holds keep the window's parameters as they are now. Nothing
    // for a pin without a file's curve.
    FitDialog *fitPin(std::size_t index);

    // Fits the curve of the pin at index with options; a fit that matches is
    // drawn over the pin, one that does not takes the pin's fitted curve away.
    // Refused (FitResult::error) for a pin without a file's curve.
    FitResult fit(std::size_t index, const FitOptions &options);

    // Writes the pin's fitted curve at the file's own times as "time,value"
    // lines (FittedCurveFile); a pin without a fit, or a write that fails, is
    // refused with a message (on parent, else the window) and leaves no file.
    bool exportFittedCurveTo(std::size_t index, const QString &path, QWidget *parent = nullptr);

private:
    void exportFittedCurveInteractively(std::size_t index, QWidget *parent);
    void applyFit(const HRF &fitted);

    FeatureHost &host_;
    QMainWindow &window_;
    HrfDocument &document_;
    ParameterHistory &history_;
};
