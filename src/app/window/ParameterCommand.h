#pragma once

#include "model/HRF.h"

#include <QUndoCommand>

#include <functional>

class HrfDocument;
class QUndoStack;

// One undoable change of the document's parameters: the whole set before and
// after, so that undo and redo restore every bit (NaN payloads and -0
// included). Changes that carry the same non-zero gesture (the steps of one
// held stepper arrow) merge into one.
class ParameterCommand : public QUndoCommand {
public:
    // The change has already been made when the command is created; the
    // stack's first redo() therefore does nothing.
    ParameterCommand(HrfDocument &document, const HRF &before, const HRF &after, const QString &text,
                     quintptr gestureSource = 0, unsigned gesture = 0);

    // Runs change (an edit of the document's parameters) and pushes what it
    // changed onto the stack as one step named what; a change that leaves
    // every bit as it was pushes nothing. Steps with the same gesture of the
    // same source merge.
    static void record(QUndoStack &stack, HrfDocument &document, const QString &what,
                       const std::function<void()> &change, quintptr gestureSource = 0, unsigned gesture = 0);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    // True when the two sets differ in any bit of any parameter.
    static bool differ(const HRF &a, const HRF &b);

private:
    HrfDocument &document_;
    HRF before_;
    HRF after_;
    quintptr gestureSource_;
    unsigned gesture_;
    bool applied_ = true;
};
