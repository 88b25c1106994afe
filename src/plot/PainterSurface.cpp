#include "plot/PainterSurface.h"

#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Points nearer than this to the last kept point of a polyline cannot move a
// pixel in an antialiased 1-point line.
constexpr double kThinning = 0.25;
// Beyond this distance from the view, geometry is clipped or dropped before it
// reaches the rasteriser.
constexpr double kNearViewMargin = 4096.0;
constexpr double kQuarter = 4.0;
// A long series is looked at this many points at a time: a stretch whose
// points all stay within the thinning distance of the polyline's last kept
// point changes nothing but the polyline's tail, so it is passed over whole.
constexpr std::size_t kSeriesStretch = 32;

bool finite(ViewPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Callers pass values within a few thousand points of the view.
std::int64_t quarterPoints(double value) {
    const double scaled = value * kQuarter + 0.5;
    const auto truncated = static_cast<std::int64_t>(scaled);
    return truncated - (scaled < static_cast<double>(truncated));  // floor, also below zero
}

std::uint64_t pack(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0xFFFFu; };
    return part(a) | part(b) << 16 | part(c) << 32 | part(d) << 48;
}

// Cuts the segment to the rectangle; false when nothing of it lies inside.
bool clipToRect(QPointF &a, QPointF &b, const QRectF &r) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

// The dashes of a polyline: a pattern of lengths (in pen widths, the first
// on, the next off, and so on), starting at its first point and running on
// across its vertices; a dash that turns at a vertex is cut there.
void appendDashes(const QPolygonF &polyline, const QList<qreal> &pattern, qreal penWidth, std::vector<QLineF> &out) {
    qreal period = 0.0;
    for (const qreal length : pattern) period += length;
    // A pattern that cannot advance (none, or all zero) is drawn solid.
    if (!(period * penWidth > 0.0) || !std::isfinite(period * penWidth)) {
        for (qsizetype i = 1; i < polyline.size(); ++i) out.emplace_back(polyline[i - 1], polyline[i]);
        return;
    }
    qsizetype part = 0;
    qreal left = pattern[0] * penWidth;  // of the current part of the pattern
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1], b = polyline[i];
        const qreal length = std::hypot(b.x() - a.x(), b.y() - a.y());
        qreal at = 0.0;
        while (at < length) {
            const qreal step = std::min(left, length - at);
            if (part % 2 == 0 && step > 0.0) {
                const qreal from = at / length, to = (at + step) / length;
                out.emplace_back(a + (b - a) * from, a + (b - a) * to);
            }
            at += step;
            left -= step;
            if (left <= 0.0) {
                part = (part + 1) % pattern.size();
                left = pattern[part] * penWidth;
            }
        }
    }
}

// The labels of the axes, measured as the font's metrics measure them and
// shaped as drawText() shapes them, with their glyphs placed from the start
// of the baseline: the same few numbers are measured and drawn at every
// redraw, and shaping them again took a third of it.
class ShapedLabels {
public:
    double width(const std::string &text, const QFont &font, const QFontMetricsF &metrics) {
        forFont(font, dpi_);
        const auto found = widths_.find(text);
        if (found != widths_.end()) return found->second;
        const double measured = metrics.horizontalAdvance(QString::fromStdString(text));
        widths_.emplace(text, measured);
        return measured;
    }

    const QList<QGlyphRun> &runs(const QString &text, const QFont &font, QPaintDevice *device) {
        forFont(font, device ? QPoint(device->logicalDpiX(), device->logicalDpiY()) : QPoint());
        const auto found = labels_.find(text);
        if (found != labels_.end()) return found->second;
        QTextLayout layout(text, font, device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = layout.glyphRuns();
        for (QGlyphRun &run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions) position.ry() -= line.ascent();
            run.setPositions(positions);
        }
        return labels_.emplace(text, std::move(runs)).first->second;
    }

private:
    // A long time axis labels every few seconds: the maps are bounded.
    // Glyphs are shaped for a device's resolution; widths depend on the font alone.
    void forFont(const QFont &font, QPoint dpi) {
        if (font == font_ && dpi == dpi_ && labels_.size() < kMaxLabels && widths_.size() < kMaxLabels) return;
        labels_.clear();
        widths_.clear();
        font_ = font;
        dpi_ = dpi;
    }

