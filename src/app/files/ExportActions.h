#pragma once

#include "app/window/PictureExport.h"
#include "app/window/WindowFeature.h"
#include "io/SampleExport.h"
#include "io/SampleFormat.h"

#include <QObject>
#include <QSize>

#include <optional>

class FocusedViews;
class HrfDocument;
class QAction;
class QMainWindow;
class QMenu;
class QWidget;

// File ▸ Export Samples… and Export Plot…: the samples as a table and the
// plot as a picture, with the curves the plot shows.
class ExportActions : public QObject, public WindowFeature {
    Q_OBJECT
public:
    // plot: the widget whose size an exported plot takes; views: the view
    // Export Plot saves is the one of them that holds the focus.
    ExportActions(FeatureHost &host, const HrfDocument &document, const QWidget &plot, const FocusedViews &views);

    // Both actions, among the exports.
    void install(FeatureHost &host) override;

    // The samples of the current parameters in format, with a column for
    // each derivative the plot shows.
    SampleExport sampleExport(SampleFormat format) const;
    // Writes them scaled as the command line's --normalise scales them
    // (SampleExport::setNormalisation); a scaling that cannot be made (a sum
    // of 0) is refused with a message and nothing is written.
    bool exportSamplesTo(const QString &path, SampleFormat format,
                         SampleNormalisation normalisation = SampleNormalisation::None);
    // Saves the plot at the view's size, scale device pixels per point, with
    // the titles and legend extras asks for (or the view that holds the focus
    // instead, the Design view say, as it frames itself); a write that fails
    // is refused with a message, as the other writers are.
    bool exportPlotTo(const QString &path, PlotExport::Format format, double scale = 1.0,
                      const PlotExtras &extras = {});

private:
    void exportSamplesInteractively();
    void exportPlotInteractively();

    FeatureHost &host_;
    QMainWindow &window_;
    const HrfDocument &document_;
    const QWidget &plot_;
    const FocusedViews &views_;
};
