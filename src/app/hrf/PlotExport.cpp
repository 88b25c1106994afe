#include "app/hrf/PlotExport.h"

#include "app/hrf/DocumentPlot.h"
#include "plot/HrfPlot.h"

#include <utility>

namespace PlotExport {

Drawing drawingOf(const HrfDocument &document, const PlotExtras &extras) {
    Drawing plot = [&document](Surface &surface, const ViewRect &bounds, double pixelsPerPoint) {
        DocumentPlot::draw(surface, document, bounds, pixelsPerPoint);
    };
    if (!extras.axisTitles && !extras.legend) return plot;
    return framed(std::move(plot), extras, HrfPlot::axisTitles(), HrfPlot::legendOf(DocumentPlot::sceneOf(document)));
}

QImage image(const HrfDocument &document, QSize size, double scale, const PlotExtras &extras) {
    return image(drawingOf(document, extras), size, scale);
}

bool write(const HrfDocument &document, const QString &path, Format format, QSize size, double scale, QString *error,
           const PlotExtras &extras) {
    return write(drawingOf(document, extras), path, format, size, scale, error);
}

} // namespace PlotExport
