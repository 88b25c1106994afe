#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <memory>

// Opening a parameter file as one undoable step: the parameters it set (when
// any bit changed) and the document it made current. Undo brings back the
// document that was open before, by name and with its saved or unsaved mark;
// redo the opened one, saved.
class OpenCommand : public QUndoCommand {
public:
    struct Document {
        QString path;  // empty for a document never saved
        bool saved = false;
    };
    using Switch = std::function<void(const Document &)>;

    // The file has already been opened when the command is created; the
    // stack's first redo() therefore does nothing. parameters may be null.
    OpenCommand(const QString &text, std::unique_ptr<QUndoCommand> parameters, Document before, Document after,
                Switch switchTo);

    void undo() override;
    void redo() override;

private:
    std::unique_ptr<QUndoCommand> parameters_;
    Document before_;
    Document after_;
    Switch switchTo_;
    bool applied_ = true;
};
