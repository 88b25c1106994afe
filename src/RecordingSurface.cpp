#include "RecordingSurface.h"

void RecordingSurface::setColor(const Color &color) { calls_.push_back({Op::SetColor, color, {}, {}, {}, {}}); }

void RecordingSurface::fillRect(const ViewRect &rect) { calls_.push_back({Op::FillRect, {}, rect, {}, {}, {}}); }

void RecordingSurface::strokeRect(const ViewRect &rect) { calls_.push_back({Op::StrokeRect, {}, rect, {}, {}, {}}); }

void RecordingSurface::strokeLine(ViewPoint from, ViewPoint to) {
    calls_.push_back({Op::StrokeLine, {}, {}, from, to, {}});
}

TextSize RecordingSurface::measureText(const std::string &text) {
    calls_.push_back({Op::MeasureText, {}, {}, {}, {}, text});
    return {charWidth_ * static_cast<double>(text.size()), lineHeight_};
}

void RecordingSurface::drawText(const std::string &text, ViewPoint lowerLeft) {
    calls_.push_back({Op::DrawText, {}, {}, lowerLeft, {}, text});
}
