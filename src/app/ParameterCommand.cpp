#include "app/ParameterCommand.h"

#include "app/HRFView.h"
#include "model/Parameter.h"

#include <bit>
#include <cstdint>

namespace {

// Commands that may merge share this id; the others return -1.
constexpr int kGestureCommandId = 1;

} // namespace

ParameterCommand::ParameterCommand(HRFView &view, const HRF &before, const HRF &after, const QString &text,
                                   quintptr gestureSource, unsigned gesture)
    : QUndoCommand(text), view_(view), before_(before), after_(after), gestureSource_(gestureSource),
      gesture_(gesture) {}

void ParameterCommand::undo() {
    view_.setParameters(before_);
    applied_ = false;
}

void ParameterCommand::redo() {
    if (applied_) return;
    view_.setParameters(after_);
    applied_ = true;
}

int ParameterCommand::id() const { return gestureSource_ != 0 ? kGestureCommandId : -1; }

bool ParameterCommand::mergeWith(const QUndoCommand *other) {
    const auto *next = static_cast<const ParameterCommand *>(other);
    if (next->gestureSource_ != gestureSource_ || next->gesture_ != gesture_) return false;
    after_ = next->after_;
    // A held arrow that came back to where it started leaves nothing to undo.
    if (!differ(before_, after_)) setObsolete(true);
    return true;
}

bool ParameterCommand::differ(const HRF &a, const HRF &b) {
    for (const ParameterInfo &row : kParameters)
        if (std::bit_cast<std::uint32_t>(a.get(row.id)) != std::bit_cast<std::uint32_t>(b.get(row.id))) return true;
    return false;
}
