#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class HRFView;

// Saving the plot as a picture: the same redraw as the window's, drawn
// through the painter surface onto an image, an SVG or a PDF page. Only the
// picture is made; the view's read-out geometry and tracking stay as they were.
namespace PlotExport {

enum class Format { Png, Svg, Pdf };

// The format a file name's extension names (case-insensitive), if any.
std::optional<Format> formatForPath(const QString &path);

// The plot at size points, with scale device pixels per point (1 for the
// window's own picture, 2 for a sharper one).
QImage image(HRFView &view, QSize size, double scale = 1.0);

// Writes the plot to path in the given format, all or nothing: a failed write
// leaves no partial file and an existing file unchanged. A path of "-" is
// the standard output (OutputFile.h). On failure returns
// false and sets *error to a sentence with the system's reason.
bool write(HRFView &view, const QString &path, Format format, QSize size, double scale, QString *error);

} // namespace PlotExport
