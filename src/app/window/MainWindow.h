#pragma once

#include "app/window/WindowFeature.h"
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
// menus' frame: the window's own items (Quit, Undo and Redo, Presets, the
// view's switches, About) and the sections its features fill. The features
// (files, exports, the clipboard, curves and fits, the design and its
// efficiency, the shape and package panels) are made here with the window as
// their host (FeatureHost), install their own menu items, docks and
// messages, and are joined here where one answers another.
class MainWindow : public QMainWindow, private FeatureHost {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The window's teardown, in the one order decided here: the side panels'
    // rooms are let go first, so that no width is given back to a window
    // half gone; the shape dock's, the package dock's and the plot's signals
    // are cut, so that nothing writes from the document while the docks are
    // hidden; then the members go (the list of focused views, which no action
    // asks after this); last, Qt deletes the window's children in the order
    // they were made: the history, the side panels' room, the shape and
    // package docks, the file, export, clipboard and curve actions, and the
    // design (whose destructor lets its room go, then deletes the Efficiency
    // panel, which stops its computation and deletes its dock, then its own
    // dock, and last its model). The document goes with the last of them
    // that holds it.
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
    // FeatureHost: what the features add to the window.
    QMainWindow &window() override { return *this; }
    void addAction(MenuPlace place, QAction &action) override;
    void addMenu(MenuPlace place, QMenu &menu) override;
    void addSeparator(MenuPlace place) override;
    void addSidePanel(QDockWidget &dock, std::function<int()> wanted, const SidePanelSwitch &toggle) override;
    void showMessage(const QString &text) override;

    void buildParameterRows();
    void connectControls();
    // The menus with the window's own items and the features' sections.
    void createMenus();
    void createEditMenu();
    void createViewMenu();
    // Edit ▸ Presets.
    void createPresetsMenu(QMenu &editMenu);
    // Makes the features, lets each install itself, and joins them.
    void createFeatures();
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
    QMenu *editMenu_ = nullptr;     // owned by the menu bar
    QMenu *presetsMenu_ = nullptr;  // owned by the Edit menu
    // Where each menu place's items go: the menu (or the menu bar) and the
    // item they go before (none: at the end).
    struct MenuSection {
        QWidget *menu = nullptr;
        QAction *before = nullptr;
    };
    std::array<MenuSection, kMenuPlaceCount> sections_{};
    // The parameter rows' controls, in the table's order; children of the
    // parameters box.
    std::array<FloatField *, kParameterCount> fields{};
    std::array<Stepper *, kParameterCount> steppers{};
};
