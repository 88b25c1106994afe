#include "io/DesignExport.h"

#include "io/FolderWrite.h"
#include "io/MessageText.h"
#include "model/NumberText.h"

#include <QFileInfo>

#include <optional>
#include <vector>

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

QString writeFslFolder(const DesignMatrix &matrix, const QString &path) {
    std::vector<FolderFile> files;
    for (const DesignColumn &column : matrix.columns) {
        if (!isFileName(column.name))
            return oneLineMessage(QStringLiteral("cannot write %1: the regressor \"%2\" cannot be a file name")
                                      .arg(path, QString::fromStdString(column.name)));
        files.push_back({QString::fromStdString(column.name) + QStringLiteral(".txt"), designColumnText(column)});
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("cannot write %1: FSL's files go into a folder, and this is a file").arg(path);
    return writeFolder(path, files);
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
    return oneLineMessage(writeTextFile(path, designText(matrix, format)));
}
