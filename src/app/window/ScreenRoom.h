#pragma once

#include <QSize>
#include <Qt>

class QDockWidget;
class QWidget;

// The room a window may take on its screen: the screen's available area less
// the window's frame (before the window manager has framed it, the height of
// the title bar it will add). Unbounded when the window has no screen.
QSize roomForWindow(const QWidget &window);

// Floats a dock whose room beside the window would take the window off its
// screen: at its own size, within the screen's available area, against the
// given edges of that area (Qt::AlignRight for a side panel, Qt::AlignBottom
// for one below).
void floatDockOnScreen(QDockWidget &dock, const QWidget &window, Qt::Alignment edges);
