#include "app/CommandLine.h"
#include "app/DesignCommandLine.h"
#include "app/TableText.h"

#include "io/MessageText.h"
#include "io/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <variant>

namespace {

// An option other than a parameter: with a value name, it takes text for a
// QString member; without, it is a flag setting a bool member. Adding an
// option is adding a row (and the member it fills).
struct OptionRow {
    const char *name;
    const char *valueName;
    const char *description;
    std::variant<QString CommandLineRequest::*, bool CommandLineRequest::*> member;
};

const OptionRow kOptionRows[] = {
    {"export", "PATH",
     "Write the samples to PATH and exit without opening a window. The format follows the extension: .csv, "
     ".tsv, .1D (AFNI) or .txt (FSL custom basis, sampled every 0.05 s).",
     &CommandLineRequest::exportPath},
    {"format", "FORMAT", "The export's format, whatever the extension: csv, tsv, 1d or fsl.",
     &CommandLineRequest::formatName},
    {"export-plot", "PATH",
     "Draw the plot to PATH (.png, .svg or .pdf) and exit without opening a window; needs no display.",
     &CommandLineRequest::exportPlotPath},
    {"size", "WxH", "The size of --export-plot's plot in points (pixels of a PNG), e.g. 1200x800; 800x500 if not given.",
     &CommandLineRequest::sizeText},
    {"metrics", nullptr,
     "Print the shape of the HRF (peak, width, undershoot, zero crossing, area, the largest sample, SPM's p) as one "
     "JSON object and exit without opening a window.",
     &CommandLineRequest::metrics},
    {"fit", "PATH",
     "Fit the model to the curve in PATH, print the fitted parameters as one JSON object and exit without opening "
     "a window. PATH is a CSV or TSV with a header line (a \"time\" column in seconds, and the values: the \"hrf\" "
     "column, the only other one or --fit-column's) or a file of one value a line (.1D, .txt, .dat...). Not with "
     "--export, --export-plot or --metrics: run those separately.",
     &CommandLineRequest::fitPath},
    {"fit-dt", "SECONDS",
     "For --fit on a file of one value a line: the seconds between its values; the repetition time (--tr, or the "
     "parameter file's) if not given.",
     &CommandLineRequest::fitIntervalText},
    {"fit-column", "NAME", "For --fit on a CSV or TSV with several columns of values: the one to fit.",
     &CommandLineRequest::fitColumn},
};


QString describe(const ParameterInfo &row) {
    QString text = tableText(row.name);
    if (!row.unit.empty()) text += QStringLiteral(" in ") + tableText(row.unit);
    return text + QStringLiteral(" (default %1).").arg(QString::fromStdString(formatNumber(row.defaultValue)));
}

CommandLineRequest refusal(const QString &error) {
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Refuse;
    // The parser's own messages quote arguments too, which may hold line breaks.
    request.error = oneLineMessage(error);
    return request;
}

// The value of a parameter option, or why there is none.
std::variant<float, QString> parameterValue(std::string_view key, const QString &text) {
    const QString option = QStringLiteral("--") + tableText(key);
    if (text.isEmpty()) return option + QStringLiteral(": the value is empty");
    const NumberParse number = parseNumber(text.toStdString());
    if (number.status == NumberParse::Status::OutOfRange)
        return option + QStringLiteral(": '%1' is beyond single precision's range").arg(text);
    if (!number.ok()) return option + QStringLiteral(": '%1' is not a number").arg(text);
    return number.value;
}

} // namespace

bool CommandLineRequest::setsParameters() const {
    if (!parameterFile.isEmpty()) return true;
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
        parser_.addOption(QCommandLineOption(tableText(row.key), describe(row),
                                             row.unit.empty() ? QStringLiteral("NUMBER") : QStringLiteral("SECONDS")));
    for (const OptionRow &row : kOptionRows) {
        if (row.valueName != nullptr)
            parser_.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromLatin1(row.description),
                                                 QString::fromLatin1(row.valueName)));
        else
            parser_.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromLatin1(row.description)));
    }
    addDesignOptions(parser_);
    parser_.addPositionalArgument(QStringLiteral("FILE"),
                                  QStringLiteral("A parameter file (.hrf.json) to start from; options override its "
                                                 "values."),
                                  QStringLiteral("[FILE]"));
}

