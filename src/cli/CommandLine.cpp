#include "cli/CommandLine.h"

#include "cli/CommandLineOptions.h"
#include "cli/CommandLinePlan.h"
#include "cli/OptionHelp.h"
#include "io/MessageText.h"
#include "io/TableText.h"

#include <QCoreApplication>
#include <QSet>

namespace {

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
    for (const std::optional<float> &value : parameters)
        if (value) return true;
    return false;
}

CommandLine::CommandLine() {
    // "-tr 2" is taken as "--tr 2", not as the letters t and r.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow &row : optionRows()) {
        QStringList names{tableText(row.name)};
        if (row.shortName) names.prepend(QString(QLatin1Char(row.shortName)));
        if (row.isFlag()) parser_.addOption(QCommandLineOption(names, tableText(row.description)));
        else parser_.addOption(QCommandLineOption(names, tableText(row.description), tableText(row.valueName)));
    }
}

CommandLineRequest CommandLine::parse(const QStringList &arguments) {
    CommandLineRequest request;
    if (const QString problem = readArguments(arguments, request); !problem.isEmpty()) return refusal(problem);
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
        return row.read({}, request);
    }
    // A second value would silently replace the first: a script that sets
    // an option twice has a mistake in it.
    QSet<QString> repeatable;
    for (const OptionRow &row : optionRows())
        if (row.repeatable) repeatable.insert(tableText(row.name));
    QSet<QString> seen;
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
        const QStringList values = row.isFlag() ? QStringList{QString()} : parser_.values(name);
        for (const QString &value : values) {
            if (!row.isFlag() && value.isEmpty()) return QStringLiteral("--%1: the value is empty").arg(name);
            if (const QString problem = row.read(value, request); !problem.isEmpty())
                return QStringLiteral("--%1: %2").arg(name, problem);
        }
    }
    return {};
}

QString CommandLine::helpText() const {
    // The program's name as it was run, as usage lines give it.
    const QString program = QCoreApplication::arguments().value(0, QStringLiteral("hrfplot"));
    return QStringLiteral("Usage: %1 [options] [FILE]\n"
                          "Plots the double-gamma haemodynamic response function, or writes its samples to a "
                          "file.\n\n")
               .arg(program) +
           optionHelp(optionRows()) +
           QStringLiteral("\nExamples:\n"
                          "  hrfplot --tr=1.5 --onset=-2           open the window with these values\n"
                          "  hrfplot saved.hrf.json --ratio=8      a saved file, one value changed\n"
                          "  hrfplot --tr=2 --export=hrf.1D        AFNI: one HRF value per TR\n"
                          "  hrfplot --export=basis.txt            FSL custom basis, every 0.05 s\n"
                          "  hrfplot --tr=0.8 --export=hrf.csv     time,response,undershoot,hrf per TR\n"
                          "  hrfplot --export=- --format=tsv       the same as TSV on the standard output\n"
                          "  hrfplot --derivatives --export=d.csv  with the time and dispersion derivatives\n"
                          "  hrfplot --export=hrf.1D --normalise=peak   AFNI's scaling: a peak of 1\n"
                          "  hrfplot --export-plot=hrf.svg --size=1200x800   the plot as SVG\n"
                          "  hrfplot --response-delay=5 --metrics  peak, width, undershoot ... as JSON\n"
                          "  hrfplot --fit=canonical.csv           the parameters that draw a curve, as JSON\n"
                          "  hrfplot --fit=hrf.1D --fit-dt=0.5     the same for one value every 0.5 s\n"
                          "  hrfplot --fit=hrf.csv --fit-hold=onset   a fit with the onset kept at 0\n"
                          "  hrfplot --tr=0.8 --events=run_events.tsv --export-design=design.tsv   a BIDS run's regressors\n"
                          "  hrfplot --preset=glover --as=spm      Glover's HRF as an spm_hrf line\n"
                          "  hrfplot --from='[6 16 1 1 6 0 32]' --as=afni   SPM's p vector in AFNI's terms\n"
                          "\nNumbers are read as in the window's fields: 1e-3, -2 (or with the minus sign\n"
                          "U+2212), inf and nan.\n"
                          "\nExit status: 0 done, 1 a file or the standard output could not be written or\n"
                          "the curve does not fit the model (the fit's JSON is printed all the same), 2 a\n"
                          "wrong command line, a parameter file, curve file or events file that cannot be\n"
                          "used, or an export with no samples or with samples that are not finite numbers.\n");
}

QString CommandLine::versionText() { return QStringLiteral("hrfplot " HRFPLOT_VERSION); }
