#pragma once

#include "app/window/PictureExport.h"
#include "plot/PlotFrame.h"

#include <QSize>

#include <optional>
#include <vector>

// What File ▸ Export Plot and Edit ▸ Copy ask of the view they work on: the
// HRF plot's view, or another view (the Design view) while it has the
// keyboard focus. The file and clipboard actions know views only through
// this, so that a feature adds a view without their knowing it.
class FocusedView {
public:
    // A picture as Export Plot saves it: its drawing and its size in points.
    struct Picture {
        PlotExport::Drawing drawing;
        QSize size;
    };

    // Whether the keyboard focus is in the view now.
    virtual bool holdsFocus() const = 0;
    // The view's picture with the titles and legend extras asks for, at least
    // as large as mainSize (the HRF plot's size); nothing when it has nothing
    // to show now, and the HRF plot is saved instead.
    virtual std::optional<Picture> picture(const PlotExtras &extras, QSize mainSize) const = 0;
    // Edit ▸ Copy on the view; false when it leaves the copy to the window
    // (the HRF plot: its samples and its picture).
    virtual bool copy() = 0;

protected:
    ~FocusedView() = default;
};

// The views of the window the file and clipboard actions can work on: the
// HRF plot's, and those the features add. Each view outlives the window's
// actions (see MainWindow's teardown).
class FocusedViews {
public:
    explicit FocusedViews(FocusedView &main) : main_(main) {}

    // Another view, asked before the main one.
    void add(FocusedView &view) { others_.push_back(&view); }
    // The view that holds the focus, or the HRF plot's when none does.
    FocusedView &focused() const;
    FocusedView &main() const { return main_; }

private:
    FocusedView &main_;
    std::vector<FocusedView *> others_;  // not owned
};
