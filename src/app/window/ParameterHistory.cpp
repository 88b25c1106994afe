/*
 * Turns edits of the document's parameters into undo steps: the edit runs first, and the step
 * comes from comparing the model before and after. record and apply push at once, change returns
 * the step.
 */
#include "app/window/ParameterHistory.h"

#include "app/window/ParameterCommand.h"
#include "document/HrfDocument.h"

#include <QUndoStack>

ParameterHistory::ParameterHistory(HrfDocument &document, QObject *parent)
    : QObject(parent), document_(document), stack_(new QUndoStack(this)) {}

const HRF &ParameterHistory::parameters() const { return document_.model(); }

void ParameterHistory::record(const QString &what, const std::function<void()> &change, quintptr gestureSource,
                              unsigned gesture) {
    ParameterCommand::record(*stack_, document_, what, change, gestureSource, gesture);
}

void ParameterHistory::apply(const HRF &values, const QString &what) {
    record(what, [&] { document_.setParameters(values); });
}

std::unique_ptr<QUndoCommand> ParameterHistory::change(const HRF &values, const QString &what) {
    // A copy, since a reference would follow the edit and show no difference.
    const HRF before = document_.model();
    document_.setParameters(values);
    if (!ParameterCommand::differ(before, document_.model())) return nullptr;
    return std::make_unique<ParameterCommand>(document_, before, document_.model(), what);
}

// The stack takes ownership and calls redo() at once, which a fresh ParameterCommand ignores. A
// null from change must not come here.
void ParameterHistory::push(std::unique_ptr<QUndoCommand> step) { stack_->push(step.release()); }
