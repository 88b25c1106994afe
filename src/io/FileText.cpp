#include "io/FileText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr std::int64_t kMegabyte = std::int64_t{1} << 20;

using Result = Outcome<QByteArray>;

} // namespace

QString sizeText(std::int64_t bytes) {
    if (bytes % kMegabyte == 0) return QStringLiteral("%1 MB").arg(bytes / kMegabyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

Outcome<QByteArray> readFileText(const QString &path, std::int64_t maxSize) {
    QFile file(path);
    // Qt opens a folder without complaint on some systems; say what it is.
    if (QFileInfo(path).isDir()) return Result::failure(QStringLiteral("%1: it is a folder").arg(path));
    if (!file.open(QIODevice::ReadOnly)) return Result::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const auto tooLarge = [&] {
        return Result::failure(QStringLiteral("%1: larger than %2; not read").arg(path, sizeText(maxSize)));
    };
    // The size of what was opened, not of what the path names now.
    if (!file.isSequential() && file.size() > maxSize) return tooLarge();
    // Read in pieces up to one byte past the limit, into room for what the
    // file holds now: asking Qt for maxSize + 1 bytes at once would allocate
    // them all, however small the file.
    QByteArray text;
    if (!file.isSequential()) text.reserve(file.size() + 1);
    constexpr std::int64_t kPiece = std::int64_t{1} << 16;
    char piece[kPiece];
    while (text.size() <= maxSize) {
        const qint64 read = file.read(piece, std::min<qint64>(kPiece, maxSize + 1 - text.size()));
        if (read <= 0) break;
        text.append(piece, read);
    }
    if (file.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (text.size() > maxSize) return tooLarge();
    return Result::success(std::move(text));
}
