#pragma once

#include "plot/Color.h"

#include <cstddef>
#include <optional>
#include <string>

// Points of the view's own space: origin at the lower-left corner, y upwards.
struct ViewPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const ViewPoint &, const ViewPoint &) = default;
};

struct ViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend constexpr bool operator==(const ViewRect &, const ViewRect &) = default;
};

// A text's measured box, in double precision as label placement needs it.
struct TextSize {
    double width = 0.0;
    double height = 0.0;
};

// How lines are stroked: solid, or one of the dash patterns that tell curves
// apart where colour cannot (greyscale print, grey reference curves).
enum class LineStyle { Solid, Dashed, Dotted, DashDot, LongDash };

// The points of a long joined line, by index, for curves of up to a million
// samples: each is worked out only when asked for.
class PointSeries {
public:
    virtual ~PointSeries() = default;
    virtual std::size_t size() const = 0;
    virtual ViewPoint point(std::size_t index) const = 0;
    // The least and greatest x and y of the points of [first, end), all of
    // them finite; nothing where one of them is not finite.
    struct Bounds {
        ViewPoint least;
        ViewPoint greatest;
    };
    virtual std::optional<Bounds> bounds(std::size_t first, std::size_t end) const = 0;
};

// What the plot draws through. Every operation uses the current colour; lines
// are one point wide. Coordinates may be infinite or NaN: a surface must
// survive them.
class Surface {
public:
    virtual ~Surface() = default;

    virtual void setColor(const Color &color) = 0;
    virtual void fillRect(const ViewRect &rect) = 0;
    virtual void strokeRect(const ViewRect &rect) = 0;
    virtual void strokeLine(ViewPoint from, ViewPoint to) = 0;
    // Each point of the series joined to the one before it: the very calls
    // strokeLine(point(i), point(i - 1)) for i from 1 on. A screen may skip
    // the points those calls would not show, without asking for each.
    virtual void strokeSeries(const PointSeries &series) {
        if (series.size() == 0) return;
        ViewPoint previous = series.point(0);
        for (std::size_t i = 1; i < series.size(); ++i) {
            const ViewPoint point = series.point(i);
            strokeLine(point, previous);
            previous = point;
        }
    }
    // The ellipse inscribed in the rectangle, outlined.
    virtual void strokeEllipse(const ViewRect &rect) = 0;
    // The style of the lines and outlines that follow; solid until set.
    virtual void setLineStyle(LineStyle style) = 0;
    // Size of the text in the default font.
    virtual TextSize measureText(const std::string &text) = 0;
    // Draws the text in the default font and text colour (not the current
    // colour) with its box's lower-left corner at the point.
    virtual void drawText(const std::string &text, ViewPoint lowerLeft) = 0;

    // Labels drawn after this call, up to the next one, form one series: the
    // labels of one axis. A screen may leave out a label whose box would
    // overlap that of a label it drew before in the series, as text drawn over
    // text cannot be read; the call draws nothing itself.
    virtual void startLabelSeries() {}

    // The distance, in points, below which two drawn elements cannot be told
    // apart; a caller may then leave out elements packed closer than this.
    // 0 asks for every call.
    virtual double resolution() const { return 0.0; }
};
