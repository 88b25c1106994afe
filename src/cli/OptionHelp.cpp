#include "cli/OptionHelp.h"

#include "io/TableText.h"

#include <QStringList>

#include <algorithm>
#include <string_view>

namespace {

constexpr int kIndent = 2;
// Between the widest option and its help.
constexpr int kGap = 2;

constexpr std::string_view kFileTerm = "FILE";
constexpr std::string_view kFileHelp = "A parameter file (.hrf.json) to start from; options override its values.";

// text broken at spaces into lines of at most width characters (a longer word
// stands alone on its line).
QStringList wrapped(const QString &text, int width) {
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        if (!line.isEmpty()) line += QLatin1Char(' ');
        line += word;
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// One entry: the term two spaces in, its help from column on, wrapped.
QString entry(const QString &term, const QString &help, int column) {
    const QString indent(kIndent, QLatin1Char(' '));
    const QStringList lines = wrapped(help, kHelpWidth - column);
    QString text = indent + term.leftJustified(column - kIndent);
    text += lines.join(QLatin1Char('\n') + QString(column, QLatin1Char(' ')));
    return text + QLatin1Char('\n');
}

} // namespace

QString optionTerm(const OptionRow &row) {
    QString term = QStringLiteral("--") + tableText(row.name);
    if (!row.isFlag()) term += QLatin1Char('=') + tableText(row.valueName);
    if (row.shortName) term = QStringLiteral("-%1, ").arg(QLatin1Char(row.shortName)) + term;
    return term;
}

QString optionHelp(std::span<const OptionRow> rows) {
    qsizetype widest = static_cast<qsizetype>(kFileTerm.size());
    for (const OptionRow &row : rows) widest = std::max(widest, optionTerm(row).size());
    const int column = kIndent + static_cast<int>(widest) + kGap;

    QStringList sections;
    for (const OptionCategoryInfo &category : kOptionCategories) {
        QString section;
        for (const OptionRow &row : rows)
            if (row.category == category.id)
                section += entry(optionTerm(row), QString::fromStdString(row.description), column);
        if (!section.isEmpty()) sections << tableText(category.heading) + QStringLiteral(":\n") + section;
    }
    sections << QStringLiteral("Arguments:\n") + entry(tableText(kFileTerm), tableText(kFileHelp), column);
    return sections.join(QLatin1Char('\n'));
}
