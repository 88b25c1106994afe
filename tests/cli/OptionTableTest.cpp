#include "cli/CommandLineOptions.h"
#include "front/OptionHelp.h"
#include "io/TableText.h"
#include "model/Parameter.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(const QString &text) { return text.toStdString(); }

// --help's option lines by section: each heading ("Parameters") with the
// terms listed under it, in order.
struct HelpSection {
    QString heading;
    QStringList terms;
};

} // namespace

TEST(OptionTable, EveryOptionHasOneNameOfItsOwnAReaderAndHelp) {
    QSet<QString> names;
    QSet<QChar> shortNames;
    for (const OptionRow &row : optionRows()) {
        const QString name = tableText(row.name);
        EXPECT_FALSE(names.contains(name)) << "--" << row.name << " is in the table twice";
        names.insert(name);
        EXPECT_FALSE(name.isEmpty() || name.startsWith('-') || name.contains(' ') || name.contains('='))
            << "'" << row.name << "'";
        EXPECT_FALSE(row.description.empty()) << row.name;
        EXPECT_NE(optionReader(row), nullptr) << row.name;
        if (row.shortName) {
            EXPECT_FALSE(shortNames.contains(QLatin1Char(row.shortName))) << row.shortName;
            shortNames.insert(QLatin1Char(row.shortName));
        }
    }
    // Qt's parser drops an option whose name another has taken, and a short
    // name is a name like the long ones.
    for (const QChar letter : shortNames) EXPECT_FALSE(names.contains(QString(letter))) << str(QString(letter));
    // The readers are found by the rows' names: one each, none left over.
    QSet<QString> readers;
    for (const NamedOptionReader &reader : optionReaders()) {
        const QString name = tableText(reader.name);
        EXPECT_TRUE(names.contains(name)) << "a reader for --" << reader.name << ", which the table does not have";
        EXPECT_FALSE(readers.contains(name)) << "two readers for --" << reader.name;
        readers.insert(name);
    }
}

// The parameters' rows come from the parameter table, one under each key, and
// each reads its own parameter (and no other).
TEST(OptionTable, TheParametersRowsAreTheParameterTable) {
    std::vector<const OptionRow *> rows;
    for (const OptionRow &row : optionRows())
        if (row.category == OptionCategory::Parameters) rows.push_back(&row);
    ASSERT_EQ(rows.size(), kParameterCount);
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        const ParameterInfo &parameter = kParameters[i];
        const OptionRow &row = *rows[i];
        EXPECT_EQ(row.name, parameter.key);
        EXPECT_EQ(row.valueName, parameter.unit.empty() ? "NUMBER" : "SECONDS") << row.name;
        EXPECT_NE(row.description.find(parameter.name), std::string::npos) << row.description;
        CommandLineRequest request;
        EXPECT_EQ(optionReader(row)(QStringLiteral("1.5"), request), QString()) << row.name;
        for (const ParameterInfo &other : kParameters)
            EXPECT_EQ(request.parameters[parameterIndex(other.id)],
                      other.id == parameter.id ? std::optional<float>(1.5f) : std::nullopt)
                << row.name << " set " << other.key;
        EXPECT_EQ(str(optionReader(row)(QStringLiteral("abc"), request)), "'abc' is not a number") << row.name;
    }
}