    static constexpr std::size_t kMaxLabels = 256;
    QFont font_;
    QPoint dpi_;
    std::unordered_map<QString, QList<QGlyphRun>> labels_;
    std::unordered_map<std::string, double> widths_;
};

thread_local ShapedLabels shapedLabels;

} // namespace

PainterSurface::PainterSurface(QPainter &painter, float viewWidth, float viewHeight)
    : painter_(painter),
      width_(viewWidth),
      height_(viewHeight),
      font_(QGuiApplication::font()),
      metrics_(font_),
      spaceWidth_(metrics_.horizontalAdvance(QLatin1Char(' '))) {
    // A one-point pen covers more than one device pixel where the painter
    // scales up (200 % screens, 2x exports). Qt's raster engine strokes a
    // polyline with such a pen by outlining it, joins and all, and filling
    // the outline: milliseconds for one curve across a 4K screen. Separate
    // segments, each with its square cap, it rasterises directly, at a seventh
    // of the cost, and with no visible difference along a curve. Vector
    // devices keep the polyline.
    const QTransform device = painter_.deviceTransform();
    const double scale = std::max(std::hypot(device.m11(), device.m12()), std::hypot(device.m21(), device.m22()));
    const bool raster = painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
    wideRasterPen_ = raster && scale > 1.0;
    // Where device pixels are the view's own, shifted by whole pixels (a
    // widget in its window), a crisp line covers whole pixels that a fill
    // covers alike, at a fraction of the line stroker's cost per pixel.
    crispAsFills_ = raster && device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                    device.dy() == std::floor(device.dy());
    // Without a clip of its own, Qt's stroker clips every few pixels of an
    // antialiased line to the device, twice as long as drawing them; with one
    // it clips the line once. A clip to the whole device cuts nothing the
    // device does not. The painter gets its own clip back at the end.
    clipsToDevice_ = crispAsFills_ && painter_.device();
    if (clipsToDevice_) {
        painter_.save();
        const QRectF whole(0.0, 0.0, painter_.device()->width(), painter_.device()->height());
        painter_.setClipRect(painter_.worldTransform().inverted().mapRect(whole), Qt::IntersectClip);
    }
    painter_.setFont(font_);
    painter_.setBrush(Qt::NoBrush);
}

PainterSurface::~PainterSurface() {
    flush();
    if (clipsToDevice_) painter_.restore();
}

void PainterSurface::flush() {
    flushPolyline();
    flushLines();
}

