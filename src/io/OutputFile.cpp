#include "io/OutputFile.h"

#include "io/AtomicWrite.h"

#include <QFile>

#include <cstdio>

namespace {

QString writeStandardOutput(const std::function<bool(QIODevice &)> &writeContent) {
    QFile out;
    // The C library's own stream, so that what was printed before comes first.
    if (out.open(stdout, QIODevice::WriteOnly) && writeContent(out) && out.flush()) return {};
    const QString reason = out.errorString();
    return QStringLiteral("cannot write to %1: %2")
        .arg(QLatin1String(kStandardOutputName),
             reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("the write failed") : reason);
}

} // namespace

QString writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writeContent) {
    if (path == QLatin1String(kStandardOutputPath)) return writeStandardOutput(writeContent);
    return writeAtomically(path, writeContent);
}
