#include "cli/CommandLine.h"

#include "cli/CommandLineOptions.h"
#include "cli/CommandLinePlan.h"
#include "cli/DesignCommandLine.h"
#include "io/MessageText.h"
#include "model/NumberText.h"

#include <QSet>

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString describe(const ParameterInfo &row) {
    QString description = text(row.name);
    if (!row.unit.empty()) description += QStringLiteral(" in ") + text(row.unit);
    return description + QStringLiteral(" (default %1).").arg(QString::fromStdString(formatNumber(row.defaultValue)));
}

CommandLineRequest refusal(const QString &error) {
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Refuse;
    // The parser's own messages quote arguments too, which may hold line breaks.
    request.error = oneLineMessage(error);
    return request;
}

// Reads one option's value with its reader, or says why not, naming it.
template <typename Reader>
QString readOption(const QString &name, const QStringList &values, bool isFlag, Reader read) {
    if (values.isEmpty() && !isFlag) return {};
    const QString value = isFlag ? QString() : values.front();
    if (!isFlag && value.isEmpty()) return QStringLiteral("--%1: the value is empty").arg(name);
    const QString problem = read(value);
    return problem.isEmpty() ? QString() : QStringLiteral("--%1: %2").arg(name, problem);
}

} // namespace

bool CommandLineRequest::setsParameters() const {
    if (!parameterFile.isEmpty() || preset || !fromText.isEmpty()) return true;
    for (const std::optional<float> &value : parameters)
        if (value) return true;
    return false;
}

CommandLine::CommandLine()
    : helpOption_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")),
      versionOption_({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")) {
    // "-tr 2" is taken as "--tr 2", not as the letters t and r.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setApplicationDescription(
        QStringLiteral("Plots the double-gamma haemodynamic response function, or writes its samples to a file."));
    parser_.addOption(helpOption_);
    parser_.addOption(versionOption_);
    for (const ParameterInfo &row : kParameters)
        parser_.addOption(QCommandLineOption(text(row.key), describe(row),
                                             row.unit.empty() ? QStringLiteral("NUMBER") : QStringLiteral("SECONDS")));
    for (const OptionRow &row : optionRows()) {
        if (row.isFlag())
            parser_.addOption(QCommandLineOption(text(row.name), text(row.description)));
        else
            parser_.addOption(QCommandLineOption(text(row.name), text(row.description), text(row.valueName)));
    }
    addDesignOptions(parser_);
    parser_.addPositionalArgument(QStringLiteral("FILE"),
                                  QStringLiteral("A parameter file (.hrf.json) to start from; options override its "
                                                 "values."),
                                  QStringLiteral("[FILE]"));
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
    if (parser_.isSet(helpOption_)) {
        request.action = CommandLineRequest::Action::ShowHelp;
        return {};
    }
    if (parser_.isSet(versionOption_)) {
        request.action = CommandLineRequest::Action::ShowVersion;
        return {};
    }
    // A second value would silently replace the first: a script that sets
    // an option twice has a mistake in it.
    QSet<QString> seen;
    for (const QString &name : parser_.optionNames()) {
        if (seen.contains(name) && !isRepeatableDesignOption(name))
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
    for (const ParameterInfo &row : kParameters) {
        const QString name = text(row.key);
        const QString problem = readOption(name, parser_.values(name), false, [&](const QString &value) {
            return readParameterOption(row.id, value, request);
        });
        if (!problem.isEmpty()) return problem;
    }
    for (const OptionRow &row : optionRows()) {
        const QString name = text(row.name);
        if (!parser_.isSet(name)) continue;
        const QString problem = readOption(name, parser_.values(name), row.isFlag(),
                                           [&](const QString &value) { return row.read(value, request); });
        if (!problem.isEmpty()) return problem;
    }
    return readDesignOptions(parser_, request.design);
}

QString CommandLine::helpText() const {
    return parser_.helpText() +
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
