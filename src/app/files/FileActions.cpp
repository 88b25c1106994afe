/*
 * Ties the window to a parameter file and keeps its saved mark in step with the undo history.
 * Opening pushes one command that carries both the parameters and the change of document; saving
 * writes the history's parameters and marks the present place as clean. Undo and redo switch the
 * document first and settle the mark afterwards, when the stack reports its new index, so switchTo
 * and the indexChanged handler work as a pair through pendingSaved_. Recent files, the last
 * session and the start option live in the application's settings.
 */
#include "app/files/FileActions.h"

#include "app/window/AppSettings.h"
#include "app/window/ParameterCommand.h"
#include "app/window/ParameterHistory.h"
#include "app/window/WindowFeature.h"
#include "app/window/SaveDialog.h"
#include "io/ParameterFile.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

namespace {

constexpr qsizetype kMaxRecentFiles = 8;
// Keys in the application's settings; renaming one loses what earlier runs stored under it.
const QString kRecentKey = QStringLiteral("recentFiles");
const QString kSessionKey = QStringLiteral("lastSession");
const QString kRestoreKey = QStringLiteral("restoreLastSession");

QString parameterFilter() {
    return QObject::tr("hrfplot parameters (*.hrf.json);;JSON (*.json);;All files (*)");
}

} // namespace

// The parameters found here count as the untitled document's saved state, kept under the empty
// path, and as the session's start until beginSession takes them anew.
FileActions::FileActions(FeatureHost &host, ParameterHistory &history)
    : QObject(&host.window()), host_(host), window_(host.window()), history_(history), sessionStart_(history.parameters()) {
    // An undone or redone Open has switched the document; its saved mark
    // belongs to the history's new place.
    savedPlaces_.insert(QString(), {history.stack()->index(), history.parameters()});
    QUndoStack *const stack = history.stack();
    connect(stack, &QUndoStack::indexChanged, this, [this, stack](int index) {
        // The stack announces the index after the command has run, so setClean now marks the place
        // arrived at. A mark to be removed is reset only if the stack is clean here; a clean place
        // elsewhere in the history is left alone.
        if (pendingSaved_) {
            if (*pendingSaved_)
                stack->setClean();
            else if (stack->isClean())
                stack->resetClean();
            pendingSaved_.reset();
        }
        // Say file A was saved at index 3, changed at 4, and B opened at 5, the clean place.
        // Undoing the Open returns to A at 4, still modified; one more undo reaches 3, where index
        // and parameters match A's saved place, so it becomes the clean one. The comparison of
        // parameters guards against another step that has since taken the same index.
        const auto saved = savedPlaces_.constFind(currentFile_);
        if (saved != savedPlaces_.cend() && saved->index == index && !stack->isClean() &&
            !ParameterCommand::differ(saved->parameters, history_.parameters()))
            stack->setClean();
    });
    // The stack is the history's child: it clears itself, and says so, while
    // the history is already being destroyed; there is no document left to mark.
    connect(&history, &QObject::destroyed, this, [this, stack] { disconnect(stack, nullptr, this, nullptr); });
}

void FileActions::install(FeatureHost &host) {
    auto add = [&](const QString &text, const char *name, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        host.addAction(MenuPlace::FileOpen, *action);
        return action;
    };
    add(tr("&Open…"), "openAction", QKeySequence::Open, &FileActions::openInteractively);
    recentMenu_ = new QMenu(tr("Open &Recent"), &window_);
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    host.addMenu(MenuPlace::FileOpen, *recentMenu_);
    add(tr("Open &Last Session"), "openLastSessionAction", QKeySequence(), &FileActions::openLastSession);
    host.addSeparator(MenuPlace::FileOpen);
    add(tr("&Save"), "saveAction", QKeySequence::Save, &FileActions::save);
    add(tr("Save &As…"), "saveAsAction", QKeySequence(tr("Ctrl+Shift+S")), &FileActions::saveAs);
    host.addSeparator(MenuPlace::FileOpen);
    // The first filling; until the menu exists, refreshRecentMenu returns at once.
    refreshRecentMenu();

    restoreAtStartAction_ = new QAction(tr("Open Last Session at S&tart"), this);
    restoreAtStartAction_->setObjectName(QStringLiteral("restoreAtStartAction"));
    restoreAtStartAction_->setCheckable(true);
    // Set before the toggled signal is connected, so that showing the stored choice does not write
    // it back.
    restoreAtStartAction_->setChecked(AppSettings::store().value(kRestoreKey, false).toBool());
    connect(restoreAtStartAction_, &QAction::toggled, this,
            [](bool on) { AppSettings::store().setValue(kRestoreKey, on); });
    host.addAction(MenuPlace::FileSession, *restoreAtStartAction_);
}

