#pragma once

#include "plot/Surface.h"

#include <string>
#include <vector>

// Records every drawing call with its exact arguments, so that a picture can
// be checked without a screen. Texts are measured with fixed metrics: each
// character is charWidth wide, every text lineHeight high. Every call is
// counted; only the first keepAtMost are kept.
class RecordingSurface : public Surface {
public:
    enum class Op { SetColor, FillRect, StrokeRect, StrokeLine, MeasureText, DrawText, StrokeEllipse, SetLineStyle };

    struct Call {
        Op op;
        Color color;         // SetColor
        ViewRect rect;       // FillRect, StrokeRect, StrokeEllipse
        ViewPoint from, to;  // StrokeLine; DrawText uses from
        std::string text;    // MeasureText, DrawText
        LineStyle style = LineStyle::Solid; // SetLineStyle
        // Every field, exactly (a NaN coordinate equals nothing).
        friend bool operator==(const Call &, const Call &) = default;
    };

    explicit RecordingSurface(double charWidth = 6.0, double lineHeight = 14.0,
                              std::size_t keepAtMost = static_cast<std::size_t>(-1))
        : charWidth_(charWidth), lineHeight_(lineHeight), keepAtMost_(keepAtMost) {}

    void setColor(const Color &color) override;
    void fillRect(const ViewRect &rect) override;
    void strokeRect(const ViewRect &rect) override;
    void strokeLine(ViewPoint from, ViewPoint to) override;
    void strokeEllipse(const ViewRect &rect) override;
    void setLineStyle(LineStyle style) override;
    TextSize measureText(const std::string &text) override;
    void drawText(const std::string &text, ViewPoint lowerLeft) override;

    const std::vector<Call> &calls() const { return calls_; }
    std::size_t callCount() const { return callCount_; }

private:
    void record(Call &&call);

    double charWidth_;
    double lineHeight_;
    std::size_t keepAtMost_;
    std::size_t callCount_ = 0;
    std::vector<Call> calls_;
};
