#pragma once

#include "model/Parameter.h"

#include <QMainWindow>

#include <array>
#include <memory>

class ClipboardActions;
class CurveActions;
class DesignActions;
class ExportActions;
class FileActions;
class FloatField;
class HRF;
class HRFView;
class HrfDocument;
class PanelRoom;
class ParameterHistory;
class QDockWidget;
class QLabel;
class QMenu;
class QScrollArea;
class QUndoStack;
class ShapeDock;
class Stepper;

namespace Ui {
class MainWindow;
}

// The application's window, built from MainWindow.ui: the plot, the parameter
// controls connected to it, a status bar that counts the samples, and the
// menus, whose work the action classes do (files, exports, the clipboard,
// curves and fits).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    HRFView *view() const;
    // What the window shows, shared with its plot, its shape panel, its undo
    // steps and its actions.
    HrfDocument &document() const { return *document_; }
    QString sampleCountText() const;
    QUndoStack *undoHistory() const;
    ParameterHistory &history() const { return *history_; }
    FileActions &files() const { return *files_; }
    ExportActions &exports() const { return *exports_; }
    ClipboardActions &clipboard() const { return *clipboard_; }
    CurveActions &curves() const { return *curves_; }
    DesignActions &design() const { return *design_; }

    // Sets all eight parameters as one undoable change named what.
    void applyParameters(const HRF &values, const QString &what);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildParameterRows();
    void connectControls();
    void createMenus();
    void createEditMenu();
    void createViewMenu();
    // Edit ▸ Presets.
    void createPresetsMenu(QMenu &editMenu);
    // The same HRF in each package's terms, in a dock hidden at start.
    void createPackageDock();
    void showSampleCount();
    void showAbout();
    // Makes the window's minimum size large enough for what it shows, as far
    // as its screen has room.
    void holdWhatIsShown();
    // The geometry of the last run, kept within the screen the window opens on.
    void restoreWindowGeometry();
    // Makes the window, frame included, fit the room its screen has, never
    // below its minimum size, and moves it into that room.
    void keepWithinScreen();

    std::unique_ptr<Ui::MainWindow> ui;
    std::shared_ptr<HrfDocument> document_;
    QLabel *sampleCount = nullptr;  // child of the status bar
    // The central widget: the form, scrolled where the screen is too small for it.
    QScrollArea *contentScroll_ = nullptr;
    // Children of the window.
    ParameterHistory *history_ = nullptr;
    ShapeDock *shapeDock_ = nullptr;
    QDockWidget *packageDock_ = nullptr;
    PanelRoom *sidePanels_ = nullptr;
    FileActions *files_ = nullptr;
    ExportActions *exports_ = nullptr;
    ClipboardActions *clipboard_ = nullptr;
    CurveActions *curves_ = nullptr;
    DesignActions *design_ = nullptr;
    // The parameter rows' controls, in the table's order; children of the
    // parameters box.
    std::array<FloatField *, kParameterCount> fields{};
    std::array<Stepper *, kParameterCount> steppers{};
};
