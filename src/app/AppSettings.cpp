#include "app/AppSettings.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace AppSettings {

QSettings store() { return QSettings(QStringLiteral("hrfplot"), QStringLiteral("hrfplot")); }

QString lastFolder() {
    const QString folder = store().value(QStringLiteral("lastFolder")).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir()
               ? folder
               : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void rememberFolder(const QString &path) {
    store().setValue(QStringLiteral("lastFolder"), QFileInfo(path).absolutePath());
}

} // namespace AppSettings
