#include "cli/CommandLineOptions.h"

#include "fit/ShapeProblem.h"
#include "io/CurveFile.h"
#include "model/NumberText.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

using Request = CommandLineRequest;

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString readExport(const QString &value, Request &request) {
    request.exportPath = value;
    return {};
}

QString readFormat(const QString &value, Request &request) {
    request.formatName = value;
    request.exportFormat = sampleFormatForName(value);
    if (!request.exportFormat) return QStringLiteral("unknown format '%1'; use %2").arg(value, text(kSampleFormatNames));
    return {};
}

QString readAllowNonFinite(const QString &, Request &request) {
    request.allowNonFinite = true;
    return {};
}

QString readExportPlot(const QString &value, Request &request) {
    request.exportPlotPath = value;
    return {};
}

QString readPlotFormat(const QString &value, Request &request) {
    request.plotFormatName = value;
    const QString name = value.toLower();
    if (name == QLatin1String("png")) request.plotFormat = Request::PlotFormat::Png;
    if (name == QLatin1String("svg")) request.plotFormat = Request::PlotFormat::Svg;
    if (name == QLatin1String("pdf")) request.plotFormat = Request::PlotFormat::Pdf;
    if (!request.plotFormat) return QStringLiteral("unknown format '%1'; use png, svg or pdf").arg(value);
    return {};
}

QString readSize(const QString &value, Request &request) {
    request.sizeText = value;
    const QStringList sides = value.split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
    constexpr int most = Request::kMaxPlotSide;
    if (!wide || !high || width < 1 || height < 1 || width > most || height > most)
        return QStringLiteral("'%1' is not a size such as 800x500 (each side 1 to %2)").arg(value).arg(most);
    request.plotWidth = width;
    request.plotHeight = height;
    return {};
}

QString readPlotTitles(const QString &, Request &request) {
    request.plotTitles = true;
    return {};
}

QString readPlotLegend(const QString &, Request &request) {
    request.plotLegend = true;
    return {};
}

QString readMetrics(const QString &, Request &request) {
    request.metrics = true;
    return {};
}

QString readFit(const QString &value, Request &request) {
    request.fitPath = value;
    return {};
}

QString readFitInterval(const QString &value, Request &request) {
    request.fitIntervalText = value;
    // Read as a double, unlike the parameters: "0.1" is then a tenth of a
    // second, and the 321st value of a file comes at 32 s, not 32.0000005.
    const Outcome<double> interval = readCurveInterval(value);
    if (!interval.ok()) return interval.error();
    request.fitInterval = interval.value();
    return {};
}

QString readFitColumn(const QString &value, Request &request) {
    request.fitColumn = value;
    return {};
}

// The names a list of keys may hold, for a message: "spm, nilearn, … or all".
template <typename Rows>
QString keyList(const Rows &rows, std::string_view last = {}) {
    QStringList keys;
    for (const auto &row : rows) keys << text(row.key);
    if (!last.empty()) keys << text(last);
    const QString final = keys.takeLast();
    return keys.join(QStringLiteral(", ")) + QStringLiteral(" or ") + final;
}

QString readAs(const QString &value, Request &request) {
    if (value == QLatin1String("all")) {
        for (const PackageInfo &row : kPackages) request.asPackages.push_back(row.id);
        return {};
    }
    const std::optional<Package> package = packageForKey(value.toStdString());
    if (!package) return QStringLiteral("unknown package '%1'; use %2").arg(value, keyList(kPackages, "all"));
    request.asPackages.push_back(*package);
    return {};
}

QString readFrom(const QString &value, Request &request) {
    request.fromText = value;
    return {};
}

QString readPreset(const QString &value, Request &request) {
    request.preset = presetForKey(value.toStdString());
    if (!request.preset) return QStringLiteral("unknown preset '%1'; use %2").arg(value, keyList(kPresets));
    return {};
}

QString readNormalise(const QString &value, Request &request) {
    request.normaliseName = value;
    request.normalisation = sampleNormalisationForName(value.toStdString());
    if (!request.normalisation)
        return QStringLiteral("unknown normalisation '%1'; use %2").arg(value, text(kSampleNormalisationNames));
    return {};
}

// The keys of the six shape parameters, for a message.
QString shapeKeys() {
    QStringList keys;
    for (const FittedParameter &row : kFittedParameters) keys << text(parameterInfo(row.id).key);
    return keys.join(QStringLiteral(", "));
}

QString readFitHold(const QString &value, Request &request) {
    request.fitHoldText = value;
    for (const QString &name : value.split(QLatin1Char(','))) {
        const std::optional<Parameter> parameter = parameterForKey(name.trimmed().toStdString());
        const bool shape = parameter && std::any_of(kFittedParameters.begin(), kFittedParameters.end(),
                                                    [&](const FittedParameter &row) { return row.id == *parameter; });
        if (!shape) return QStringLiteral("'%1' is not a shape parameter; use %2").arg(name, shapeKeys());
        if (std::find(request.fitHeld.begin(), request.fitHeld.end(), *parameter) != request.fitHeld.end())
            return QStringLiteral("'%1' is named twice").arg(name);
        request.fitHeld.push_back(*parameter);
    }
    return {};
}

