#pragma once

#include "fit/CurveFit.h"

#include <QDialog>

#include <vector>

class FitHolds;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// What a fit of the model to a curve found, in this window's terms: the six
// parameters that shape the curve, each labelled and written as its field
// writes it, with its standard error beside it (written the same way, or
// "held"), the scale, the RMS residual as a percentage of the curve's peak,
// the residual degrees of freedom and SPM's parameter vector.
//
// A fit that matches offers Apply, which emits applyRequested with the fitted
// model and closes the dialog, and Export Fitted Curve…; Close closes it and
// changes nothing. A fit that failed says why, shows the closest numbers
// greyed under a heading saying they do not describe the curve, or that the
// curve does not determine them (or none, when the curve was refused before
// any fitting), and has no Apply button.
//
// Below the numbers, the holds (FitHolds): Refit emits refitRequested with the
// parameters checked; whoever fits shows the new result with showResult, in
// the same dialog.
class FitDialog : public QDialog {
    Q_OBJECT
public:
    // curveName names the curve in the title and the summary; heldAt holds the
    // values a held parameter keeps (the window's parameters).
    FitDialog(const FitResult &result, const QString &curveName, const HRF &heldAt, QWidget *parent = nullptr);

    // Shows another fit of the same curve, made with options.
    void showResult(const FitResult &result, const FitOptions &options = {});
    const FitResult &result() const { return result_; }

    // The text of a row by its name: a parameter's key ("response-delay"),
    // its error (the key and "-error"), "scale", "rmse", "degrees-of-freedom"
    // or "spm"; empty for a row the dialog does not have.
    QString valueText(const QString &row) const;
    // The first line: the match, or why there is none.
    QString summaryText() const;
    // Whether Apply is offered.
    bool offersApply() const { return apply_ != nullptr; }
    FitHolds &holds() const { return *holds_; }

signals:
    // The user chose Apply. fitted holds the six fitted parameters, the
    // curve's span as the kernel length and the default repetition time.
    void applyRequested(const HRF &fitted);
    // The user asked for a fit with these holds.
    void refitRequested(const FitOptions &options);
    // The user asked to write the fitted curve to a file.
    void exportRequested();

private:
    void buildNumbers();
    void showNumbers(const FitOptions &options);
    void offerApply(bool offered);

    FitResult result_;
    QString curveName_;
    QLabel *summary_ = nullptr;        // children of the dialog
    QLabel *notAMatch_ = nullptr;
    QWidget *numbers_ = nullptr;
    std::vector<QLabel *> labels_;     // the value labels, children of numbers_
    FitHolds *holds_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
    QPushButton *export_ = nullptr;    // child of the button box
    QPushButton *apply_ = nullptr;     // child of the button box, or none
};
