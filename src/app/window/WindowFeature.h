#pragma once

#include <QString>

#include <cstddef>
#include <functional>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;

// The sections of the window's menus that features add to, in the order the
// menus show them; a separator ends each.
enum class MenuPlace {
    FileOpen,       // File: what opens, saves or overlays a file
    FileExport,     // File: exports
    FileSession,    // File: what the window does at start
    EditClipboard,  // Edit: copy and paste
    ViewCurves,     // View: curves beside the model
    ViewPanels,     // View: the side panels' switches
    MenuBar,        // a menu of the feature's own, before Help
};
inline constexpr std::size_t kMenuPlaceCount = static_cast<std::size_t>(MenuPlace::MenuBar) + 1;

// What the window gives its features, and the one way they change it: items
// in its menus' sections, panels docked beside the plot, and passing messages
// in the status bar. A feature is made with the host, and installs itself
// once every feature is made (WindowFeature::install), in the order the
// window lists them, which is also the order of their items in a section.
class FeatureHost {
public:
    // The window: where docks dock, and the parent of dialogs.
    virtual QMainWindow &window() = 0;
    virtual void addAction(MenuPlace place, QAction &action) = 0;
    // A submenu in a section, or with MenuPlace::MenuBar a menu of its own.
    virtual void addMenu(MenuPlace place, QMenu &menu) = 0;
    // A separator within a section, after what the feature put there so far.
    virtual void addSeparator(MenuPlace place) = 0;
    // A side panel: dock docks on the right of the plot, hidden, takes the
    // room wanted() measures of its own (PanelRoom) when shown, and its switch
    // (the dock's toggle, named as given) goes to View's panels.
    struct SidePanelSwitch {
        QString text;
        QString name;
        QString key;
    };
    virtual void addSidePanel(QDockWidget &dock, std::function<int()> wanted, const SidePanelSwitch &toggle) = 0;
    virtual void showMessage(const QString &text) = 0;

protected:
    ~FeatureHost() = default;
};

// A part of the window (files, exports, curves, the design…) that puts its
// menu items and docks into the window itself.
class WindowFeature {
public:
    virtual void install(FeatureHost &host) = 0;

protected:
    ~WindowFeature() = default;
};
