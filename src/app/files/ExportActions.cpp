/*
 * Turns the current model into a table of samples and the focused view into a picture, and writes
 * either to a file. Each export has two halves: an interactive one, which asks for a path, a
 * format and one option, and a plain one, which does the work, reports failure in a message box
 * and returns whether the file was written. The dialog answers with positions in lists, so the
 * arrays beside those lists must keep the same order. Copy uses sampleExport too, so the
 * clipboard's table has the same columns as a file.
 */
#include "app/files/ExportActions.h"

#include "app/window/FocusedView.h"

#include "app/window/AppSettings.h"
#include "app/window/StatusText.h"
#include "app/window/WindowFeature.h"
#include "app/window/SaveDialog.h"
#include "document/HrfDocument.h"
#include "model/HrfDerivatives.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <array>
#include <optional>

// The window is the QObject parent and deletes this object; the document, plot and views are only
// borrowed and must outlive it.
ExportActions::ExportActions(FeatureHost &host, const HrfDocument &document, const QWidget &plot,
                             const FocusedViews &views)
    : QObject(&host.window()), host_(host), window_(host.window()), document_(document), plot_(plot), views_(views) {}

void ExportActions::install(FeatureHost &host) {
    auto *samples = new QAction(tr("&Export Samples…"), this);
    samples->setObjectName(QStringLiteral("exportSamplesAction"));
    samples->setShortcut(QKeySequence(tr("Ctrl+E")));
    connect(samples, &QAction::triggered, this, &ExportActions::exportSamplesInteractively);
    host.addAction(MenuPlace::FileExport, *samples);
    auto *plot = new QAction(tr("Export &Plot…"), this);
    plot->setObjectName(QStringLiteral("exportPlotAction"));
    plot->setShortcut(QKeySequence(tr("Ctrl+Shift+E")));
    connect(plot, &QAction::triggered, this, &ExportActions::exportPlotInteractively);
    host.addAction(MenuPlace::FileExport, *plot);
}

SampleExport ExportActions::sampleExport(SampleFormat format) const {
    SampleExport exporter(document_.model(), format);
    // The derivatives shown in the plot become columns, sampled like the
    // exported HRF (every 0.05 s for FSL's basis).
    if (document_.option(ViewOption::TimeDerivative) || document_.option(ViewOption::DispersionDerivative)) {
        // One call gives both curves, hence the outer test: with neither shown, no derivative is
        // computed. The exporter's own sampling model is used rather than the document's, because
        // the format may sample at another step and a column must match the exported rows.
        SampledDerivatives derivatives = sampledDerivatives(exporter.samplingModel());
        if (document_.option(ViewOption::TimeDerivative))
            exporter.addColumn({std::string(kTimeDerivativeColumn), std::move(derivatives.time)});
        if (document_.option(ViewOption::DispersionDerivative))
            exporter.addColumn({std::string(kDispersionDerivativeColumn), std::move(derivatives.dispersion)});
    }
    return exporter;
}

void ExportActions::exportSamplesInteractively() {
    // Parallel to choices below: answer.choice is an index into both, so a format added to one
    // needs an entry at the same place in the other.
    constexpr std::array formats{SampleFormat::Csv, SampleFormat::Tsv, SampleFormat::Afni, SampleFormat::Fsl};
    const QList<SaveDialog::Choice> choices{
        {tr("CSV (*.csv)"), QStringLiteral("csv")},
        {tr("TSV (*.tsv)"), QStringLiteral("tsv")},
        {tr("AFNI 1D (*.1D)"), QStringLiteral("1D")},
        {tr("FSL custom basis (0.05 s) (*.txt)"), QStringLiteral("txt")},
    };
    // In the order of the items below; the first, the model's own samples, is
    // offered every time, so that a scaled file is never written unasked.
    constexpr std::array scalings{SampleNormalisation::None, SampleNormalisation::Sum, SampleNormalisation::Peak};
    const QList<SaveDialog::Option> options{
        {QStringLiteral("normalisationChoice"), tr("&Scale values:"),
         {tr("None: the model's samples as they are"), tr("To a sum of 1 (as SPM, FSL and nilearn)"),
          tr("To a peak of 1 (as AFNI)")}},
    };
    const SaveDialog::Answer answer = SaveDialog::ask(
        &window_, tr("Export Samples"), AppSettings::lastFolder() + QStringLiteral("/hrf.csv"), choices, options);
    // An empty path means that the dialog was cancelled.
    if (answer.path.isEmpty()) return;
    // The extension decides; a name without a known one is written in the
    // chosen filter's format, under the name the dialog asked about.
    const std::optional<SampleFormat> format = sampleFormatForPath(answer.path);
    // For example, a name with no known extension under the third filter gives formats.at(2),
    // Afni; the third scaling item gives scalings.at(2), Peak.
    exportSamplesTo(answer.path, format ? *format : formats.at(static_cast<std::size_t>(answer.choice)),
                    scalings.at(static_cast<std::size_t>(answer.options.value(0))));
}

