/*
 * Fits the model to a pinned file's curve and carries the result to the plot, the parameters and a
 * file. fit does the work and stores the outcome with the pin; fitPin shows it in a dialog whose
 * signals lead back here, to fit again, to apply the parameters or to export the curve. Pins are
 * addressed by index, and the methods that need a curve look it up afresh instead of keeping a
 * pointer between calls.
 */
#include "app/fit/FitActions.h"

#include "app/window/AppSettings.h"
#include "app/fit/FitDialog.h"
#include "app/window/SaveDialog.h"
#include "app/window/WindowFeature.h"
#include "app/window/ParameterHistory.h"
#include "document/HrfDocument.h"
#include "fit/ShapeProblem.h"
#include "io/FittedCurveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Override cursors stack, so each one set must be restored once; the destructor does it even
    // if the fit throws.
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Null for an index past the end and for a pin without a file's curve. The pointer leads into the
// document's own pins, so use it before they change.
const FileCurve *fileCurveOf(const HrfDocument &document, std::size_t index) {
    const std::vector<Pin> &pins = document.pins();
    return index < pins.size() && pins[index].file ? &*pins[index].file : nullptr;
}

} // namespace

FitActions::FitActions(FeatureHost &host, HrfDocument &document, ParameterHistory &history)
    : QObject(&host.window()), host_(host), window_(host.window()), document_(document), history_(history) {}

FitResult FitActions::fit(std::size_t index, const FitOptions &options) {
    const FileCurve *curve = fileCurveOf(document_, index);
    if (!curve) {
        FitResult none;
        none.error = tr("There is no curve from a file to fit.").toStdString();
        return none;
    }
    FitResult result;
    {
        // The inner block limits the wait cursor to the fitting itself; it is gone before the
        // document is updated.
        const WaitCursor busy;
        result = fitCurve(curve->times, curve->values, options);
    }
    // Drawn in the fit's own double precision, not its single-precision rounding.
    std::optional<ScaledHrf> drawn;
    // After a failed fit drawn stays empty, and passing that on removes the curve an earlier fit
    // left on the pin.
    if (result.succeeded()) drawn = ScaledHrf{result.values, result.scale};
    document_.setPinFit(index, std::move(drawn));
    return result;
}

FitDialog *FitActions::fitPin(std::size_t index) {
    const std::vector<Pin> &pins = document_.pins();
    if (!fileCurveOf(document_, index)) return nullptr;
    const QString name = QString::fromStdString(pins[index].label);
    const FitResult result = fit(index, {});
    auto *dialog = new FitDialog(result, name, document_.model(), &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FitDialog::applyRequested, this, &FitActions::applyFit);
    // The dialog is window-modal: the pins stay as they are while it is open.
    connect(dialog, &FitDialog::refitRequested, dialog,
            [this, dialog, index](const FitOptions &options) { dialog->showResult(fit(index, options), options); });
    // The dialog is the context object, so this connection ends when the dialog is deleted.
    connect(dialog, &FitDialog::exportRequested, dialog,
            [this, dialog, index] { exportFittedCurveInteractively(index, dialog); });
    // open() returns at once, so the caller gets the dialog while it is still showing.
    dialog->open();
    return dialog;
}

void FitActions::exportFittedCurveInteractively(std::size_t index, QWidget *parent) {
    const FileCurve *curve = fileCurveOf(document_, index);
    if (!curve) return;
    // Cuts the label at its last dot: "bold.csv (left)" gives "bold", and the suggested name is
    // "bold fit.csv".
    const QString base = QFileInfo(QString::fromStdString(document_.pins()[index].label)).completeBaseName();
    const SaveDialog::Answer answer =
        SaveDialog::ask(parent, tr("Export Fitted Curve"), AppSettings::lastFolder() + QStringLiteral("/%1 fit.csv").arg(base),
                        {{tr("CSV (*.csv)"), QStringLiteral("csv")}});
    if (!answer.path.isEmpty()) exportFittedCurveTo(index, answer.path, parent);
}

bool FitActions::exportFittedCurveTo(std::size_t index, const QString &path, QWidget *parent) {
    QWidget *const owner = parent ? parent : &window_;
    const FileCurve *curve = fileCurveOf(document_, index);
    // The pin loses its fit when a refit fails, so a curve that could be exported before may be
    // refused now.
    if (!curve || !curve->fit) {
        QMessageBox::warning(owner, tr("Export Fitted Curve"), tr("This curve has no fit that matches it to export."));
        return false;
    }
    AppSettings::rememberFolder(path);
    // The fit is evaluated at the file's double-precision times. An empty string means the write
    // succeeded.
    const QString problem = writeFittedCurve(path, curve->times, curve->fit->at(curve->times));
    if (!problem.isEmpty()) {
        QMessageBox::warning(owner, tr("Export Fitted Curve"), tr("Could not export the fitted curve.\n\n%1").arg(problem));
        return false;
    }
    host_.showMessage(
        tr("Exported the fitted curve to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void FitActions::applyFit(const HRF &fitted) {
    // The fit shapes the curve; how often it is sampled and for how long stay
    // as the user set them.
    HRF values = document_.model();
    // Only the fitted parameters are copied over the current model; passing the fitted HRF on
    // whole would also replace its repetition time and kernel length.
    for (const FittedParameter &parameter : kFittedParameters) values.set(parameter.id, fitted.get(parameter.id));
    history_.apply(values, tr("Apply Fit"));
}
