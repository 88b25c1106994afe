#pragma once

#include "support/RecordingSurface.h"

#include <optional>
#include <string>
#include <vector>

// A recorded redraw read by what its calls mean rather than by where they
// stand, so that tests survive a reordering the behaviour does not care
// about: each call is kept with the colour that was current when it was made.
// Tick and label roles follow the plot's fixed positions: value ticks run
// from x 45 to x 55 and value labels start at x 18; every other tick-coloured
// line is a time tick and every other text a time label.
class Picture {
public:
    using Call = RecordingSurface::Call;
    using Op = RecordingSurface::Op;

    explicit Picture(const RecordingSurface &surface);

    // The colours in the order they were made current, repeats included:
    // the drawing order, where a test cares about it.
    const std::vector<Color> &colorOrder() const { return colorOrder_; }

    // Every call of one kind made in one colour, in drawing order.
    std::vector<Call> calls(Op op, const Color &color) const;
    // Every drawing call (not colour changes or measuring) made in one colour.
    std::vector<Call> drawnIn(const Color &color) const;
    std::vector<Call> lines(const Color &color) const { return calls(Op::StrokeLine, color); }
    std::vector<Call> fills(const Color &color) const { return calls(Op::FillRect, color); }

    // The grey horizontal line that crosses the whole view at the zero value.
    std::optional<Call> zeroLine() const;
    // The grey vertical line of the value axis.
    std::optional<Call> valueAxis() const;

    std::vector<Call> timeTicks() const;
    std::vector<Call> valueTicks() const;
    std::vector<Call> timeLabels() const;
    std::vector<Call> valueLabels() const;

    // The first text drawn with exactly these characters.
    std::optional<Call> firstText(const std::string &text) const;

    static std::vector<std::string> texts(const std::vector<Call> &calls);

private:
    struct Mark {
        Color color;
        Call call;
    };
    std::vector<Mark> marks_;
    std::vector<Color> colorOrder_;
};
