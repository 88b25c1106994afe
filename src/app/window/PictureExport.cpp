/*
 * Renders a drawing callback to pixels or to a vector page through a painter surface. write picks
 * the encoder and hands it an output device, image makes the bitmap that PNG encodes, and framed
 * wraps a drawing so that titles and legend are drawn first and the rest goes inside them.
 * Coordinates are in points throughout; scale changes how many pixels a bitmap spends on a point.
 */
#include "app/window/PictureExport.h"

#include "io/OutputFile.h"
#include "plot/PainterSurface.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <utility>

namespace PlotExport {

namespace {

// PDF and SVG pages are laid out in points: one unit of the plot is one point.
constexpr int kPointsPerInch = 72;

void paint(const Drawing &drawing, QPainter &painter, QSize size, double scale = 1.0) {
    const float width = static_cast<float>(size.width()), height = static_cast<float>(size.height());
    PainterSurface surface(painter, width, height);
    drawing(surface, {0.0f, 0.0f, width, height}, scale);
}

} // namespace

std::optional<Format> formatForPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return Format::Png;
    if (suffix == QLatin1String("svg")) return Format::Svg;
    if (suffix == QLatin1String("pdf")) return Format::Pdf;
    return std::nullopt;
}

Drawing framed(Drawing drawing, const PlotExtras &extras, PlotFrame::Titles titles, std::vector<LegendEntry> legend,
               float rightRoom) {
    // Everything is captured by value, so the returned drawing can outlive the arguments it was
    // made from.
    return [drawing = std::move(drawing), extras, titles = std::move(titles), legend = std::move(legend),
            rightRoom](Surface &surface, const ViewRect &bounds, double pixelsPerPoint) {
        const ViewRect plot = PlotFrame::draw(surface, bounds, extras, titles, legend, rightRoom);
        // The offset moves the inner drawing into place while it still sees the origin of bounds:
        // with bounds at (0, 0) and a plot at (40, 20), it draws from (0, 0) and lands at (40,
        // 20).
        OffsetSurface inside(surface, {plot.x - bounds.x, plot.y - bounds.y});
        drawing(inside, {bounds.x, bounds.y, plot.width, plot.height}, pixelsPerPoint);
    };
}

QImage image(const Drawing &drawing, QSize size, double scale) {
    // Size 400 x 300 at scale 2 gives 800 x 600 pixels; the ratio set next, before the painter
    // begins, keeps painter coordinates at 400 x 300.
    QImage picture(size * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(drawing, painter, size, scale);
    painter.end();
    return picture;
}

bool write(const Drawing &drawing, const QString &path, Format format, QSize size, double scale, QString *error) {
    const QString problem = writeOutput(path, [&](QIODevice &device) {
        switch (format) {
        case Format::Png: {
            // Encoded in memory, then written: libpng reports a failed write
            // on the standard error by itself, besides the write's own words.
            QByteArray png;
            QBuffer buffer(&png);
            if (!buffer.open(QIODevice::WriteOnly) || !image(drawing, size, scale).save(&buffer, "PNG")) return false;
            // A short write counts as a failure, like an encoding error.
            return device.write(png) == png.size();
        }
        case Format::Svg: {
            QSvgGenerator generator;
            generator.setOutputDevice(&device);
            generator.setSize(size);
            // With the view box equal to the size, one user unit is one point.
            generator.setViewBox(QRect(QPoint(0, 0), size));
            generator.setResolution(kPointsPerInch);
            generator.setTitle(QStringLiteral("hrfplot"));
            QPainter painter;
            if (!painter.begin(&generator)) return false;
            // The scale stays 1 here and for PDF, as a vector page has no pixels to multiply.
            paint(drawing, painter, size);
            // Ending the painter completes the document, so its result decides success.
            return painter.end();
        }
        case Format::Pdf: {
            QPdfWriter writer(&device);
            writer.setResolution(kPointsPerInch);
            // The page is the plot itself, without margins: 600 x 400 gives a page of 600 by 400
            // points, and Portrait leaves a wide page unturned.
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0)));
            writer.setCreator(QStringLiteral("hrfplot"));
            QPainter painter;
            if (!painter.begin(&writer)) return false;
            paint(drawing, painter, size);
            return painter.end();
        }
        }
        return false;
    });
    if (problem.isEmpty()) return true;
    // "cannot write PATH: why", as every other write says it.
    if (error) *error = problem;
    return false;
}

} // namespace PlotExport
