#pragma once

#include "model/Parameter.h"

#include <QMainWindow>

#include <array>
#include <memory>

class ClipboardActions;
class CurveActions;
class DesignActions;
class EfficiencyActions;
class ExportActions;
class FileActions;
class FloatField;
class FocusedViews;
class HRF;
class HRFView;
class HrfDocument;
class PackageDock;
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
    // The window's teardown, in the one order decided here: the side panels'
    // rooms are let go first, so that no width is given back to a window
    // half gone; the shape dock's, the package dock's and the plot's signals
    // are cut, so that nothing writes from the document while the docks are
    // hidden; then the members go (the list of focused views, which no action
    // asks after this); last, Qt deletes the window's children in the order
    // they were made: the history, the shape dock, the side panels, the
    // file, export, clipboard and curve actions, the design (whose destructor
    // lets its room go and deletes its dock before its model), the
    // efficiency panel (which stops its computation and deletes its dock) and
    // the package dock. The document goes with the last of them that holds it.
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
    // The same HRF in each package's terms, in a dock hidden at start
    // (app/packages).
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
    // The views Export Plot and Copy work on: the HRF plot's and the Design
    // view's, each a child of the window.
    std::unique_ptr<FocusedViews> focusedViews_;
    QLabel *sampleCount = nullptr;  // child of the status bar
    // The central widget: the form, scrolled where the screen is too small for it.
    QScrollArea *contentScroll_ = nullptr;
    // Children of the window.
    ParameterHistory *history_ = nullptr;
    ShapeDock *shapeDock_ = nullptr;
    PackageDock *packageDock_ = nullptr;
    PanelRoom *sidePanels_ = nullptr;
    FileActions *files_ = nullptr;
    ExportActions *exports_ = nullptr;
    ClipboardActions *clipboard_ = nullptr;
    CurveActions *curves_ = nullptr;
    DesignActions *design_ = nullptr;
    EfficiencyActions *efficiency_ = nullptr;
    // The parameter rows' controls, in the table's order; children of the
    // parameters box.
    std::array<FloatField *, kParameterCount> fields{};
    std::array<Stepper *, kParameterCount> steppers{};
};
