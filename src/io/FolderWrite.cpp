#include "io/FolderWrite.h"

#include "io/AtomicWrite.h"
#include "io/MessageText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>

#include <sys/stat.h>

QString writeTextFile(const QString &path, const std::string &text) {
    return writeAtomically(path, [&text](QIODevice &device) {
        return device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    });
}

bool isFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

namespace {

// What a new folder asks for; the user's umask takes its part away.
constexpr mode_t kNewFolderMode = 0777;

// Writes every file into a folder that does not exist yet: made whole beside it
// under a hidden name (with the permissions a new folder gets), then renamed,
// so that it appears complete or not at all.
QString writeNewFolder(const QString &path, const std::vector<FolderFile> &files) {
    const QFileInfo info(path);
    const QString staging = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    // The system's reason, for the folder the user named (the staging folder
    // is made where it would be, so the reason is the same).
    if (::mkdir(QFile::encodeName(staging).constData(), kNewFolderMode) != 0)
        return QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(errno));
    const QString stagingPrefix = QStringLiteral("cannot write %1/").arg(staging);
    for (const FolderFile &file : files) {
        QString problem = writeTextFile(staging + QLatin1Char('/') + file.name, file.text);
        if (problem.isEmpty()) continue;
        QDir(staging).removeRecursively();
        // Name the file where it was going, not the hidden folder.
        if (problem.startsWith(stagingPrefix))
            problem.replace(0, stagingPrefix.size(), QStringLiteral("cannot write %1/").arg(path));
        return problem;
    }
    if (!QDir().rename(staging, path)) {
        QDir(staging).removeRecursively();
        return QStringLiteral("cannot write %1: the folder could not be put in place").arg(path);
    }
    return {};
}

// Writes every file into an existing folder; if one fails, the files already
// written get their old content back (or are removed when they are new).
QString writeIntoFolder(const QString &path, const std::vector<FolderFile> &files) {
    const QDir folder(path);
    std::vector<std::pair<QString, std::optional<QByteArray>>> written;
    for (const FolderFile &each : files) {
        const QString file = folder.filePath(each.name);
        std::optional<QByteArray> old;
        if (QFileInfo(file).isFile()) {
            QFile reader(file);
            if (reader.open(QIODevice::ReadOnly)) old = reader.readAll();
        }
        const QString problem = writeTextFile(file, each.text);
        if (problem.isEmpty()) {
            written.emplace_back(file, std::move(old));
            continue;
        }
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        for (const auto &entry : written) {
            const QString &done = entry.first;
            const auto &content = entry.second;
            if (content) writeAtomically(done, [&](QIODevice &d) { return d.write(*content) == content->size(); });
            else QFile::remove(done);
        }
        return problem;
    }
    return {};
}

} // namespace

QString writeFolder(const QString &path, const std::vector<FolderFile> &files) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("cannot write %1: the files go into a folder, and this is a file").arg(path);
    return oneLineMessage(info.exists() ? writeIntoFolder(path, files) : writeNewFolder(path, files));
}
