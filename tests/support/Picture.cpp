#include "support/Picture.h"

namespace {

constexpr float kValueTickLeft = 45.0f;
constexpr float kValueTickRight = 55.0f;
constexpr float kValueLabelX = 18.0f;

bool isValueTick(const Picture::Call &call) { return call.from.x == kValueTickLeft && call.to.x == kValueTickRight; }

} // namespace

Picture::Picture(const RecordingSurface &surface) {
    Color current;
    for (const Call &call : surface.calls()) {
        if (call.op == Op::SetColor) {
            current = call.color;
            colorOrder_.push_back(call.color);
        } else {
            marks_.push_back({current, call});
        }
    }
}

std::vector<Picture::Call> Picture::calls(Op op, const Color &color) const {
    std::vector<Call> out;
    for (const Mark &mark : marks_)
        if (mark.call.op == op && mark.color == color) out.push_back(mark.call);
    return out;
}

std::vector<Picture::Call> Picture::drawnIn(const Color &color) const {
    std::vector<Call> out;
    for (const Mark &mark : marks_)
        if (mark.color == color && mark.call.op != Op::MeasureText) out.push_back(mark.call);
    return out;
}

std::optional<Picture::Call> Picture::zeroLine() const {
    for (const Call &line : lines(Colors::gray))
        if (line.from.x == 0.0f && line.to.x != 0.0f) return line;
    return std::nullopt;
}

std::optional<Picture::Call> Picture::valueAxis() const {
    for (const Call &line : lines(Colors::gray))
        if (line.from.x == line.to.x) return line;
    return std::nullopt;
}

std::vector<Picture::Call> Picture::timeTicks() const {
    std::vector<Call> out;
    for (const Call &line : lines(Colors::tick))
        if (!isValueTick(line)) out.push_back(line);
    return out;
}

std::vector<Picture::Call> Picture::valueTicks() const {
    std::vector<Call> out;
    for (const Call &line : lines(Colors::tick))
        if (isValueTick(line)) out.push_back(line);
    return out;
}

std::vector<Picture::Call> Picture::timeLabels() const {
    std::vector<Call> out;
    for (const Mark &mark : marks_)
        if (mark.call.op == Op::DrawText && mark.call.from.x != kValueLabelX) out.push_back(mark.call);
    return out;
}

std::vector<Picture::Call> Picture::valueLabels() const {
    std::vector<Call> out;
    for (const Mark &mark : marks_)
        if (mark.call.op == Op::DrawText && mark.call.from.x == kValueLabelX) out.push_back(mark.call);
    return out;
}

std::optional<Picture::Call> Picture::firstText(const std::string &text) const {
    for (const Mark &mark : marks_)
        if (mark.call.op == Op::DrawText && mark.call.text == text) return mark.call;
    return std::nullopt;
}

std::vector<std::string> Picture::texts(const std::vector<Call> &calls) {
    std::vector<std::string> out;
    for (const Call &call : calls)
        if (call.op == Op::DrawText) out.push_back(call.text);
    return out;
}
