/*
 * Builds the dock hidden and lets it dock only at the window's bottom or top.
 */
#include "app/design/DesignDock.h"

#include <QMainWindow>

DesignDock::DesignDock(QMainWindow &window) : QDockWidget(tr("Design"), &window) {
    setObjectName(QStringLiteral("designDock"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    hide();
}
