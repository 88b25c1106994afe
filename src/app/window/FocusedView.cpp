/*
 * Picks the first added view holding focus, else the main one.
 */
#include "app/window/FocusedView.h"

FocusedView &FocusedViews::focused() const {
    for (FocusedView *view : others_)
        if (view->holdsFocus()) return *view;
    return main_;
}
