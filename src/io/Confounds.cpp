#include "io/Confounds.h"

#include "io/EventParsers.h"
#include "io/FileText.h"
#include "text/TextLines.h"
#include "model/NumberText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr std::string_view kMissing = "n/a";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many of the file's columns a refusal names before it counts the rest.
constexpr std::size_t kNamedColumns = 6;

using Result = Outcome<ConfoundTable>;

QString lineProblem(std::size_t line, const QString &problem) { return QStringLiteral("line %1: %2").arg(line).arg(problem); }

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The header's columns each pattern names, in the patterns' order, or the
// first pattern that names none.
Outcome<std::vector<std::size_t>> chosenColumns(const std::vector<std::string> &header, const QStringList &patterns) {
    std::vector<std::size_t> chosen;
    for (const QString &pattern : patterns) {
        const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern));
        bool any = false;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (!match.match(QString::fromStdString(header[i])).hasMatch()) continue;
            any = true;
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
        }
        if (!any) {
            QStringList named;
            for (std::size_t i = 0; i < std::min(header.size(), kNamedColumns); ++i) named << quotedEventText(header[i]);
            if (header.size() > kNamedColumns) named << QStringLiteral("%1 more").arg(header.size() - kNamedColumns);
            return Outcome<std::vector<std::size_t>>::failure(
                QStringLiteral("no column matches '%1'; the columns are %2").arg(pattern, named.join(QStringLiteral(", "))));
        }
    }
    return Outcome<std::vector<std::size_t>>::success(std::move(chosen));
}

} // namespace

Outcome<ConfoundTable> parseConfounds(std::string_view text, const QStringList &patterns) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line) && blank(line)) {}
    if (lines.number() == 0 || blank(line)) return Result::failure(QStringLiteral("no header row of column names"));
    const std::vector<std::string> header = splitTabFields(line);
    const Outcome<std::vector<std::size_t>> chosen = chosenColumns(header, patterns);
    if (!chosen.ok()) return Result::failure(lineProblem(lines.number(), chosen.error()));

    ConfoundTable table;
    for (std::size_t column : chosen.value()) table.columns.push_back({header[column], {}});
    // Whether each chosen column has had a number yet: before it, n/a is 0.
    std::vector<bool> started(table.columns.size(), false);
    std::vector<bool> filled(table.columns.size(), false);
    while (lines.next(line)) {
        if (blank(line)) continue;
        const std::vector<std::string> fields = splitTabFields(line);
        if (fields.size() != header.size())
            return Result::failure(
                lineProblem(lines.number(), QStringLiteral("%1 fields; the header has %2").arg(fields.size()).arg(header.size())));
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const std::string &field = fields[chosen.value()[c]];
            const QString name = quotedEventText(table.columns[c].name);
            if (field == kMissing) {
                if (started[c])
                    return Result::failure(lineProblem(
                        lines.number(), QStringLiteral("%1 is \"n/a\" after numbers; only a column's first rows may be")
                                            .arg(name)));
                filled[c] = true;
                table.columns[c].values.push_back(0.0);
                continue;
            }
            const NumberRead<double> number = readDouble(field);
            if (!number.ok() || !std::isfinite(number.value))
                return Result::failure(lineProblem(lines.number(), QStringLiteral("%1's value %2 is not a finite number")
                                                                       .arg(name, quotedEventText(field))));
            started[c] = true;
            table.columns[c].values.push_back(number.value);
        }
        if (++table.rows > kMaxDesignVolumes)
            return Result::failure(lineProblem(lines.number(), QStringLiteral("more than %1 rows").arg(kMaxDesignVolumes)));
    }
    if (table.rows == 0) return Result::failure(QStringLiteral("no rows below the header"));
    table.filledColumns = static_cast<std::size_t>(std::count(filled.begin(), filled.end(), true));
    return Result::success(std::move(table));
}

Outcome<ConfoundTable> readConfounds(const QString &path, const QStringList &patterns) {
    const Outcome<QByteArray> bytes = readFileText(path, kMaxConfoundsFileSize);
    if (!bytes.ok()) return Result::failure(bytes.error());
    Outcome<ConfoundTable> table =
        parseConfounds(std::string_view(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size())), patterns);
    if (!table.ok()) return Result::failure(path + QStringLiteral(": ") + table.error());
    return table;
}
