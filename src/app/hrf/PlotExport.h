#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "plot/PlotFrame.h"
#include "plot/Surface.h"

#include <functional>
#include <optional>
#include <vector>

class HrfDocument;

// Saving the plot of a document as a picture: the same redraw as the
// window's, drawn through the painter surface onto an image, an SVG or a PDF
// page. Only the picture is made; no widget is needed or touched.
namespace PlotExport {

enum class Format { Png, Svg, Pdf };

// The format a file name's extension names (case-insensitive), if any.
std::optional<Format> formatForPath(const QString &path);

// The plot at size points, with scale device pixels per point (1 for the
// window's own picture, 2 for a sharper one), with the titles and legend
// extras asks for around it (none: the window's own picture).
QImage image(const HrfDocument &document, QSize size, double scale = 1.0, const PlotExtras &extras = {});

// Writes the plot to path in the given format, all or nothing: a failed write
// leaves no partial file and an existing file unchanged. A path of "-" is
// the standard output (OutputFile.h). On failure returns
// false and sets *error to a sentence with the system's reason.
bool write(const HrfDocument &document, const QString &path, Format format, QSize size, double scale, QString *error,
           const PlotExtras &extras = {});

// Any picture drawn through a surface into bounds at a number of device
// pixels per point (the Design view's, say): the same image and files.
using Drawing = std::function<void(Surface &surface, const ViewRect &bounds, double pixelsPerPoint)>;
QImage image(const Drawing &drawing, QSize size, double scale = 1.0);
bool write(const Drawing &drawing, const QString &path, Format format, QSize size, double scale, QString *error);

// The drawing with the titles and legend extras asks for drawn around it
// (PlotFrame), and rightRoom points kept free on its right, the drawing in
// the rectangle they leave.
Drawing framed(Drawing drawing, const PlotExtras &extras, PlotFrame::Titles titles,
               std::vector<LegendEntry> legend = {}, float rightRoom = 0.0f);

} // namespace PlotExport