QColor PainterSurface::toQColor(const Color &color) {
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

QPointF PainterSurface::toDevice(ViewPoint point) const {
    return {static_cast<double>(point.x), static_cast<double>(height_) - static_cast<double>(point.y)};
}

bool PainterSurface::isNearView(QPointF point) const {
    return point.x() > -kNearViewMargin && point.x() < width_ + kNearViewMargin && point.y() > -kNearViewMargin &&
           point.y() < height_ + kNearViewMargin;
}

QPen PainterSurface::pen() const { return linePen(color_, lineStyle_); }

QPen PainterSurface::linePen(const QColor &color, LineStyle style) {
    // Dash lengths are in pen widths; the long dash is for curves drawn beside dashed ones.
    constexpr qreal kLongDash = 9.0;
    constexpr qreal kLongGap = 4.0;
    QPen pen(color, 1.0);
    switch (style) {
    case LineStyle::Solid: break;
    case LineStyle::Dashed: pen.setStyle(Qt::DashLine); break;
    case LineStyle::Dotted: pen.setStyle(Qt::DotLine); break;
    case LineStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case LineStyle::LongDash: pen.setDashPattern({kLongDash, kLongGap}); break;
    }
    return pen;
}

void PainterSurface::setLineStyle(LineStyle style) {
    flush();
    lineStyle_ = style;
    hasLastSegment_ = false;
}

void PainterSurface::strokeEllipse(const ViewRect &rect) {
    flush();
    if (!finite({rect.x, rect.y}) || !finite({rect.width, rect.height})) return;
    const QPointF corner = toDevice({rect.x, rect.y + rect.height});
    if (!isNearView(corner)) return;
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setPen(QPen(color_, 1.0));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(QRectF(corner, QSizeF(rect.width, rect.height)));
}

void PainterSurface::setColor(const Color &color) {
    flush();
    color_ = toQColor(color);
    hasLastFill_ = false;
    hasLastSegment_ = false;
}

void PainterSurface::fillRect(const ViewRect &rect) {
    flush();
    if (!finite({rect.x, rect.y}) || !finite({rect.width, rect.height})) return;
    if (!(rect.width > 0.0f && rect.height > 0.0f)) return;
    // The part inside the device, which is all a fill can change.
    const double top = static_cast<double>(height_) - rect.y - rect.height;
    const double left = std::max<double>(rect.x, 0.0);
    const double right = std::min<double>(static_cast<double>(rect.x) + rect.width, width_);
    const double upper = std::max(top, 0.0);
    const double lower = std::min<double>(top + rect.height, height_);
    if (!(left < right && upper < lower)) return;
    const std::uint64_t key = pack(quarterPoints(left), quarterPoints(upper), quarterPoints(right), quarterPoints(lower));
    if (hasLastFill_ && key == lastFillKey_) return;
    lastFillKey_ = key;
    hasLastFill_ = true;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.fillRect(QRectF(QPointF(left, upper), QPointF(right, lower)), color_);
}

void PainterSurface::strokeRect(const ViewRect &rect) {
    flushPolyline();
    const ViewPoint corners[] = {{rect.x, rect.y},
                                 {rect.x + rect.width, rect.y},
                                 {rect.x + rect.width, rect.y + rect.height},
                                 {rect.x, rect.y + rect.height}};
    for (int i = 0; i < 4; ++i) {
        const ViewPoint a = corners[i], b = corners[(i + 1) % 4];
        if (finite(a) && finite(b)) strokeSegment(toDevice(a), toDevice(b));
    }
    hasLastSegment_ = false;
}

void PainterSurface::strokeLine(ViewPoint from, ViewPoint to) {
    // A segment that starts where the gathered polyline ends continues it; this
    // is the path every sample of a curve takes, so it stays cheap.
    if (hasPolyline_ && to == polylineTailInView_ && finite(from)) {
        const QPointF end = toDevice(from);
        if (isNearView(end)) {
            const QPointF &kept = polyline_.last();
            const double dx = end.x() - kept.x(), dy = end.y() - kept.y();
            if (dx * dx + dy * dy >= kThinning * kThinning) polyline_.append(end);
            polylineTail_ = end;
            polylineTailInView_ = from;
            return;
        }
    }
    flushPolyline();
    if (!finite(from) || !finite(to)) return;
    const QPointF start = toDevice(to);
    const QPointF end = toDevice(from);
    if (isNearView(start) && isNearView(end)) {
        polyline_.clear();
        polyline_.append(start);
        const double dx = end.x() - start.x(), dy = end.y() - start.y();
        if (dx * dx + dy * dy >= kThinning * kThinning) polyline_.append(end);
        polylineTail_ = end;
        polylineTailInView_ = from;
        hasPolyline_ = true;
        return;
    }
    strokeSegment(start, end);
}

// Whether every point inside the bounds would continue the gathered polyline
// without being kept: near the view, and nearer than the thinning distance to
// the last kept point. Each step of toDevice() and of the distance rounds
// monotonically, so the corners farthest from that point bound every point's
// distance as strokeLine() works it out.
bool PainterSurface::holdsInPolyline(const PointSeries::Bounds &bounds) const {
    const QPointF low = toDevice({bounds.least.x, bounds.greatest.y});
    const QPointF high = toDevice({bounds.greatest.x, bounds.least.y});
    if (!(isNearView(low) && isNearView(high))) return false;
    const QPointF &kept = polyline_.last();
    const double dx = std::max(std::fabs(low.x() - kept.x()), std::fabs(high.x() - kept.x()));
    const double dy = std::max(std::fabs(low.y() - kept.y()), std::fabs(high.y() - kept.y()));
    return dx * dx + dy * dy < kThinning * kThinning;
}

void PainterSurface::strokeSeries(const PointSeries &series) {
    const std::size_t count = series.size();
    if (count == 0) return;
    ViewPoint previous = series.point(0);
    for (std::size_t i = 1; i < count;) {
        const std::size_t end = std::min(i + kSeriesStretch, count);
        // The stretch continues the polyline when the call before it did.
        if (hasPolyline_ && previous == polylineTailInView_) {
            if (const std::optional<PointSeries::Bounds> bounds = series.bounds(i, end);
                bounds && holdsInPolyline(*bounds)) {
                previous = series.point(end - 1);
                polylineTail_ = toDevice(previous);
                polylineTailInView_ = previous;
                i = end;
                continue;
            }
        }
        for (; i < end; ++i) {
            const ViewPoint point = series.point(i);
            PainterSurface::strokeLine(point, previous);
            previous = point;
        }
    }
}

void PainterSurface::flushPolyline() {
    if (!hasPolyline_) return;
    hasPolyline_ = false;
    const QPointF &kept = polyline_.last();
    if (kept.x() != polylineTail_.x() || kept.y() != polylineTail_.y()) polyline_.append(polylineTail_);
    if (polyline_.size() == 2) {
        strokeSegment(polyline_[0], polyline_[1]);
        return;
    }
    hasLastSegment_ = false;
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setPen(pen());
    if (!wideRasterPen_) {
        painter_.drawPolyline(polyline_);
        return;
    }
    // Qt's raster engine starts a dash pattern afresh on each separate
    // segment, so a dashed line is cut into its dashes here, the pattern
    // running on across the vertices as it does along a polyline, and each
    // dash is stroked solid with the same square caps.
    const QPen stroke = pen();
    polylineSegments_.clear();
    if (stroke.style() == Qt::SolidLine) {
        polylineSegments_.reserve(static_cast<std::size_t>(polyline_.size()) - 1);
        for (qsizetype i = 1; i < polyline_.size(); ++i) polylineSegments_.emplace_back(polyline_[i - 1], polyline_[i]);
    } else {
        appendDashes(polyline_, stroke.dashPattern(), stroke.widthF(), polylineSegments_);
        painter_.setPen(linePen(color_, LineStyle::Solid));
    }
    painter_.drawLines(polylineSegments_.data(), static_cast<int>(polylineSegments_.size()));
}

// Lone segments of one colour are gathered and drawn together. Horizontal and
// vertical ones (frame, axes, ticks) are snapped to whole pixels and drawn
// without antialiasing, so they stay crisp; lines on the view's far edges are
// kept on its last pixel row or column.
void PainterSurface::strokeSegment(QPointF from, QPointF to) {
    const QRectF clip(-2.0, -2.0, width_ + 4.0, height_ + 4.0);
    if (!clipToRect(from, to, clip)) return;
    const std::uint64_t key =
        pack(quarterPoints(from.x()), quarterPoints(from.y()), quarterPoints(to.x()), quarterPoints(to.y()));
    if (hasLastSegment_ && key == lastSegmentKey_) return;
    lastSegmentKey_ = key;
    hasLastSegment_ = true;

    auto pixelCentre = [](double at, double extent) {
        double pixel = std::floor(at);
        if (pixel >= extent && at < extent + 1.0) pixel = extent - 1.0;
        if (pixel < 0.0 && at > -1.0) pixel = 0.0;
        return pixel + 0.5;
    };
    if (from.x() == to.x()) {
        const double x = pixelCentre(from.x(), width_);
        crispLines_.emplace_back(x, from.y(), x, to.y());
    } else if (from.y() == to.y()) {
        const double y = pixelCentre(from.y(), height_);
        crispLines_.emplace_back(from.x(), y, to.x(), y);
    } else {
        smoothLines_.emplace_back(from, to);
    }
}

void PainterSurface::flushLines() {
    if (crispLines_.empty() && smoothLines_.empty()) return;
    painter_.setPen(pen());
    if (!crispLines_.empty()) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // A dashed line's pixels are its dashes: only solid lines are filled.
        if (crispAsFills_ && lineStyle_ == LineStyle::Solid) fillCrispLines();
        if (!crispLines_.empty()) painter_.drawLines(crispLines_.data(), static_cast<int>(crispLines_.size()));
        crispLines_.clear();
    }
    if (!smoothLines_.empty()) {
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.drawLines(smoothLines_.data(), static_cast<int>(smoothLines_.size()));
        smoothLines_.clear();
    }
}

