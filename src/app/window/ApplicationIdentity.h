#pragma once

#include <QIcon>
#include <QString>

// How the desktop knows hrfplot. Both are meant for main(), once the
// QGuiApplication exists:
//
//     QGuiApplication::setWindowIcon(applicationIcon());
//     QGuiApplication::setDesktopFileName(applicationId());

// The reverse-DNS application id, without ".desktop": the installed desktop
// entry is <id>.desktop and the icon <id>.svg, and a desktop matches a running
// window to its entry by this name.
QString applicationId();

// The application's icon, from the SVG compiled into this library. Rendering it
// needs a QGuiApplication and Qt's SVG plugins (Debian: libqt6svg6); without
// them the icon is null and windows keep the platform's default.
QIcon applicationIcon();
