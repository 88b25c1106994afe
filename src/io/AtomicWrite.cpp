#include "io/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>

#include <unistd.h>

namespace {

QString failure(const QString &path, const QString &reason) {
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

bool givesReason(const QFileDevice &file) {
    const QString reason = file.errorString();
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

// The reason a device gave, or a fallback when it gave none.
QString reasonOf(const QFileDevice &file) {
    return givesReason(file) ? file.errorString() : QStringLiteral("the write failed");
}

// The reason a failed write of the file gave. A write the system cut short
// (the disk filled during it) is no error to Qt and comes without one; the
// next write of what is left fails at once, and says why.
QString reasonOfFailedWrite(QFileDevice &file) {
    if (!givesReason(file)) file.flush();
    return reasonOf(file);
}

// Empty when what was written reached the disk, otherwise the system's
// reason. A file system that cannot sync (EINVAL) has nothing to report.
QString syncFailure(const QFileDevice &file) {
    if (::fsync(file.handle()) == 0 || errno == EINVAL) return {};
    return qt_error_string(errno);
}

} // namespace

QString writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent) {
    if (path.isEmpty()) return QStringLiteral("cannot write a file without a name");
    const QFileInfo info(path);
    if (info.isDir()) return failure(path, QStringLiteral("it is a folder"));

    if (info.exists() && !info.isFile()) {
        // Replacing a device node with a regular file (which QSaveFile would
        // do when allowed to) would break the device for everyone.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return failure(path, reasonOf(file));
        const bool written = writeContent(file) && file.flush();
        if (!written || file.error() != QFileDevice::NoError) return failure(path, reasonOf(file));
        file.close();
        if (file.error() != QFileDevice::NoError) return failure(path, reasonOf(file));
        return {};
    }

    QSaveFile file(path);
    // QSaveFile words a read-only file its own way; the system's words are
    // what every other refusal gives.
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, info.exists() && !info.isWritable() ? qt_error_string(EACCES) : reasonOf(file));
    // What is still buffered is written here, not by commit(): QSaveFile
    // notices a failed write only while content is being written, so a whole
    // file small enough to sit in the buffer, written out by commit() onto a
    // full disk, would replace the old file cut short and report success.
    // The sync is checked too (commit() ignores it): some file systems report
    // a lack of space only then.
    const QString reason = writeContent(file) && file.flush() ? syncFailure(file) : reasonOfFailedWrite(file);
    if (!reason.isEmpty()) {
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit()) return failure(path, reasonOf(file));
    return {};
}

void startWritingToDisk(QIODevice &device) {
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    if (file == nullptr || file->handle() < 0) return;
    // Only a request: its failure (a pipe, a full disk) is the final sync's to
    // report, or nothing to report at all.
    static_cast<void>(::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE));
}
