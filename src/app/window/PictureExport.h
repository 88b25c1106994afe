#pragma once

#include "plot/PlotFrame.h"
#include "plot/Surface.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Saving any picture drawn through a surface (the HRF plot's, the Design
// view's) as an image, an SVG or a PDF page, through the painter surface. Only
// the picture is made; no widget is needed or touched. The HRF plot's own
// picture of a document is app/hrf/PlotExport.h's.
namespace PlotExport {

enum class Format { Png, Svg, Pdf };

// The format a file name's extension names (case-insensitive), if any.
std::optional<Format> formatForPath(const QString &path);

// A picture drawn through a surface into bounds at a number of device pixels
// per point.
using Drawing = std::function<void(Surface &surface, const ViewRect &bounds, double pixelsPerPoint)>;

// The drawing at size points, with scale device pixels per point (1 for the
// window's own picture, 2 for a sharper one).
QImage image(const Drawing &drawing, QSize size, double scale = 1.0);

// Writes the drawing to path in the given format, all or nothing: a failed
// write leaves no partial file and an existing file unchanged. A path of "-"
// is the standard output (OutputFile.h). On failure returns false and sets
// *error to a sentence with the system's reason.
bool write(const Drawing &drawing, const QString &path, Format format, QSize size, double scale, QString *error);

// The drawing with the titles and legend extras asks for drawn around it
// (PlotFrame), and rightRoom points kept free on its right, the drawing in
// the rectangle they leave.
Drawing framed(Drawing drawing, const PlotExtras &extras, PlotFrame::Titles titles,
               std::vector<LegendEntry> legend = {}, float rightRoom = 0.0f);

} // namespace PlotExport
