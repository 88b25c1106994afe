#pragma once

#include "model/HRF.h"

#include <QObject>

#include <functional>
#include <memory>

class HrfDocument;
class QUndoCommand;
class QUndoStack;

// The window's undo history of the parameters: every change of them, from a
// control, a file, a paste or a fit, becomes one undoable step here.
class ParameterHistory : public QObject {
    Q_OBJECT
public:
    ParameterHistory(HrfDocument &document, QObject *parent = nullptr);

    QUndoStack *stack() const { return stack_; }
    const HRF &parameters() const;

    // Runs change (an edit of the document's parameters) and records what it changed as one undoable step; steps with
    // the same gesture of the same source merge. A change that leaves every
    // bit as it was records nothing.
    void record(const QString &what, const std::function<void()> &change, quintptr gestureSource = 0,
                unsigned gesture = 0);
    // Sets all eight parameters as one undoable step named what.
    void apply(const HRF &values, const QString &what);
    // Sets the parameters and returns the step that undoes it, not yet on the
    // stack, for a caller that wraps it in a larger step; nothing when no bit
    // changed.
    std::unique_ptr<QUndoCommand> change(const HRF &values, const QString &what);
    // Pushes a step whose change has already been made.
    void push(std::unique_ptr<QUndoCommand> step);

private:
    HrfDocument &document_;
    QUndoStack *stack_; // child of this object
};
