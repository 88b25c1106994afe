/*
 * Turns the program's arguments into a CommandLineRequest, with the rows of optionRows() driving
 * every stage. The constructor registers each row with the parser, readArguments() splits the
 * arguments and leaves the result in parser_, and readValues() then hands each value to its row's
 * reader, so it must run second. Each step returns a problem text, empty on success, and parse()
 * turns the first problem into a refusal.
 */
#include "cli/CommandLine.h"

#include "cli/CommandLineOptions.h"
#include "cli/CommandLinePlan.h"
#include "front/OptionHelp.h"
#include "io/MessageText.h"
#include "io/TableText.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Starts from a fresh request, so nothing half read from the refused command line reaches the
// caller.
CommandLineRequest refusal(const QString &error) {
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Refuse;
    // The parser's own messages quote arguments too, which may hold line breaks.
    request.error = oneLineMessage(error);
    return request;
}

} // namespace

bool CommandLineRequest::setsParameters() const {
    if (!parameterFile.isEmpty() || preset || !fromText.isEmpty()) return true;
    // Tests whether a value is present, not what it is: "--onset 0" counts as setting a parameter.
    for (const std::optional<float> &value : parameters)
        if (value) return true;
    return false;
}

CommandLine::CommandLine() {
    // "-tr 2" is taken as "--tr 2", not as the letters t and r.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow &row : optionRows()) {
        QStringList names{tableText(row.name)};
        // A zero shortName means the row has none. The long name is registered either way, so the
        // lookups below can use it alone.
        if (row.shortName) names.prepend(QString(QLatin1Char(row.shortName)));
        if (row.isFlag()) parser_.addOption(QCommandLineOption(names, QString::fromStdString(row.description)));
        else
            parser_.addOption(
                QCommandLineOption(names, QString::fromStdString(row.description), tableText(row.valueName)));
    }
}

CommandLineRequest CommandLine::parse(const QStringList &arguments) {
    CommandLineRequest request;
    if (const QString problem = readArguments(arguments, request); !problem.isEmpty()) return refusal(problem);
    // Returns before any value is read, so "--help --tr=abc" still shows the help.
    if (request.action == CommandLineRequest::Action::ShowHelp ||
        request.action == CommandLineRequest::Action::ShowVersion)
        return request;
    if (const QString problem = readValues(request); !problem.isEmpty()) return refusal(problem);
    if (const QString problem = planRequest(request); !problem.isEmpty()) return refusal(problem);
    return request;
}

QString CommandLine::readArguments(const QStringList &arguments, CommandLineRequest &request) {
    if (!parser_.parse(arguments)) return parser_.errorText();
    // Help and version win over everything else.
    for (const OptionRow &row : optionRows()) {
        if (row.category != OptionCategory::General || !parser_.isSet(tableText(row.name))) continue;
        // The first such row in table order decides when several are given, and the checks below
        // are skipped.
        return optionReader(row)({}, request);
    }
    // A second value would silently replace the first: a script that sets
    // an option twice has a mistake in it.
    QSet<QString> repeatable;
    for (const OptionRow &row : optionRows())
        if (row.repeatable) repeatable.insert(tableText(row.name));
    QSet<QString> seen;
    // The parser lists a name once per occurrence: "--tr 1 --tr 2" yields tr twice, and the second
    // is refused.
    for (const QString &name : parser_.optionNames()) {
        if (seen.contains(name) && !repeatable.contains(name))
            return QStringLiteral("--%1 is given more than once; give each option once").arg(name);
        seen.insert(name);
    }
    const QStringList files = parser_.positionalArguments();
    if (files.size() > 1)
        return QStringLiteral("more than one parameter file: '%1' and '%2'").arg(files[0], files[1]);
    if (!files.isEmpty()) request.parameterFile = files.front();
    return {};
}

QString CommandLine::readValues(CommandLineRequest &request) const {
    for (const OptionRow &row : optionRows()) {
        const QString name = tableText(row.name);
        if (!parser_.isSet(name)) continue;
        // A flag has no values in the parser; the single null string makes the loop run its reader
        // once.
        const QStringList values = row.isFlag() ? QStringList{QString()} : parser_.values(name);
        for (const QString &value : values) {
            // Catches "--tr=", which the parser itself accepts.
            if (!row.isFlag() && value.isEmpty()) return QStringLiteral("--%1: the value is empty").arg(name);
            if (const QString problem = optionReader(row)(value, request); !problem.isEmpty())
                return QStringLiteral("--%1: %2").arg(name, problem);
        }
    }
    return {};
}

QString CommandLine::helpText() const {
    // The program's name as it was run, as usage lines give it.
    const QString program = QCoreApplication::arguments().value(0, QStringLiteral("hrfplot"));
    return QString::fromStdString(commandLineHelp(program.toStdString()));
}

// The leading :: picks the free function; the bare name would find this member instead.
QString CommandLine::versionText() { return QString::fromStdString(::versionText()); }
