/*
 * Undo and redo both move the parameters first and the current document second, so switchTo_ runs
 * with the parameters already in place.
 */
#include "app/files/OpenCommand.h"

OpenCommand::OpenCommand(const QString &text, std::unique_ptr<QUndoCommand> parameters, Document before,
                         Document after, Switch switchTo)
    : QUndoCommand(text), parameters_(std::move(parameters)), before_(std::move(before)), after_(std::move(after)),
      switchTo_(std::move(switchTo)) {}

void OpenCommand::undo() {
    if (parameters_) parameters_->undo();
    switchTo_(before_);
    // Lets the next redo() through its guard.
    applied_ = false;
}

void OpenCommand::redo() {
    if (applied_) return;
    if (parameters_) parameters_->redo();
    switchTo_(after_);
    applied_ = true;
}
