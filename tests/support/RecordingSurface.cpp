#include "support/RecordingSurface.h"

void RecordingSurface::record(Call &&call) {
    ++callCount_;
    if (calls_.size() < keepAtMost_) calls_.push_back(std::move(call));
}

void RecordingSurface::setColor(const Color &color) { record({Op::SetColor, color, {}, {}, {}, {}}); }

void RecordingSurface::fillRect(const ViewRect &rect) { record({Op::FillRect, {}, rect, {}, {}, {}}); }

void RecordingSurface::strokeRect(const ViewRect &rect) { record({Op::StrokeRect, {}, rect, {}, {}, {}}); }

void RecordingSurface::strokeLine(ViewPoint from, ViewPoint to) { record({Op::StrokeLine, {}, {}, from, to, {}}); }

void RecordingSurface::strokeEllipse(const ViewRect &rect) { record({Op::StrokeEllipse, {}, rect, {}, {}, {}}); }

void RecordingSurface::setLineStyle(LineStyle style) { record({Op::SetLineStyle, {}, {}, {}, {}, {}, style}); }

TextSize RecordingSurface::measureText(const std::string &text) {
    record({Op::MeasureText, {}, {}, {}, {}, text});
    return {charWidth_ * static_cast<double>(text.size()), lineHeight_};
}

void RecordingSurface::drawText(const std::string &text, ViewPoint lowerLeft) {
    record({Op::DrawText, {}, {}, lowerLeft, {}, text});
}
