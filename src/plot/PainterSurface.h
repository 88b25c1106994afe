#pragma once

#include "plot/Surface.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPointF>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// Draws on a QPainter whose device has y downwards, flipping the view's y-up
// space. Coordinates that are not finite draw nothing. Work that cannot change
// a pixel is skipped: a fill or a line that repeats the previous one where it
// lands, and segments that continue one polyline are joined and thinned to a
// quarter point before they are stroked (on a raster device that scales up,
// as separate segments, dashes cut here). Horizontal and vertical lines are
// drawn crisp, on whole pixels. A label whose box would overlap that of a
// label drawn before in its series, or come closer to it sideways than a
// space, is left out. On a raster device at one pixel to a point the same
// pixels cost less: crisp lines are filled, the painter is clipped to its
// device while the surface draws, and labels are measured and shaped once.
class PainterSurface : public Surface {
public:
    PainterSurface(QPainter &painter, float viewWidth, float viewHeight);
    ~PainterSurface() override;

    PainterSurface(const PainterSurface &) = delete;
    PainterSurface &operator=(const PainterSurface &) = delete;

    void setColor(const Color &color) override;
    void fillRect(const ViewRect &rect) override;
    void strokeRect(const ViewRect &rect) override;
    void strokeLine(ViewPoint from, ViewPoint to) override;
    void strokeSeries(const PointSeries &series) override;
    void strokeEllipse(const ViewRect &rect) override;
    void setLineStyle(LineStyle style) override;
    TextSize measureText(const std::string &text) override;
    void drawText(const std::string &text, ViewPoint lowerLeft) override;
    void startLabelSeries() override;
    double resolution() const override;

    static QColor toQColor(const Color &color);
    // The one-point pen of a colour and line style, as lines are stroked here;
    // for anything drawn beside the plot that stands for a curve.
    static QPen linePen(const QColor &color, LineStyle style);

private:
    QPointF toDevice(ViewPoint point) const;
    QPen pen() const;
    bool isNearView(QPointF point) const;
    bool holdsInPolyline(const PointSeries::Bounds &bounds) const;
    void flush();
    void flushPolyline();
    void flushLines();
    void fillCrispLines();
    void strokeSegment(QPointF from, QPointF to);

    QPainter &painter_;
    float width_;
    float height_;
    QColor color_;
    LineStyle lineStyle_ = LineStyle::Solid;
    QFont font_;
    QFontMetricsF metrics_;
    double spaceWidth_;
    // The text measured last and its width: the label drawn next, as a rule.
    std::string lastMeasuredText_;
    double lastMeasuredWidth_ = 0.0;

    // Whether polylines are stroked as separate segments (see the constructor).
    bool wideRasterPen_ = false;
    // Whether crisp lines are drawn as the fills of their pixels (see the constructor).
    bool crispAsFills_ = false;
    // Whether the painter is clipped to its device while the surface draws.
    bool clipsToDevice_ = false;
    std::vector<QLineF> polylineSegments_;

    // The polyline being gathered: points kept so far and the latest point.
    QPolygonF polyline_;
    QPointF polylineTail_;
    ViewPoint polylineTailInView_;
    bool hasPolyline_ = false;

    // Lone segments waiting to be drawn in the current colour.
    std::vector<QLineF> crispLines_;
    std::vector<QLineF> smoothLines_;

    // What the last fill and the last lone segment covered, in quarter points.
    std::uint64_t lastFillKey_ = 0;
    bool hasLastFill_ = false;
    std::uint64_t lastSegmentKey_ = 0;
    bool hasLastSegment_ = false;

    // The boxes, in device pixels, of the labels drawn in the current series.
    std::vector<QRectF> seriesLabels_;
};