// ---- Opening ------------------------------------------------------------------

void FileActions::openInteractively() {
    const QString path =
        QFileDialog::getOpenFileName(&window_, tr("Open Parameters"), AppSettings::lastFolder(), parameterFilter());
    if (!path.isEmpty()) openFile(path);
}

bool FileActions::openFile(const QString &path) {
    AppSettings::rememberFolder(path);
    // The file is read in full before anything changes, so a refusal leaves the document, the
    // history and the recent files alone.
    const Outcome<HRF> read = ParameterFile::read(path);
    if (!read.ok()) {
        // The parameters stay exactly as they were.
        QMessageBox::warning(&window_, tr("Open Parameters"),
                             tr("Could not open “%1”.\n\n%2").arg(QFileInfo(path).fileName(), read.error()));
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // Taken before the push: both the path and the clean state are overwritten by the steps below,
    // and undo needs the old ones.
    const OpenCommand::Document before{currentFile_, history_.stack()->isClean()};
    const OpenCommand::Document after{QFileInfo(path).absoluteFilePath(), true};
    // The change of parameters is wrapped in the OpenCommand, so that a single undo takes back the
    // values and the document together.
    std::unique_ptr<QUndoCommand> parameters = history_.change(read.value(), tr("Open %1").arg(name));
    history_.push(std::make_unique<OpenCommand>(tr("Open %1").arg(name), std::move(parameters), before, after,
                                                [this](const OpenCommand::Document &document) { switchTo(document); }));
    // Has to follow the push, because it marks the stack's present index as clean and records it
    // as this file's saved place.
    setCurrentFile(path);
    host_.showMessage(tr("Opened %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// Runs from within a command, while the stack still stands at its old index; marking it clean now
// would mark the wrong place. The wish is left in pendingSaved_ for the indexChanged handler.
void FileActions::switchTo(const OpenCommand::Document &document) {
    showDocument(document.path);
    pendingSaved_ = document.saved;
}

// setCurrentFile treats the parameters as saved. When they differ from the file's, the clean mark
// is taken back, and the saved place too, or a later undo to this index would show the document as
// unmodified.
void FileActions::adoptFile(const QString &path, bool modified) {
    setCurrentFile(path);
    if (!modified) return;
    history_.stack()->resetClean();
    savedPlaces_.remove(currentFile_);
}

void FileActions::openRecent(const QString &path) {
    if (openFile(path) || QFileInfo::exists(path)) return;
    // Gone since it was opened: the message has said so, and the list lets it go.
    QStringList recent = recentFiles();
    // Reached only when opening failed and the file no longer exists; a file that exists but
    // cannot be read stays in the list.
    recent.removeAll(path);
    storeRecent(recent);
    host_.showMessage(tr("Removed %1 from Open Recent").arg(QDir::toNativeSeparators(path)));
}

// ---- Saving ---------------------------------------------------------------------

bool FileActions::save() { return currentFile_.isEmpty() ? saveAs() : saveTo(currentFile_); }

bool FileActions::saveAs() {
    const QString suggested =
        currentFile_.isEmpty() ? AppSettings::lastFolder() + QStringLiteral("/hrf.hrf.json") : currentFile_;
    const SaveDialog::Answer answer = SaveDialog::ask(&window_, tr("Save Parameters"), suggested,
                                                      {{tr("hrfplot parameters (*.hrf.json)"), QStringLiteral("hrf.json")},
                                                       {tr("JSON (*.json)"), QStringLiteral("json")},
                                                       {tr("All files (*)"), QString()}});
    // A cancelled dialog gives an empty path and so false, which maySaveBeforeClosing takes as a
    // reason to keep the window open.
    return !answer.path.isEmpty() && saveTo(answer.path);
}

bool FileActions::saveTo(const QString &path) {
    AppSettings::rememberFolder(path);
    // An empty string means success. The current file and the saved mark change only after that,
    // so a failed write leaves the document modified.
    const QString problem = ParameterFile::write(path, history_.parameters());
    if (!problem.isEmpty()) {
        QMessageBox::warning(&window_, tr("Save Parameters"), tr("Could not save the parameters.\n\n%1").arg(problem));
        return false;
    }
    setCurrentFile(path);
    host_.showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// ---- The document's name and the recent files -------------------------------------

void FileActions::showDocument(const QString &path) {
    currentFile_ = path;
    // Qt replaces [*] with the modified mark while the window is flagged as modified; a title
    // without it could not show one.
    window_.setWindowTitle(path.isEmpty() ? QStringLiteral("hrfplot — haemodynamic response[*]")
                                          : tr("%1[*] — hrfplot").arg(QFileInfo(path).fileName()));
}

void FileActions::setCurrentFile(const QString &path) {
    // The absolute path makes one file one key, in savedPlaces_ and in the recent list, however
    // its path was given.
    showDocument(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    history_.stack()->setClean();
    // Index and parameters are stored together, for the handler in the constructor to compare when
    // the history comes back here.
    savedPlaces_.insert(currentFile_, {history_.stack()->index(), history_.parameters()});
    if (currentFile_.isEmpty()) return;
    // The most recent first, each file once, at most kMaxRecentFiles.
    QStringList recent = recentFiles();
    // Removing first moves a file already listed to the top instead of doubling it. With eight
    // entries, a new file makes nine and the last drops out; a listed one leaves the count at
    // eight.
    recent.removeAll(currentFile_);
    recent.prepend(currentFile_);
    while (recent.size() > kMaxRecentFiles) recent.removeLast();
    storeRecent(recent);
}

QStringList FileActions::recentFiles() const { return AppSettings::store().value(kRecentKey).toStringList(); }

void FileActions::storeRecent(const QStringList &recent) {
    AppSettings::store().setValue(kRecentKey, recent);
    refreshRecentMenu();
}

void FileActions::clearRecent() { storeRecent({}); }

// Rebuilds the whole menu from the settings, so the stored list is the one source; storeRecent
// calls this after each change.
void FileActions::refreshRecentMenu() {
    if (!recentMenu_) return;
    recentMenu_->clear();
    const QStringList recent = recentFiles();
    for (const QString &path : recent) {
        QAction *action = recentMenu_->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    recentMenu_->addSeparator();
    QAction *clear = recentMenu_->addAction(tr("&Clear Recent"), this, &FileActions::clearRecent);
    clear->setObjectName(QStringLiteral("clearRecentAction"));
    recentMenu_->setEnabled(!recent.isEmpty());
}

// ---- The last session ---------------------------------------------------------------

void FileActions::openLastSession() {
    const QByteArray saved = AppSettings::store().value(kSessionKey).toByteArray();
    if (saved.isEmpty()) {
        host_.showMessage(tr("No earlier session to open"));
        return;
    }
    const Outcome<HRF> read = ParameterFile::fromJson(saved);
    if (!read.ok()) {
        QMessageBox::warning(&window_, tr("Open Last Session"),
                             tr("The last session could not be read.\n\n%1").arg(read.error()));
        return;
    }
    // Goes through the history as an ordinary undoable change; the current file stays what it was.
    history_.apply(read.value(), tr("Open Last Session"));
}

void FileActions::restoreAtStart() {
    // Off by default, so that the parameters at start are the defaults.
    if (!restoreAtStartAction_ || !restoreAtStartAction_->isChecked()) return;
    openLastSession();
    // With the stack emptied, the restored parameters are where the run begins: undo cannot go
    // back past them, and the stack counts as clean.
    history_.stack()->clear();
}

// Parameters set before this call do not count as changes of the run, so it belongs after whatever
// sets them at start.
void FileActions::beginSession() { sessionStart_ = history_.parameters(); }

void FileActions::endSession() {
    // Compares values, not steps: a change that was undone or set back by hand counts as none.
    if (!ParameterCommand::differ(sessionStart_, history_.parameters())) return;
    AppSettings::store().setValue(kSessionKey, ParameterFile::toJson(history_.parameters()));
}

// ---- Closing --------------------------------------------------------------------------

bool FileActions::maySaveBeforeClosing() {
    if (!window_.isWindowModified()) return true;
    const QMessageBox::StandardButton choice = unsavedChangesPrompt_ ? unsavedChangesPrompt_() : askToSave();
    // Choosing Save is not enough; the save itself must succeed. A cancelled Save As or a failed
    // write keeps the window open.
    return choice == QMessageBox::Discard || (choice == QMessageBox::Save && save());
}

QMessageBox::StandardButton FileActions::askToSave() {
    QMessageBox box(QMessageBox::Question, tr("hrfplot"), tr("Save the changed parameters before closing?"),
                    QMessageBox::NoButton, &window_);
    box.setObjectName(QStringLiteral("unsavedChangesBox"));
    // Each button with a letter of its own, reached with Alt as in the window.
    box.addButton(QMessageBox::Save)->setText(tr("&Save"));
    box.addButton(QMessageBox::Discard)->setText(tr("&Don't Save"));
    box.addButton(QMessageBox::Cancel)->setText(tr("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The new texts do not alter which standard button each one is, so the answer can still be
    // compared with Save, Discard and Cancel. Escape counts as Cancel.
    return box.standardButton(box.clickedButton());
}