// A crisp line on a pixel's centre, one pixel wide with square caps, covers
// the pixels from the one its first end lies in to the one its last end lies
// in, each once: Qt's raster stroker draws exactly these for lines a pixel
// long or longer, so they are filled instead. Shorter lines, whose caps the
// stroker treats otherwise, stay lines.
void PainterSurface::fillCrispLines() {
    const auto kept = std::remove_if(crispLines_.begin(), crispLines_.end(), [this](const QLineF &line) {
        const bool vertical = line.x1() == line.x2();
        const double along1 = vertical ? line.y1() : line.x1(), along2 = vertical ? line.y2() : line.x2();
        const double across = vertical ? line.x1() : line.y1();
        if (!(std::fabs(along2 - along1) >= 1.0)) return false;
        const int first = static_cast<int>(std::floor(std::min(along1, along2)));
        const int length = static_cast<int>(std::floor(std::max(along1, along2))) - first + 1;
        const int pixel = static_cast<int>(std::floor(across));
        painter_.fillRect(vertical ? QRect(pixel, first, 1, length) : QRect(first, pixel, length, 1), color_);
        return true;
    });
    crispLines_.erase(kept, crispLines_.end());
}

double PainterSurface::resolution() const { return kThinning; }

TextSize PainterSurface::measureText(const std::string &text) {
    lastMeasuredText_ = text;
    lastMeasuredWidth_ = shapedLabels.width(text, font_, metrics_);
    return {lastMeasuredWidth_, metrics_.height()};
}

