#pragma once

#include "model/HRF.h"

#include <QUndoCommand>

class HRFView;

// One undoable change of the parameters: the whole set before and after, so
// that undo and redo restore every bit (NaN payloads and -0 included).
// Changes that carry the same non-zero gesture (the steps of one held stepper
// arrow) merge into one.
class ParameterCommand : public QUndoCommand {
public:
    // The change has already been made when the command is created; the
    // stack's first redo() therefore does nothing.
    ParameterCommand(HRFView &view, const HRF &before, const HRF &after, const QString &text,
                     quintptr gestureSource = 0, unsigned gesture = 0);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    // True when the two sets differ in any bit of any parameter.
    static bool differ(const HRF &a, const HRF &b);

private:
    HRFView &view_;
    HRF before_;
    HRF after_;
    quintptr gestureSource_;
    unsigned gesture_;
    bool applied_ = true;
};
