#pragma once

#include "plot/Color.h"
#include "plot/Surface.h"

#include <span>
#include <string>
#include <vector>

// What a saved picture may add around a plot: the axes' titles and a legend
// of its curves. The window's plot shows neither (its check boxes carry the
// curves' colours); an export asks for them.
struct PlotExtras {
    bool axisTitles = false;
    bool legend = false;
};

// One curve as the legend names it: a short line in its colour and style.
struct LegendEntry {
    std::string name;
    Color color;
    LineStyle style = LineStyle::Solid;
};

// The titles and the legend of a picture, drawn outside the plot's own
// rectangle, which gives up the room they take: the time axis's title below
// it, the value axis's above its top left corner, the legend to its right.
// The plot is then drawn into the rectangle left, as if it were the whole
// picture (OffsetSurface), so that it looks as it does without them.
namespace PlotFrame {

struct Titles {
    std::string time;
    std::string value;
};

// Fills bounds white, draws what extras ask for and returns the rectangle
// left for the plot: bounds itself when they ask for nothing and no room is
// kept on the right (rightRoom, for a plot whose last time label stands on
// its right edge).
ViewRect draw(Surface &surface, const ViewRect &bounds, const PlotExtras &extras, const Titles &titles,
              std::span<const LegendEntry> legend, float rightRoom = 0.0f);

// A legend's box: its rows, each a line in the entry's colour and style and
// the entry's name, framed in grey on white. legendSize measures it;
// drawLegend draws it, so measured, with its top left corner at the point.
struct LegendSize {
    float width = 0.0f;
    float height = 0.0f;
    float rowHeight = 0.0f;
};
LegendSize legendSize(Surface &surface, std::span<const LegendEntry> legend);
void drawLegend(Surface &surface, std::span<const LegendEntry> legend, const LegendSize &size, ViewPoint topLeft);

} // namespace PlotFrame

// A surface that draws through another with every point moved by an offset:
// a plot laid out from its own lower-left corner, drawn into part of a
// larger picture.
class OffsetSurface : public Surface {
public:
    OffsetSurface(Surface &target, ViewPoint offset) : target_(target), offset_(offset) {}

    void setColor(const Color &color) override { target_.setColor(color); }
    void fillRect(const ViewRect &rect) override { target_.fillRect(moved(rect)); }
    void strokeRect(const ViewRect &rect) override { target_.strokeRect(moved(rect)); }
    void strokeLine(ViewPoint from, ViewPoint to) override { target_.strokeLine(moved(from), moved(to)); }
    void strokeEllipse(const ViewRect &rect) override { target_.strokeEllipse(moved(rect)); }
    void setLineStyle(LineStyle style) override { target_.setLineStyle(style); }
    TextSize measureText(const std::string &text) override { return target_.measureText(text); }
    void drawText(const std::string &text, ViewPoint lowerLeft) override { target_.drawText(text, moved(lowerLeft)); }
    void startLabelSeries() override { target_.startLabelSeries(); }
    double resolution() const override { return target_.resolution(); }

private:
    ViewPoint moved(ViewPoint point) const { return {point.x + offset_.x, point.y + offset_.y}; }
    ViewRect moved(const ViewRect &rect) const {
        return {rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
    }

    Surface &target_;
    ViewPoint offset_;
};