void PainterSurface::startLabelSeries() { seriesLabels_.clear(); }

void PainterSurface::drawText(const std::string &text, ViewPoint lowerLeft) {
    flush();
    if (!finite(lowerLeft)) return;
    const QPointF corner = toDevice(lowerLeft);
    if (!isNearView(corner)) return;
    const QString shown = QString::fromStdString(text);
    // A label is measured just before it is drawn, to place it.
    const double width = text == lastMeasuredText_ ? lastMeasuredWidth_ : metrics_.horizontalAdvance(shown);
    const QRectF box(corner.x(), corner.y() - metrics_.height(), width, metrics_.height());
    // Overlapping labels smear into an unreadable block, and labels side by
    // side with less than a space between them read as one number ("1015"):
    // the one drawn before stays. The latest is the likeliest to be hit.
    const QRectF clearance = box.adjusted(-spaceWidth_, 0.0, spaceWidth_, 0.0);
    if (std::any_of(seriesLabels_.rbegin(), seriesLabels_.rend(),
                    [&](const QRectF &drawn) { return clearance.intersects(drawn); }))
        return;
    seriesLabels_.push_back(box);
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setPen(QColor(Qt::black));  // labels are black whatever the current colour
    const QPointF baseline(corner.x(), corner.y() - metrics_.descent());
    // Vector devices write text as text, which glyph runs would not be.
    if (!crispAsFills_) {
        painter_.drawText(baseline, shown);
        return;
    }
    for (const QGlyphRun &run : shapedLabels.runs(shown, font_, painter_.device())) painter_.drawGlyphRun(baseline, run);
}
