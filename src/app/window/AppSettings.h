#pragma once

#include <QSettings>
#include <QString>

// What the window remembers between runs (geometry, folders, recent files,
// the last session), in the user's settings under "hrfplot".
namespace AppSettings {

QSettings store();
// The folder of the last file opened or written, while it exists; else the
// user's documents folder where there is one, else the home folder.
QString lastFolder();
// Remembers the folder of path for the next file dialog.
void rememberFolder(const QString &path);

} // namespace AppSettings
