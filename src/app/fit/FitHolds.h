#pragma once

#include "fit/CurveFit.h"
#include "fit/ShapeProblem.h"
#include "model/HRF.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QPushButton;

// The fit dialog's holds: a check box for each of the six parameters that
// shape the curve, each holding its parameter at the window's value when
// the fit began (written as the field writes it, "Onset at 0 s"), and a
// Refit button that asks for a fit with the boxes checked. The same holds as
// the command line's --fit-hold, which keeps the parameters at their given
// values.
class FitHolds : public QGroupBox {
    Q_OBJECT
public:
    explicit FitHolds(const HRF &heldAt, QWidget *parent = nullptr);

    // The checked parameters, held at their values.
    FitOptions options() const;

signals:
    // The user asked for a fit with these holds.
    void refitRequested(const FitOptions &options);

private:
    HRF heldAt_;
    std::array<QCheckBox *, kFittedParameters.size()> boxes_{};  // children of the group
};
