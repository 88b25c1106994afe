#include "app/window/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppSettings {

QSettings store() { return QSettings(QStringLiteral("hrfplot"), QStringLiteral("hrfplot")); }

QString lastFolder() {
    // A folder given to a file dialog that does not exist makes the dialog
    // open its parent with the missing name typed in the name box: only a
    // folder that is there is offered. Many homes have no Documents folder.
    const QStringList candidates{store().value(QStringLiteral("lastFolder")).toString(),
                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
    for (const QString &folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

void rememberFolder(const QString &path) {
    store().setValue(QStringLiteral("lastFolder"), QFileInfo(path).absolutePath());
}

} // namespace AppSettings
