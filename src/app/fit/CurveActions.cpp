/*
 * Puts curves beside the model as pins, either the current HRF or samples read from a file, and
 * hands fitting to a FitActions object. The interactive overlay goes in a fixed order: room for a
 * pin, choice of file, questions about column and interval, then overlayCurveFrom, which reads,
 * compares, measures and adds. overlayCurveFrom checks for room itself as well, because it is
 * public and can be called without the dialogs. The pins live in the document; this code keeps no
 * list of its own.
 */
#include "app/fit/CurveActions.h"

#include "app/window/AppSettings.h"
#include "app/fit/FitActions.h"
#include "app/window/ParameterCommand.h"
#include "app/window/StatusText.h"
#include "app/window/WindowFeature.h"
#include "document/HrfDocument.h"
#include "model/NumberText.h"
#include "model/SampledCurveMetrics.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace {

QString tooManyPins() {
    return QObject::tr("At most %1 curves can be pinned; remove one first").arg(HrfDocument::kMaxPins);
}

// Two pins show the same curve: the same parameters to the bit, or the same
// points under the same label.
bool samePin(const Pin &a, const Pin &b) {
    // Once either pin has a model, both need one: a pinned model and a file curve count as
    // different even if they draw the same points.
    if (a.model || b.model) return a.model && b.model && !ParameterCommand::differ(*a.model, *b.model);
    // The label counts too, so "a.csv (left)" and "a.csv (right)" can both be pinned even when the
    // two columns hold equal numbers.
    return a.label == b.label && a.times == b.times && a.values == b.values;
}

} // namespace

// The window is the QObject parent of this object and of fits_, and it deletes them both; fits_
// needs no delete here.
CurveActions::CurveActions(FeatureHost &host, HrfDocument &document, ParameterHistory &history,
                           QDockWidget &shapePanel)
    : QObject(&host.window()), host_(host), window_(host.window()), document_(document), shapePanel_(shapePanel),
      fits_(new FitActions(host, document, history)) {}

void CurveActions::install(FeatureHost &host) {
    auto *overlay = new QAction(tr("Overlay &Curve…"), this);
    overlay->setObjectName(QStringLiteral("overlayCurveAction"));
    connect(overlay, &QAction::triggered, this, &CurveActions::overlayCurveInteractively);
    host.addAction(MenuPlace::FileOpen, *overlay);

    auto *pin = new QAction(tr("&Pin Current HRF"), this);
    pin->setObjectName(QStringLiteral("pinAction"));
    pin->setShortcut(QKeySequence(tr("Ctrl+K")));
    connect(pin, &QAction::triggered, this, &CurveActions::pinCurrent);
    host.addAction(MenuPlace::ViewCurves, *pin);
    auto *clearPins = new QAction(tr("C&lear Pins"), this);
    clearPins->setObjectName(QStringLiteral("clearPinsAction"));
    clearPins->setShortcut(QKeySequence(tr("Ctrl+Shift+K")));
    connect(clearPins, &QAction::triggered, this, [this] { document_.clearPins(); });
    host.addAction(MenuPlace::ViewCurves, *clearPins);
}

void CurveActions::pinCurrent() {
    const std::vector<Pin> &pins = document_.pins();
    const HRF &model = document_.model();
    // The duplicate test comes before the attempt to pin, so with a full list an HRF already there
    // is reported as pinned, not as one too many. Pins from files have no model and are skipped.
    if (std::any_of(pins.begin(), pins.end(), [&](const Pin &pin) {
            return pin.model && !ParameterCommand::differ(*pin.model, model);
        })) {
        host_.showMessage(tr("This HRF is pinned already"));
        shapePanel_.show();
        return;
    }
    // The duplicate is ruled out above, so a false return is reported as a full list.
    if (!document_.pinCurrent()) {
        host_.showMessage(tooManyPins());
        return;
    }
    shapePanel_.show();
}

bool CurveActions::refusePinWhenFull() {
    // The limit itself is refused: if kMaxPins pins exist there is no room, with one fewer there
    // is.
    if (document_.pins().size() < HrfDocument::kMaxPins) return false;
    host_.showMessage(tooManyPins());
    QMessageBox::information(&window_, tr("Overlay Curve"), tooManyPins());
    return true;
}

void CurveActions::overlayCurveInteractively() {
    // Nowhere to put it: say so before the user picks a file.
    if (refusePinWhenFull()) return;
    const QString path = QFileDialog::getOpenFileName(&window_, tr("Overlay Curve"), AppSettings::lastFolder(),
                                                      tr("Curves (*.csv *.tsv *.txt *.1D *.dat);;All files (*)"));
    // An empty path means the user cancelled; the remembered folder then stays as it was.
    if (path.isEmpty()) return;
    AppSettings::rememberFolder(path);
    if (const std::optional<CurveReadOptions> options = askCurveReadOptions(path)) overlayCurveFrom(path, *options);
}