// help2man reads --help into the manual page by its layout: a heading, then
// entries two spaces in whose wrapped lines start at the help's column. An
// option missing, listed twice, under another heading or with a line that
// breaks the layout would go wrong in --help and in the manual page alike.
TEST(OptionHelp, ListsEveryOptionOnceUnderItsCategorysHeading) {
    const QString help = QString::fromStdString(optionHelp(optionRows()));
    const QStringList lines = help.split('\n');
    ASSERT_TRUE(help.endsWith('\n'));

    std::vector<HelpSection> sections;
    int column = -1;
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        EXPECT_LE(line.size(), kHelpWidth) << str(line);
        if (line.isEmpty()) continue;
        if (!line.startsWith(' ')) {
            ASSERT_TRUE(line.endsWith(':')) << str(line);
            sections.push_back({line.chopped(1), {}});
            continue;
        }
        ASSERT_FALSE(sections.empty()) << str(line);
        const qsizetype helpAt = line.indexOf(QRegularExpression(QStringLiteral("\\S")), 2);
        if (line.startsWith(QStringLiteral("  ")) && line[2] != ' ') {
            // An entry: the term, then spaces up to the help's column.
            const QString term = line.mid(2, line.indexOf(QStringLiteral("  "), 2) - 2);
            sections.back().terms << term;
            if (column < 0) column = static_cast<int>(line.indexOf(QRegularExpression(QStringLiteral("\\S")),
                                                                   2 + term.size()));
            EXPECT_EQ(line.indexOf(QRegularExpression(QStringLiteral("\\S")), 2 + term.size()), column)
                << str(line);
        } else {
            EXPECT_EQ(helpAt, column) << "a wrapped line off the help's column: " << str(line);
        }
    }

    QStringList headings;
    for (const HelpSection &section : sections) headings << section.heading;
    QStringList expected;
    for (const OptionCategoryInfo &category : kOptionCategories) expected << tableText(category.heading);
    expected << QStringLiteral("Arguments");
    EXPECT_EQ(headings, expected);

    QMap<QString, QString> headingOf;
    for (const HelpSection &section : sections)
        for (const QString &term : section.terms) {
            EXPECT_FALSE(headingOf.contains(term)) << str(term) << " is listed twice";
            headingOf.insert(term, section.heading);
        }
    qsizetype listed = 0;
    for (const OptionRow &row : optionRows()) {
        const QString term = QString::fromStdString(optionTerm(row));
        EXPECT_EQ(str(headingOf.value(term)), std::string(optionCategoryInfo(row.category).heading)) << str(term);
        ++listed;
    }
    EXPECT_EQ(headingOf.size(), listed + 1) << "--help lists something besides the table's options and FILE";
    EXPECT_EQ(headingOf.value(QStringLiteral("FILE")), QStringLiteral("Arguments"));
}

TEST(OptionHelp, TermsShowHowTheValueIsGiven) {
    QMap<QString, QString> termOf;
    for (const OptionRow &row : optionRows()) termOf.insert(tableText(row.name), QString::fromStdString(optionTerm(row)));
    EXPECT_EQ(termOf.value("help"), "-h, --help");
    EXPECT_EQ(termOf.value("version"), "-v, --version");
    EXPECT_EQ(termOf.value("tr"), "--tr=SECONDS");
    EXPECT_EQ(termOf.value("ratio"), "--ratio=NUMBER");
    EXPECT_EQ(termOf.value("metrics"), "--metrics");
    EXPECT_EQ(termOf.value("orthogonalise"), "--orthogonalise=yes|no");
}

// Long help wraps at spaces, every word kept in order; a word wider than the
// column stands on a line of its own; a category without rows has no heading.
TEST(OptionHelp, WrapsHelpAtSpacesWithinTheWidthLosingNoWord) {
    const std::string longWord(70, 'x');
    const std::string description = "Fit the model to the curve in PATH and print the fitted parameters as one JSON "
                                    "object, then " + longWord + " and exit without opening a window.";
    const OptionRow rows[] = {
        {OptionCategory::Fit, "fit", "PATH", description},
        {OptionCategory::General, "help", "", "Show this help and exit.", false, 'h'},
    };
    const QString help = QString::fromStdString(optionHelp(rows));
    EXPECT_FALSE(help.contains("Parameters:")) << str(help);
    EXPECT_TRUE(help.startsWith("Options:\n  -h, --help  ")) << str(help);
    const qsizetype fitAt = help.indexOf("Fit:\n");
    ASSERT_GE(fitAt, 0) << str(help);
    const qsizetype argumentsAt = help.indexOf("\nArguments:\n");
    ASSERT_GT(argumentsAt, fitAt);
    QStringList words;
    for (const QString &line : help.mid(fitAt, argumentsAt - fitAt).split('\n').mid(1)) {
        if (line.isEmpty()) continue;
        if (!line.contains(QString::fromStdString(longWord))) EXPECT_LE(line.size(), kHelpWidth) << str(line);
        else EXPECT_EQ(line.trimmed(), QString::fromStdString(longWord)) << "the long word shares its line";
        words << line.split(' ', Qt::SkipEmptyParts);
    }
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.takeFirst(), "--fit=PATH");
    EXPECT_EQ(str(words.join(' ')), description);
}
