#include "io/DesignExport.h"

#include "io/AtomicWrite.h"
#include "io/MessageText.h"
#include "model/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

// A header field, quoted when it would otherwise split or break the line.
std::string headerField(const std::string &name, char separator) {
    if (name.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void appendTable(std::string &out, const DesignMatrix &matrix, char separator) {
    out += kDesignTimeColumn;
    for (const DesignColumn &column : matrix.columns) (out += separator) += headerField(column.name, separator);
    out += '\n';
    for (std::size_t row = 0; row < matrix.times.size(); ++row) {
        out += formatNumber(matrix.times[row]);
        for (const DesignColumn &column : matrix.columns) (out += separator) += formatNumber(column.values[row]);
        out += '\n';
    }
}

void appendAfni(std::string &out, const DesignMatrix &matrix) {
    for (std::size_t i = 0; i < matrix.columns.size(); ++i)
        out += "# column " + std::to_string(i) + ": " + matrix.columns[i].name + '\n';
    for (std::size_t row = 0; row < matrix.times.size(); ++row) {
        for (std::size_t i = 0; i < matrix.columns.size(); ++i) {
            if (i > 0) out += ' ';
            out += formatNumber(matrix.columns[i].values[row]);
        }
        out += '\n';
    }
}

QString writeText(const QString &path, const std::string &text) {
    return writeAtomically(path, [&text](QIODevice &device) {
        return device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    });
}

bool isFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// What a new folder asks for; the user's umask takes its part away.
constexpr mode_t kNewFolderMode = 0777;

QString evFileName(const DesignColumn &column) { return QString::fromStdString(column.name) + QStringLiteral(".txt"); }

// Writes every EV into a folder that does not exist yet: made whole beside it
// under a hidden name (with the permissions a new folder gets), then renamed,
// so that it appears complete or not at all.
QString writeNewFslFolder(const DesignMatrix &matrix, const QString &path) {
    const QFileInfo info(path);
    const QString staging = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    // The system's reason, for the folder the user named (the staging folder
    // is made where it would be, so the reason is the same).
    if (::mkdir(QFile::encodeName(staging).constData(), kNewFolderMode) != 0)
        return QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(errno));
    const QString stagingPrefix = QStringLiteral("cannot write %1/").arg(staging);
    for (const DesignColumn &column : matrix.columns) {
        QString problem = writeText(staging + QLatin1Char('/') + evFileName(column), designColumnText(column));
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

// Writes every EV into an existing folder; if one fails, the files already
// written get their old content back (or are removed when they are new).
QString writeIntoFslFolder(const DesignMatrix &matrix, const QString &path) {
    const QDir folder(path);
    std::vector<std::pair<QString, std::optional<QByteArray>>> written;
    for (const DesignColumn &column : matrix.columns) {
        const QString file = folder.filePath(evFileName(column));
        std::optional<QByteArray> old;
        if (QFileInfo(file).isFile()) {
            QFile reader(file);
            if (reader.open(QIODevice::ReadOnly)) old = reader.readAll();
        }
        const QString problem = writeText(file, designColumnText(column));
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

QString writeFslFolder(const DesignMatrix &matrix, const QString &path) {
    for (const DesignColumn &column : matrix.columns)
        if (!isFileName(column.name))
            return oneLineMessage(QStringLiteral("cannot write %1: the regressor \"%2\" cannot be a file name")
                                      .arg(path, QString::fromStdString(column.name)));
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("cannot write %1: FSL's files go into a folder, and this is a file").arg(path);
    return info.exists() ? writeIntoFslFolder(matrix, path) : writeNewFslFolder(matrix, path);
}

} // namespace

std::string designText(const DesignMatrix &matrix, SampleFormat format) {
    std::string out;
    if (format == SampleFormat::Afni) appendAfni(out, matrix);
    else appendTable(out, matrix, format == SampleFormat::Tsv ? '\t' : ',');
    return out;
}

std::string designColumnText(const DesignColumn &column) {
    std::string out;
    for (double value : column.values) (out += formatNumber(value)) += '\n';
    return out;
}

QString writeDesign(const DesignMatrix &matrix, SampleFormat format, const QString &path) {
    if (format == SampleFormat::Fsl) return oneLineMessage(writeFslFolder(matrix, path));
    return oneLineMessage(writeText(path, designText(matrix, format)));
}