// Scales, checks and then writes, stopping with a message at the first step that fails. The folder
// is remembered before that, so the next dialog starts there even when the export was refused.
bool ExportActions::exportSamplesTo(const QString &path, SampleFormat format, SampleNormalisation normalisation) {
    AppSettings::rememberFolder(path);
    SampleExport exporter = sampleExport(format);
    // The returned text is the reason for a refusal; no value means the scaling was made. It comes
    // before the check for finite values, so that the check sees the exporter in the state in
    // which it is written.
    if (const std::optional<std::string> refused = exporter.setNormalisation(normalisation)) {
        QMessageBox::warning(&window_, tr("Export Samples"),
                             tr("Could not export the samples to %1: %2.")
                                 .arg(QDir::toNativeSeparators(path), QString::fromStdString(*refused)));
        return false;
    }
    // An analysis would read "nan" without complaint.
    if (const std::optional<std::string> bad = exporter.firstNonFiniteValue()) {
        QMessageBox::warning(&window_, tr("Export Samples"),
                             tr("Could not export the samples to %1: %2, where the model is not a finite number.")
                                 .arg(QDir::toNativeSeparators(path), QString::fromStdString(*bad)));
        return false;
    }
    // An empty string means success; anything else is the text to show.
    const QString problem = exporter.writeFile(path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(&window_, tr("Export Samples"), tr("Could not export the samples.\n\n%1").arg(problem));
        return false;
    }
    // A cut-off table is said to be one: with 100 samples kept of 250 requested, the message
    // speaks of the first 100 of 250 samples. Otherwise %n lets the translation choose singular or
    // plural.
    const QString written = exporter.isTruncated()
                                ? tr("the first %1 of %2 samples")
                                      .arg(countText(static_cast<qlonglong>(exporter.samples().size())),
                                           countText(exporter.requestedCount()))
                                : tr("%n sample(s)", nullptr, static_cast<int>(exporter.samples().size()));
    host_.showMessage(tr("Exported %1 to %2").arg(written, QDir::toNativeSeparators(path)));
    return true;
}

void ExportActions::exportPlotInteractively() {
    // A filter stands for a format and a scale together, because two of the filters are PNG and
    // differ in scale alone.
    struct Kind {
        PlotExport::Format format;
        double scale;
    };
    // Parallel to choices below, in the same order; answer.choice indexes both.
    constexpr std::array kinds{Kind{PlotExport::Format::Png, 1.0}, Kind{PlotExport::Format::Png, 2.0},
                               Kind{PlotExport::Format::Svg, 1.0}, Kind{PlotExport::Format::Pdf, 1.0}};
    const QList<SaveDialog::Choice> choices{
        {tr("PNG image (*.png)"), QStringLiteral("png")},
        {tr("PNG image at twice the size (*.png)"), QStringLiteral("png")},
        {tr("SVG drawing (*.svg)"), QStringLiteral("svg")},
        {tr("PDF document (*.pdf)"), QStringLiteral("pdf")},
    };
    // In the order of the items: the first, the plot as the window draws it,
    // is offered every time.
    constexpr std::array extras{PlotExtras{false, false}, PlotExtras{true, false}, PlotExtras{false, true},
                                PlotExtras{true, true}};
    const QList<SaveDialog::Option> options{
        {QStringLiteral("plotExtrasChoice"), tr("Add to the &plot:"),
         {tr("Nothing: the plot as the window shows it"), tr("Axis titles"), tr("A legend"),
          tr("Axis titles and a legend")}},
    };
    const SaveDialog::Answer answer = SaveDialog::ask(
        &window_, tr("Export Plot"), AppSettings::lastFolder() + QStringLiteral("/hrf.png"), choices, options);
    if (answer.path.isEmpty()) return;
    // The extension decides; a name without a known one is drawn in the
    // chosen filter's format.
    const Kind chosen = kinds.at(static_cast<std::size_t>(answer.choice));
    const std::optional<PlotExport::Format> format = PlotExport::formatForPath(answer.path);
    const PlotExport::Format written = format ? *format : chosen.format;
    // The filter's scale counts only when a PNG is written. With the second filter (PNG, 2.0), a
    // name that formatForPath reads as SVG is drawn as SVG at 1.0, while a name it does not know
    // becomes a PNG at 2.0.
    exportPlotTo(answer.path, written, written == PlotExport::Format::Png ? chosen.scale : 1.0,
                 extras.at(static_cast<std::size_t>(answer.options.value(0))));
}

// Also remembers the folder before writing, as exportSamplesTo does. The extras are passed on to
// the view, which decides how to draw them; this method handles only the choice of view and the
// file.
bool ExportActions::exportPlotTo(const QString &path, PlotExport::Format format, double scale,
                                 const PlotExtras &extras) {
    AppSettings::rememberFolder(path);
    QString error;
    // The view that holds the focus, framed as it frames itself; the HRF
    // plot when that view has nothing to show.
    std::optional<FocusedView::Picture> picture = views_.focused().picture(extras, plot_.size());
    if (!picture) picture = views_.main().picture(extras, plot_.size());
    // The order of the tests matters: the picture is dereferenced only once it is known to exist.
    // The write fills error when it fails.
    if (!picture || !PlotExport::write(picture->drawing, path, format, picture->size, scale, &error)) {
        QMessageBox::warning(&window_, tr("Export Plot"), sentenceText(error));
        return false;
    }
    host_.showMessage(tr("Saved the plot as %1").arg(QDir::toNativeSeparators(path)));
    return true;
}
