/*
 * Exchanges the document's parameters, samples and plot with the system clipboard through three
 * Edit actions. Copying reads the document directly and through the export code; pasting goes the
 * other way and reaches the model through the history, so that it can be undone. The view that
 * holds the focus may take over Copy, and the samples with a picture are what is copied otherwise.
 */
#include "app/files/ClipboardActions.h"

#include "app/files/ExportActions.h"
#include "app/window/FocusedView.h"
#include "app/window/ParameterHistory.h"
#include "document/HrfDocument.h"
#include "app/window/WindowFeature.h"
#include "app/window/TableText.h"
#include "conventions/PackageText.h"
#include "model/Parameter.h"
#include "widgets/FloatField.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include <memory>
#include <optional>

ClipboardActions::ClipboardActions(FeatureHost &host, const HrfDocument &document, const QWidget &plot,
                                   ParameterHistory &history, const ExportActions &exports, const FocusedViews &views)
    : QObject(&host.window()), host_(host), window_(host.window()), document_(document), plot_(plot), history_(history), exports_(exports),
      views_(views) {}

void ClipboardActions::install(FeatureHost &host) {
    const auto add = [&](const QString &text, const char *name, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        host.addAction(MenuPlace::EditClipboard, *action);
    };
    // A text field keeps Ctrl+C for its own text; elsewhere it copies the plot.
    add(tr("&Copy"), "copyAction", QKeySequence::Copy, &ClipboardActions::copyPlot);
    add(tr("Copy &Parameters"), "copyParametersAction", QKeySequence(), &ClipboardActions::copyParameters);
    add(tr("P&aste Parameters"), "pasteParametersAction", QKeySequence(tr("Ctrl+Shift+V")),
        &ClipboardActions::pasteSpmParameters);
}

// Writes an option for each row of kParameters, whether or not its value is the default, so the
// line does not depend on what the defaults are.
QString ClipboardActions::commandLine() const {
    QStringList words{QStringLiteral("hrfplot")};
    const HRF &model = document_.model();
    for (const ParameterInfo &row : kParameters)
        words << QStringLiteral("--%1=%2").arg(tableText(row.key), FloatField::formatFloat(model.get(row.id)));
    return words.join(QLatin1Char(' '));
}

void ClipboardActions::copyParameters() {
    QGuiApplication::clipboard()->setText(commandLine());
    host_.showMessage(tr("Copied the command line for these parameters"));
}

void ClipboardActions::copyPlot() {
    FocusedView &view = views_.focused();
    // True means the view has copied content of its own; going on would replace it on the
    // clipboard.
    if (view.copy()) return;
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    exports_.sampleExport(SampleFormat::Tsv).writeTo(table);
    // Text and image share one QMimeData, so the program pasted into takes the form it can use;
    // two separate clipboard calls would leave only the later one.
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(table.data()));
    std::optional<FocusedView::Picture> picture = view.picture({}, plot_.size());
    // The focused view may have no picture to give; the main view is asked next.
    if (!picture) picture = views_.main().picture({}, plot_.size());
    if (picture) data->setImageData(PlotExport::image(picture->drawing, picture->size, plot_.devicePixelRatioF()));
    // The clipboard takes ownership of the data, hence release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    host_.showMessage(tr("Copied the samples and the plot"));
}

void ClipboardActions::pasteSpmParameters() {
    const PackageReading read =
        readPackageText(QGuiApplication::clipboard()->text().toStdString(), document_.model());
    // Without a model the text could not be read; returning here leaves the parameters and the
    // history as they were.
    if (!read.model) {
        QMessageBox::warning(&window_, tr("Paste Parameters"),
                             tr("The clipboard does not hold parameters hrfplot can read.\n\n%1")
                                 .arg(QString::fromStdString(read.error)));
        return;
    }
    history_.apply(*read.model, tr("Paste Parameters"));
    // The text's repetition time, when it differs, is not applied: say so.
    if (!read.notice.empty())
        host_.showMessage(tr("Pasted the parameters; %1").arg(QString::fromStdString(read.notice)));
}
