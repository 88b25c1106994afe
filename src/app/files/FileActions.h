#pragma once

#include "app/files/OpenCommand.h"
#include "app/window/WindowFeature.h"
#include "model/HRF.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <optional>

class ParameterHistory;
class QAction;
class QMainWindow;
class QMenu;

// The window's parameter files: Open, Open Recent (with Clear Recent), Save,
// Save As, the last session and whether it opens at start. The current file
// names the window; the history's clean state is its saved mark.
class FileActions : public QObject, public WindowFeature {
    Q_OBJECT
public:
    FileActions(FeatureHost &host, ParameterHistory &history);

    // File ▸ Open…, Open Recent, Open Last Session, Save and Save As…, and
    // Open Last Session at Start.
    void install(FeatureHost &host) override;

    // Opening sets the parameters and makes the file the window's document, as
    // one undoable step; a file that cannot be used is refused with a message
    // and changes nothing.
    bool openFile(const QString &path);
    // Makes path, whose parameters the window already shows (read from the
    // command line), the window's document, saved unless modified says the
    // parameters differ from the file's.
    void adoptFile(const QString &path, bool modified);
    // Saves to the current file, or asks for one; false when nothing was saved.
    bool save();
    bool saveAs();
    bool saveTo(const QString &path);
    QString currentFilePath() const { return currentFile_; }
    // Makes path the current file (empty: none), marks the parameters as
    // saved and adds the file to the recent ones.
    void setCurrentFile(const QString &path);
    QStringList recentFiles() const;

    void openLastSession();
    // At start: opens the last session when the user asked for it.
    void restoreAtStart();
    // The parameters against which closing decides whether the run changed
    // anything; taken when the window starts.
    void beginSession();
    // At close: remembers the parameters as the last session, only when the
    // run changed them, so that an idle run leaves the last session alone.
    void endSession();

    // Asked when the window closes with unsaved changes; true when it may
    // close (saved, or the user chose not to).
    bool maySaveBeforeClosing();
    // What answers Save, Discard or Cancel instead of a message box (the
    // tests' answer); an empty one gives the question back to the message box.
    using Prompt = std::function<QMessageBox::StandardButton()>;
    void setUnsavedChangesPrompt(Prompt prompt) { unsavedChangesPrompt_ = std::move(prompt); }

private:
    void openInteractively();
    void openRecent(const QString &path);
    void clearRecent();
    void refreshRecentMenu();
    void storeRecent(const QStringList &recent);
    // Names the window after path (empty: no file) without touching the history.
    void showDocument(const QString &path);
    void switchTo(const OpenCommand::Document &document);
    QMessageBox::StandardButton askToSave();

    FeatureHost &host_;
    QMainWindow &window_;
    ParameterHistory &history_;
    Prompt unsavedChangesPrompt_;
    QString currentFile_;
    HRF sessionStart_;
    QMenu *recentMenu_ = nullptr;          // owned by the window
    QAction *restoreAtStartAction_ = nullptr;  // child of this object
    // The saved mark an undone or redone Open brings back, once the history
    // has moved to its place.
    std::optional<bool> pendingSaved_;
    // Where in the history each document (by path; empty for the untitled
    // one) was last saved or opened, and what it held there. The history has
    // one clean place, the current document's; undo and redo that come back
    // to another document's place clear the modified mark as well, as long as
    // the parameters there are still the ones saved (steps above it may have
    // been replaced since).
    struct SavedPlace {
        int index = 0;
        HRF parameters;
    };
    QHash<QString, SavedPlace> savedPlaces_;
};