CommandLineRequest CommandLine::parse(const QStringList &arguments) {
    if (!parser_.parse(arguments)) return refusal(parser_.errorText());

    CommandLineRequest request;
    if (parser_.isSet(helpOption_)) {
        request.action = CommandLineRequest::Action::ShowHelp;
        return request;
    }
    if (parser_.isSet(versionOption_)) {
        request.action = CommandLineRequest::Action::ShowVersion;
        return request;
    }

    for (const ParameterInfo &row : kParameters) {
        // Every value given must be a number; the last one counts.
        for (const QString &text : parser_.values(tableText(row.key))) {
            const std::variant<float, QString> value = parameterValue(row.key, text);
            if (const QString *error = std::get_if<QString>(&value)) return refusal(*error);
            request.parameters[parameterIndex(row.id)] = std::get<float>(value);
        }
    }
    for (const OptionRow &row : kOptionRows) {
        const QString name = QString::fromLatin1(row.name);
        if (const auto *text = std::get_if<QString CommandLineRequest::*>(&row.member)) {
            if (parser_.isSet(name) && parser_.value(name).isEmpty())
                return refusal(QStringLiteral("--%1: the value is empty").arg(name));
            request.*(*text) = parser_.value(name);
        } else {
            request.*std::get<bool CommandLineRequest::*>(row.member) = parser_.isSet(name);
        }
    }

    const QStringList files = parser_.positionalArguments();
    if (files.size() > 1)
        return refusal(QStringLiteral("more than one parameter file: '%1' and '%2'").arg(files[0], files[1]));
    if (!files.isEmpty()) request.parameterFile = files.front();

    if (hasDesignOptions(parser_)) {
        if (!request.exportPath.isEmpty() && !request.formatName.isEmpty())
            return refusal(QStringLiteral("--format: with both --export and --export-design it is unclear which it is "
                                          "for; run them separately"));
        std::variant<DesignJob, QString> job = designJobFrom(parser_, request.exportPath.isEmpty() ? request.formatName : QString());
        if (const QString *error = std::get_if<QString>(&job)) return refusal(*error);
        request.design = std::move(std::get<DesignJob>(job));
        request.action = CommandLineRequest::Action::Export;
    }
    if (!request.formatName.isEmpty() && !(request.design && request.exportPath.isEmpty())) {
        request.exportFormat = sampleFormatForName(request.formatName);
        if (!request.exportFormat)
            return refusal(QStringLiteral("--format: unknown format '%1'; use %2")
                               .arg(request.formatName, tableText(kSampleFormatNames)));
        if (request.exportPath.isEmpty()) return refusal(QStringLiteral("--format is for --export; give --export=PATH"));
    }
    if (!request.exportPath.isEmpty()) {
        if (!request.exportFormat) request.exportFormat = sampleFormatForPath(request.exportPath);
        if (!request.exportFormat)
            return refusal(QStringLiteral("--export: cannot tell the format of '%1' from its extension (.csv, .tsv, "
                                          ".1D or .txt); give --format with %2")
                               .arg(request.exportPath, tableText(kSampleFormatNames)));
        request.action = CommandLineRequest::Action::Export;
    }
    if (!request.sizeText.isEmpty()) {
        if (request.exportPlotPath.isEmpty())
            return refusal(QStringLiteral("--size is for --export-plot; give --export-plot=PATH"));
        const QStringList sides = request.sizeText.split(QLatin1Char('x'));
        bool wide = false, high = false;
        const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
        const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
        const int most = CommandLineRequest::kMaxPlotSide;
        if (!wide || !high || width < 1 || height < 1 || width > most || height > most)
            return refusal(QStringLiteral("--size: '%1' is not a size such as 800x500 (each side 1 to %2)")
                               .arg(request.sizeText)
                               .arg(most));
        request.plotWidth = width;
        request.plotHeight = height;
    }
    if (!request.exportPlotPath.isEmpty()) {
        const QString suffix = request.exportPlotPath.section(QLatin1Char('.'), -1).toLower();
        if (!request.exportPlotPath.contains(QLatin1Char('.')) ||
            (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf")))
            return refusal(QStringLiteral("--export-plot: cannot tell the format of '%1' from its extension; use "
                                          ".png, .svg or .pdf")
                               .arg(request.exportPlotPath));
        request.action = CommandLineRequest::Action::Export;
    }
    if (request.metrics) request.action = CommandLineRequest::Action::Export;

    if (!request.fitIntervalText.isEmpty()) {
        if (request.fitPath.isEmpty()) return refusal(QStringLiteral("--fit-dt is for --fit; give --fit=PATH"));
        // Read as a double, unlike the parameters: "0.1" is then a tenth of a
        // second, and the 321st value of a file comes at 32 s, not 32.0000005.
        const std::string text = request.fitIntervalText.toStdString();
        double interval = 0.0;
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), interval, std::chars_format::general);
        if (end != text.data() + text.size() || error != std::errc() || !std::isfinite(interval) || !(interval > 0.0))
            return refusal(QStringLiteral("--fit-dt: '%1' is not a number of seconds above 0")
                               .arg(request.fitIntervalText));
        request.fitInterval = interval;
    }
    if (!request.fitColumn.isEmpty() && request.fitPath.isEmpty())
        return refusal(QStringLiteral("--fit-column is for --fit; give --fit=PATH"));
    if (!request.fitPath.isEmpty()) {
        // One answer on standard output, one exit status: a fit does not share
        // a run with the other work.
        if (request.action == CommandLineRequest::Action::Export)
            return refusal(QStringLiteral("--fit works alone: run --export, --export-plot or --metrics separately"));
        request.action = CommandLineRequest::Action::Fit;
    }
    return request;
}

QString CommandLine::helpText() const {
    return parser_.helpText() +
           QStringLiteral("\nExamples:\n"
                          "  hrfplot --tr=1.5 --onset=-2           open the window with these values\n"
                          "  hrfplot saved.hrf.json --ratio=8      a saved file, one value changed\n"
                          "  hrfplot --tr=2 --export=hrf.1D        AFNI: one HRF value per TR\n"
                          "  hrfplot --export=basis.txt            FSL custom basis, every 0.05 s\n"
                          "  hrfplot --tr=0.8 --export=hrf.csv     time,response,undershoot,hrf per TR\n"
                          "  hrfplot --export-plot=hrf.svg --size=1200x800\n"
                          "  hrfplot --response-delay=5 --metrics  peak, width, undershoot ... as JSON\n"
                          "  hrfplot --fit=canonical.csv           the parameters that draw a curve, as JSON\n"
                          "  hrfplot --fit=hrf.1D --fit-dt=0.5     the same for one value every 0.5 s\n"
                          "  hrfplot --tr=0.8 --events=sub-01_task-x_events.tsv --derivatives --export-design=design.tsv\n"
                          "                                        the exact regressors of a BIDS run, per volume\n"
                          "\nExit status: 0 done, 1 a file could not be written or the curve does not fit\n"
                          "the model (the fit's JSON is printed all the same), 2 a wrong command line or\n"
                          "a parameter file or curve file that cannot be used.\n");
}

QString CommandLine::versionText() { return QStringLiteral("hrfplot " HRFPLOT_VERSION); }
