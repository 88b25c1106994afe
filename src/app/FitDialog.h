#pragma once

#include "fit/CurveFit.h"

#include <QDialog>

class QLabel;
class QPushButton;

// What a fit of the model to a curve found, in this window's terms: the six
// parameters that shape the curve, each labelled and written as its field
// writes it, the scale, the RMS residual as a percentage of the curve's peak,
// and SPM's parameter vector.
//
// A fit that matches offers Apply, which emits applyRequested with the fitted
// model and closes the dialog; Close closes it and changes nothing. A fit
// that failed says why, shows the closest numbers greyed under a heading
// saying they do not describe the curve (or none, when the curve was refused
// before any fitting), and has no Apply button.
class FitDialog : public QDialog {
    Q_OBJECT
public:
    // curveName names the curve in the title and the summary.
    FitDialog(const FitResult &result, const QString &curveName, QWidget *parent = nullptr);

    // The text of a row by its name: a parameter's key ("response-delay"),
    // "scale", "rmse" or "spm"; empty for a row the dialog does not show.
    QString valueText(const QString &row) const;
    // The first line: the match, or why there is none.
    QString summaryText() const;
    // Whether Apply is offered.
    bool offersApply() const { return apply_ != nullptr; }

signals:
    // The user chose Apply. fitted holds the six fitted parameters, the
    // curve's span as the kernel length and the default repetition time.
    void applyRequested(const HRF &fitted);

private:
    FitResult result_;
    QLabel *summary_ = nullptr;      // child of the dialog
    QPushButton *apply_ = nullptr;  // child of the button box, or none
};
