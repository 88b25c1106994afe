#include "app/window/ParameterCommand.h"

#include "document/HrfDocument.h"
#include "model/Parameter.h"

#include <QUndoStack>

#include <bit>
#include <cstdint>

namespace {

// Commands that may merge share this id; the others return -1.
constexpr int kGestureCommandId = 1;

} // namespace

ParameterCommand::ParameterCommand(HrfDocument &document, const HRF &before, const HRF &after, const QString &text,
                                   quintptr gestureSource, unsigned gesture)
    : QUndoCommand(text), document_(document), before_(before), after_(after), gestureSource_(gestureSource),
      gesture_(gesture) {}

void ParameterCommand::record(QUndoStack &stack, HrfDocument &document, const QString &what,
                              const std::function<void()> &change, quintptr gestureSource, unsigned gesture) {
    const HRF before = document.model();
    change();
    const HRF after = document.model();
    // An action that leaves every bit as it was still refreshed the controls,
    // but there is nothing to undo.
    if (!differ(before, after)) return;
    stack.push(new ParameterCommand(document, before, after, what, gestureSource, gesture));
}

void ParameterCommand::undo() {
    document_.setParameters(before_);
    applied_ = false;
}

void ParameterCommand::redo() {
    if (applied_) return;
    document_.setParameters(after_);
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