// Inspects the file first, so a question is asked only if the file leaves it open. A refusal and a
// cancel both come back as nullopt; the caller need not tell them apart, as the refusal has
// already been shown.
std::optional<CurveReadOptions> CurveActions::askCurveReadOptions(const QString &path) {
    const Outcome<CurveFileShape> inspected = inspectCurveFile(path);
    if (!inspected.ok()) {
        QMessageBox::warning(&window_, tr("Overlay Curve"), sentenceText(inspected.error()));
        return std::nullopt;
    }
    const CurveFileShape &shape = inspected.value();
    const QString name = QFileInfo(path).fileName();
    CurveReadOptions options;
    // With a single column, or one the inspection has chosen, options.column stays empty, and
    // overlayCurveFrom then labels the pin with the file name alone.
    if (!shape.chosenColumn && shape.valueColumns.size() > 1) {
        QStringList columns;
        for (const std::string &column : shape.valueColumns) columns << QString::fromStdString(column);
        bool ok = false;
        const QString column = QInputDialog::getItem(
            &window_, tr("Overlay Curve"), tr("%1 has several columns of values. Which one is the curve?").arg(name),
            columns, 0, false, &ok);
        // Cancel is told by ok, not by the returned text: getItem can return a column name even
        // when the user cancels.
        if (!ok) return std::nullopt;
        options.column = column.toStdString();
    }
    if (shape.needsInterval) {
        options.interval = askInterval(name);
        if (!options.interval) return std::nullopt;
    }
    return options;
}

std::optional<double> CurveActions::askInterval(const QString &name) {
    // The repetition time is the likeliest spacing of a curve sampled once
    // per volume; one that is no spacing at all is not offered. The answer is
    // read as every number is, and one that is no spacing (0 included) is
    // refused with the reason and asked again.
    const float repetition = document_.model().tr();
    // A repetition time of 2 is offered as 2; zero, a negative value, NaN or infinity gives 1
    // instead. The isfinite test is needed for infinity, which would pass the comparison with
    // zero.
    QString text = QString::fromStdString(formatNumber(std::isfinite(repetition) && repetition > 0.0f ? repetition : 1.0f));
    for (;;) {
        bool ok = false;
        // The answer goes back into text, so after a refusal the user corrects the last entry
        // instead of starting from the suggestion again.
        text = QInputDialog::getText(&window_, tr("Overlay Curve"),
                                     tr("%1 holds values without times. Seconds between two values:").arg(name),
                                     QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        const Outcome<double> interval = readCurveInterval(text);
        if (interval.ok()) return interval.value();
        QMessageBox::warning(&window_, tr("Overlay Curve"), sentenceText(interval.error()));
    }
}

bool CurveActions::overlayCurveFrom(const QString &path, const CurveReadOptions &options) {
    if (refusePinWhenFull()) return false;
    AppSettings::rememberFolder(path);
    // Not const, because the times and values are moved out of it further down.
    Outcome<Curve> read = readCurve(path, options);
    if (!read.ok()) {
        QMessageBox::warning(&window_, tr("Overlay Curve"), sentenceText(read.error()));
        return false;
    }
    Curve &curve = read.value();
    Pin pin;
    const QString name = QFileInfo(path).fileName();
    pin.label = (options.column ? tr("%1 (%2)").arg(name, QString::fromStdString(*options.column)) : name).toStdString();
    // The plot draws floats; the fit and the metrics use the numbers as read.
    pin.times = SharedFloats(toSinglePrecision(curve.times));
    pin.values = toSinglePrecision(curve.values);
    const std::vector<Pin> &pins = document_.pins();
    // The comparison uses the single-precision points: under one label, two curves that differ
    // only beyond float precision count as the same.
    if (std::any_of(pins.begin(), pins.end(), [&](const Pin &other) { return samePin(other, pin); })) {
        QMessageBox::information(&window_, tr("Overlay Curve"),
                                 tr("%1 is pinned already.").arg(QString::fromStdString(pin.label)));
        return false;
    }
    // Measured before the next statement moves the times and values away; afterwards the vectors
    // can no longer be relied on.
    SampledCurveMetrics metrics = measureSampledCurve(curve.times, curve.values);
    // The pin keeps the double-precision samples for later fits and starts without a fitted curve,
    // which FitActions::fit supplies.
    pin.file = FileCurve{std::move(curve.times), std::move(curve.values), std::move(metrics), std::nullopt};
    if (!document_.addPin(std::move(pin))) return false;  // full: checked above
    shapePanel_.show();
    host_.showMessage(tr("Overlaid %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// Null when the pin has no curve from a file. The dialog deletes itself on closing, so a caller
// must not hold the pointer beyond that.
FitDialog *CurveActions::fitPin(std::size_t index) { return fits_->fitPin(index); }
