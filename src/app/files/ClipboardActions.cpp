#include "app/files/ClipboardActions.h"

#include "app/files/ExportActions.h"
#include "app/window/FocusedView.h"
#include "app/window/ParameterHistory.h"
#include "document/HrfDocument.h"
#include "app/window/StatusText.h"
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
#include <QStatusBar>

#include <memory>
#include <optional>

ClipboardActions::ClipboardActions(QMainWindow &window, const HrfDocument &document, const QWidget &plot,
                                   ParameterHistory &history, const ExportActions &exports, const FocusedViews &views)
    : QObject(&window), window_(window), document_(document), plot_(plot), history_(history), exports_(exports),
      views_(views) {}

void ClipboardActions::addTo(QMenu &menu) {
    // A text field keeps Ctrl+C for its own text; elsewhere it copies the plot.
    QAction *const copy = menu.addAction(tr("&Copy"), this, &ClipboardActions::copyPlot);
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    QAction *const parameters = menu.addAction(tr("Copy &Parameters"), this, &ClipboardActions::copyParameters);
    parameters->setObjectName(QStringLiteral("copyParametersAction"));
    QAction *const paste = menu.addAction(tr("P&aste Parameters"), this, &ClipboardActions::pasteSpmParameters);
    paste->setObjectName(QStringLiteral("pasteParametersAction"));
    paste->setShortcut(QKeySequence(tr("Ctrl+Shift+V")));
}

QString ClipboardActions::commandLine() const {
    QStringList words{QStringLiteral("hrfplot")};
    const HRF &model = document_.model();
    for (const ParameterInfo &row : kParameters)
        words << QStringLiteral("--%1=%2").arg(tableText(row.key), FloatField::formatFloat(model.get(row.id)));
    return words.join(QLatin1Char(' '));
}

void ClipboardActions::copyParameters() {
    QGuiApplication::clipboard()->setText(commandLine());
    window_.statusBar()->showMessage(tr("Copied the command line for these parameters"), kMessageTimeout);
}

void ClipboardActions::copyPlot() {
    FocusedView &view = views_.focused();
    if (view.copy()) return;
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    exports_.sampleExport(SampleFormat::Tsv).writeTo(table);
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(table.data()));
    std::optional<FocusedView::Picture> picture = view.picture({}, plot_.size());
    if (!picture) picture = views_.main().picture({}, plot_.size());
    if (picture) data->setImageData(PlotExport::image(picture->drawing, picture->size, plot_.devicePixelRatioF()));
    QGuiApplication::clipboard()->setMimeData(data.release());
    window_.statusBar()->showMessage(tr("Copied the samples and the plot"), kMessageTimeout);
}

void ClipboardActions::pasteSpmParameters() {
    const PackageReading read =
        readPackageText(QGuiApplication::clipboard()->text().toStdString(), document_.model());
    if (!read.model) {
        QMessageBox::warning(&window_, tr("Paste Parameters"),
                             tr("The clipboard does not hold parameters hrfplot can read.\n\n%1")
                                 .arg(QString::fromStdString(read.error)));
        return;
    }
    history_.apply(*read.model, tr("Paste Parameters"));
    // The text's repetition time, when it differs, is not applied: say so.
    if (!read.notice.empty())
        window_.statusBar()->showMessage(tr("Pasted the parameters; %1").arg(QString::fromStdString(read.notice)),
                                         kMessageTimeout);
}