const OptionRow kOptionRows[] = {
    {"preset", "NAME",
     "Start from a published HRF: spm (SPM canonical), glover (Glover 1999), fsl (FSL FEAT double gamma), "
     "afni-spmg1 (AFNI SPMG1), nilearn-spm or nilearn-glover; the repetition time stays. Applied over FILE; "
     "--from and the parameter options override it.",
     readPreset},
    {"from", "TEXT",
     "Start from parameters written in another package's terms: an SPM p vector or spm_hrf line, AFNI TWOGAM(...) "
     "or EXPR, NeuroElf hrf('twogamma', ...), nilearn keyword arguments, an fmrihrf hrf_gamma pair or an hrfplot "
     "command line (what --as prints). Applied over FILE and --preset; the parameter options override it. A "
     "repetition time in the text (spm_hrf's RT, t_r, --tr) is not applied: --tr sets it.",
     readFrom},
    {"as", "PACKAGE",
     "Print the parameters in a package's own terms (spm, nilearn, afni, fsl, neuroelf, fmrihrf, or all) and exit "
     "without opening a window; refused for an HRF that is not a finite curve. Not with the other work.",
     readAs},
    {"export", "PATH",
     "Write the samples to PATH (- for the standard output) and exit without opening a window. The format follows "
     "the extension: .csv, .tsv, .1D (AFNI) or .txt (FSL custom basis, sampled every 0.05 s).",
     readExport},
    {"format", "FORMAT", "The export's format, whatever the extension: csv, tsv, 1d or fsl.", readFormat},
    {"normalise", "HOW",
     "Scale the export's values: none (the model's samples, the default), sum (divided by the sum of the HRF "
     "samples, as SPM, FSL and nilearn do) or peak (by the largest magnitude, as AFNI does), in double precision.",
     readNormalise},
    {"allow-nonfinite", "",
     "Let --export and --export-design write values that are not finite numbers (nan, inf), which they refuse "
     "otherwise, naming the first.",
     readAllowNonFinite},
    {"export-plot", "PATH",
     "Draw the plot to PATH (.png, .svg or .pdf; - for the standard output) and exit without opening a window; "
     "needs no display.",
     readExportPlot},
    {"plot-format", "FORMAT", "The plot's format, whatever the extension: png, svg or pdf.", readPlotFormat},
    {"size", "WxH", "The size of --export-plot's plot in points (pixels of a PNG), e.g. 1200x800; 800x500 if not given.",
     readSize},
    {"plot-titles", "", "Add the axes' titles to --export-plot's plot (the window's plot has none).", readPlotTitles},
    {"plot-legend", "", "Add a legend of the curves drawn to --export-plot's plot, to the right of it.",
     readPlotLegend},
    {"metrics", "",
     "Print the shape of the HRF (peak, width, undershoot, zero crossing, area, the largest sample, SPM's p) as one "
     "JSON object and exit without opening a window.",
     readMetrics},
    {"fit", "PATH",
     "Fit the model to the curve in PATH, print the fitted parameters as one JSON object and exit without opening "
     "a window. PATH is a CSV or TSV with a header line (a \"time\" column in seconds, and the values: the \"hrf\" "
     "column, the only other one or --fit-column's) or a file of one value a line (.1D, .txt, .dat...), read in "
     "double precision. Not with --export, --export-plot or --metrics: run those separately.",
     readFit},
    {"fit-dt", "SECONDS",
     "For --fit on a file of one value a line: the seconds between its values; the repetition time (--tr, or the "
     "parameter file's) if not given, which a note then says. Refused for a file with a time column.",
     readFitInterval},
    {"fit-column", "NAME", "For --fit on a CSV or TSV with several columns of values: the one to fit.", readFitColumn},
    {"fit-hold", "NAMES",
     "For --fit: the shape parameters to keep at their given values, by their option's name, separated by commas "
     "(onset, response-delay, response-dispersion, undershoot-delay, undershoot-dispersion, ratio).",
     readFitHold},
};

} // namespace

std::span<const OptionRow> optionRows() { return kOptionRows; }

QString readParameterOption(Parameter parameter, const QString &value, CommandLineRequest &request) {
    const NumberRead<float> number = readFloat(value.toStdString());
    if (!number.ok()) return QStringLiteral("'%1' %2").arg(value, QString::fromLatin1(refusalReason(number.status)));
    request.parameters[parameterIndex(parameter)] = number.value;
    return {};
}
