#include "cli/CommandLineOptions.h"

#include "fit/ShapeProblem.h"
#include "io/CurveFile.h"
#include "io/TableText.h"
#include "model/NumberText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Request = CommandLineRequest;

constexpr long long kMaxAfniRun = 1'000'000;
// Far beyond any run's useful baseline; the model refuses more columns than volumes anyway.

QString readHelp(const QString &, Request &request) {
    request.action = Request::Action::ShowHelp;
    return {};
}

QString readVersion(const QString &, Request &request) {
    request.action = Request::Action::ShowVersion;
    return {};
}

// A parameter's value, read as readFloat reads a number (NumberText.h).
template <Parameter parameter>
QString readParameter(const QString &value, Request &request) {
    const NumberRead<float> number = readFloat(value.toStdString());
    if (!number.ok()) return QStringLiteral("'%1' %2").arg(value, QString::fromLatin1(refusalReason(number.status)));
    request.parameters[parameterIndex(parameter)] = number.value;
    return {};
}

// "Repetition time (TR) in s (default 2)."
std::string parameterHelp(const ParameterInfo &row) {
    std::string help(row.name);
    if (!row.unit.empty()) help += " in " + std::string(row.unit);
    return help + " (default " + formatNumber(row.defaultValue) + ").";
}

template <std::size_t index>
OptionRow parameterRow() {
    constexpr const ParameterInfo &row = kParameters[index];
    return {OptionCategory::Parameters, row.key, row.unit.empty() ? "NUMBER" : "SECONDS", parameterHelp(row),
            readParameter<row.id>};
}

template <std::size_t... index>
std::vector<OptionRow> parameterRows(std::index_sequence<index...>) {
    return {parameterRow<index>()...};
}


QString readExport(const QString &value, Request &request) {
    request.exportPath = value;
    return {};
}

QString readFormat(const QString &value, Request &request) {
    request.formatName = value;
    request.exportFormat = sampleFormatForName(value);
    if (!request.exportFormat)
        return QStringLiteral("unknown format '%1'; use %2").arg(value, tableText(kSampleFormatNames));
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

QString readDesignFigure(const QString &value, Request &request) {
    if (value == QLatin1String("regressors")) request.designFigure = Request::DesignFigure::Regressors;
    else if (value == QLatin1String("matrix")) request.designFigure = Request::DesignFigure::Matrix;
    else return QStringLiteral("unknown picture '%1'; use regressors or matrix").arg(value);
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
    for (const auto &row : rows) keys << tableText(row.key);
    if (!last.empty()) keys << tableText(last);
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
        return QStringLiteral("unknown normalisation '%1'; use %2").arg(value, tableText(kSampleNormalisationNames));
    return {};
}

// The keys of the six shape parameters, for a message.
QString shapeKeys() {
    QStringList keys;
    for (const FittedParameter &row : kFittedParameters) keys << tableText(parameterInfo(row.id).key);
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

// The design options read into the request's design job, which the first of
// them makes (DesignCommandLine.h).
DesignJob &designJob(Request &request) {
    if (!request.design) request.design.emplace();
    return *request.design;
}

// A whole number from minimum to maximum, or nothing.
std::optional<long long> wholeNumber(const QString &value, long long minimum, long long maximum) {
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum) return std::nullopt;
    return number;
}

QString readEvents(const QString &value, Request &request) {
    designJob(request).eventPaths << value;
    return {};
}

QString readEventFormat(const QString &value, std::optional<EventFormat> &format) {
    format = eventFormatForName(value.toStdString());
    if (!format) return QStringLiteral("unknown format '%1'; use bids, fsl or afni").arg(value);
    return {};
}

QString readEventsFormat(const QString &value, Request &request) {
    return readEventFormat(value, designJob(request).read.format);
}

QString readGenerate(const QString &value, Request &request) {
    const GeneratorRead read = readGeneratorText(value.toStdString());
    if (!read.ok()) return QString::fromStdString(read.error);
    designJob(request).generator = read.request;
    return {};
}

QString readSaveEvents(const QString &value, Request &request) {
    designJob(request).saveEventsPath = value;
    return {};
}

QString readSaveEventsFormat(const QString &value, Request &request) {
    return readEventFormat(value, designJob(request).saveEventsFormat);
}

QString readAfniRun(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    const auto run = wholeNumber(value, 1, kMaxAfniRun);
    if (!run) return QStringLiteral("'%1' is not a run number from 1").arg(value);
    job.read.afniRun = static_cast<int>(*run);
    return {};
}

QString readVolumes(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    const auto volumes = wholeNumber(value, 1, static_cast<long long>(kMaxDesignVolumes));
    if (!volumes) return QStringLiteral("'%1' is not a whole number from 1 to %2").arg(value).arg(kMaxDesignVolumes);
    job.volumes = static_cast<std::size_t>(*volumes);
    return {};
}

// A number from 0 to below 1 (a place in a volume, a correlation), or why not.
QString readFraction(const QString &value, double &fraction) {
    const NumberRead<double> number = readDouble(value.toStdString());
    if (!number.ok() || !(number.value >= 0.0 && number.value < 1.0))
        return QStringLiteral("'%1' is not a number from 0 to below 1").arg(value);
    fraction = number.value;
    return {};
}

QString readSliceTimeReference(const QString &value, Request &request) {
    return readFraction(value, designJob(request).design.sliceTimeReference);
}

QString readHrfScale(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    if (value == QLatin1String("area")) job.design.scale = HrfScale::Area;
    else if (value == QLatin1String("none")) job.design.scale = HrfScale::None;
    else return QStringLiteral("'%1' is neither area nor none").arg(value);
    return {};
}

QString readDerivatives(const QString &, Request &request) {
    designJob(request).design.derivatives = true;
    return {};
}

QString readOrthogonalise(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    if (value != QLatin1String("yes") && value != QLatin1String("no"))
        return QStringLiteral("'%1' is neither yes nor no").arg(value);
    job.design.orthogonalise = value == QLatin1String("yes");
    return {};
}

QString readBasis(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    if (value == QLatin1String("hrf")) job.design.basis = DesignBasis::Hrf;
    else if (value == QLatin1String("fir")) job.design.basis = DesignBasis::Fir;
    else return QStringLiteral("'%1' is neither hrf nor fir").arg(value);
    return {};
}

QString readFirDelays(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    job.firDelaysGiven = true;
    job.design.firDelays.clear();
    for (const QString &text : value.split(QLatin1Char(','))) {
        const auto delay = wholeNumber(text.trimmed(), 0, kMaxFirDelay);
        if (!delay) return QStringLiteral("'%1' is not a delay in volumes from 0 to %2").arg(text).arg(kMaxFirDelay);
        if (std::find(job.design.firDelays.begin(), job.design.firDelays.end(), *delay) != job.design.firDelays.end())
            return QStringLiteral("the delay %1 is given twice").arg(*delay);
        if (job.design.firDelays.size() == kMaxFirDelays)
            return QStringLiteral("at most %1 delays").arg(kMaxFirDelays);
        job.design.firDelays.push_back(static_cast<int>(*delay));
    }
    return {};
}

QString readModulator(const QString &value, Request &request) {
    std::vector<std::string> &columns = designJob(request).read.modulatorColumns;
    const std::string column = value.toStdString();
    if (std::find(columns.begin(), columns.end(), column) != columns.end())
        return QStringLiteral("the column '%1' is given twice").arg(value);
    columns.push_back(column);
    return {};
}

QString readModulatorCentre(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    job.modulatorOptionsGiven = true;
    if (value == QLatin1String("mean")) job.design.centreModulators = true;
    else if (value == QLatin1String("none")) job.design.centreModulators = false;
    else return QStringLiteral("'%1' is neither mean nor none").arg(value);
    return {};
}

QString readModulatorOrthogonalise(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    job.modulatorOptionsGiven = true;
    if (value != QLatin1String("yes") && value != QLatin1String("no"))
        return QStringLiteral("'%1' is neither yes nor no").arg(value);
    job.design.orthogonaliseModulators = value == QLatin1String("yes");
    return {};
}

QString readDurationColumn(const QString &value, Request &request) {
    designJob(request).read.durationColumn = value.toStdString();
    return {};
}

QString readConfounds(const QString &value, Request &request) {
    designJob(request).confoundsPath = value;
    return {};
}

QString readConfoundColumns(const QString &value, Request &request) {
    QStringList &patterns = designJob(request).confoundPatterns;
    for (const QString &pattern : value.split(QLatin1Char(','))) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty()) return QStringLiteral("'%1' has an empty column name").arg(value);
        if (!patterns.contains(trimmed)) patterns << trimmed;
    }
    return {};
}

QString readBids(const QString &value, Request &request) {
    designJob(request).bidsPath = value;
    return {};
}

// A BIDS label: letters and digits (BIDS's alphanumeric), after an optional
// "sub-" style prefix.
template <QString BidsSelection::*field>
QString readBidsLabel(const QString &value, Request &request) {
    const QString label = value.mid(value.indexOf(QLatin1Char('-')) + 1);
    if (label.isEmpty() || !std::all_of(label.begin(), label.end(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                   (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        }))
        return QStringLiteral("'%1' is not a BIDS label (letters and digits)").arg(value);
    designJob(request).bids.*field = value;
    return {};
}

QString readExportDesign(const QString &value, Request &request) {
    designJob(request).exportPath = value;
    return {};
}

QString readEfficiency(const QString &, Request &request) {
    designJob(request).efficiency = true;
    return {};
}

QString readContrastText(const QString &value, Request &request) {
    designJob(request).contrasts << value;
    return {};
}

QString readConcatenate(const QString &, Request &request) {
    designJob(request).concatenate = true;
    return {};
}

QString readDrift(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    const std::optional<DriftModel> model = driftModelNamed(value.toStdString());
    if (!model) return QStringLiteral("unknown drift model '%1'; use spm, nilearn, afni or none").arg(value);
    job.efficiencyOptions.drift.model = *model;
    job.driftGiven = true;
    return {};
}

QString readHighPass(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    const NumberRead<double> number = readDouble(value.toStdString());
    if (!number.ok() || !std::isfinite(number.value) || !(number.value > 0.0))
        return QStringLiteral("'%1' is not a positive number of seconds").arg(value);
    job.efficiencyOptions.drift.highPassSeconds = number.value;
    return {};
}

QString readPolort(const QString &value, Request &request) {
    DesignJob &job = designJob(request);
    const auto degree = wholeNumber(value, 0, kMaxPolort);
    if (!degree) return QStringLiteral("'%1' is not a whole number from 0 to %2").arg(value).arg(kMaxPolort);
    job.efficiencyOptions.drift.polort = static_cast<int>(*degree);
    return {};
}

QString readAr1(const QString &value, Request &request) {
    return readFraction(value, designJob(request).efficiencyOptions.ar1);
}

QString readTrueFrom(const QString &value, Request &request) {
    designJob(request).trueFrom = value;
    return {};
}

std::vector<OptionRow> makeOptionRows() {
    std::vector<OptionRow> rows = {
        {OptionCategory::General, "help", "", "Show this help and exit.", readHelp, false, 'h'},
        {OptionCategory::General, "version", "", "Show the version and exit.", readVersion, false, 'v'},
    };
    for (OptionRow &row : parameterRows(std::make_index_sequence<kParameterCount>{})) rows.push_back(std::move(row));
    const OptionRow others[] = {
        {OptionCategory::Packages, "preset", "NAME",
         "Start from a published HRF: spm (SPM canonical), glover (Glover 1999), fsl (FSL FEAT double gamma), "
         "afni-spmg1 (AFNI SPMG1), nilearn-spm or nilearn-glover; the repetition time stays. Applied over FILE; "
         "--from and the parameter options override it.",
         readPreset},
        {OptionCategory::Packages, "from", "TEXT",
         "Start from parameters written in another package's terms: an SPM p vector or spm_hrf line, AFNI TWOGAM(...) "
         "or EXPR, NeuroElf hrf('twogamma', ...), nilearn keyword arguments, an fmrihrf hrf_gamma pair or an hrfplot "
         "command line (what --as prints). Applied over FILE and --preset; the parameter options override it. A "
         "repetition time in the text (spm_hrf's RT, t_r, --tr) is not applied: --tr sets it.",
         readFrom},
        {OptionCategory::Packages, "as", "PACKAGE",
         "Print the parameters in a package's own terms (spm, nilearn, afni, fsl, neuroelf, fmrihrf, or all) and exit "
         "without opening a window; refused for an HRF that is not a finite curve. Not with the other work.",
         readAs},
        {OptionCategory::Exports, "export", "PATH",
         "Write the samples to PATH (- for the standard output) and exit without opening a window. The format follows "
         "the extension: .csv, .tsv, .1D (AFNI) or .txt (FSL custom basis, sampled every 0.05 s).",
         readExport},
        {OptionCategory::Exports, "format", "FORMAT",
         "The export's format, whatever the extension: csv, tsv, 1d or fsl.", readFormat},
        {OptionCategory::Exports, "normalise", "HOW",
         "Scale the export's values: none (the model's samples, the default), sum (divided by the sum of the HRF "
         "samples, as SPM, FSL and nilearn do) or peak (by the largest magnitude, as AFNI does), in double precision.",
         readNormalise},
        {OptionCategory::Exports, "allow-nonfinite", "",
         "Let --export and --export-design write values that are not finite numbers (nan, inf), which they refuse "
         "otherwise, naming the first.",
         readAllowNonFinite},
        {OptionCategory::Exports, "export-plot", "PATH",
         "Draw the plot to PATH (.png, .svg or .pdf; - for the standard output) and exit without opening a window; "
         "needs no display.",
         readExportPlot},
        {OptionCategory::Exports, "plot-format", "FORMAT",
         "The plot's format, whatever the extension: png, svg or pdf.", readPlotFormat},
        {OptionCategory::Exports, "size", "WxH",
         "The size of --export-plot's plot in points (pixels of a PNG), e.g. 1200x800; 800x500 if not given.",
         readSize},
        {OptionCategory::Exports, "plot-titles", "",
         "Add the axes' titles to --export-plot's plot (the window's plot has none).", readPlotTitles},
        {OptionCategory::Exports, "plot-legend", "",
         "Add a legend of the curves drawn to --export-plot's plot, to the right of it.", readPlotLegend},
        {OptionCategory::Exports, "plot", "KIND",
         "With --events, the picture of the design that --export-plot draws and the window's Design view shows "
         "first: regressors (each column over the run, with its legend; the default) or matrix (the design matrix "
         "as an image, a row per volume, each column in greys scaled to its largest magnitude, as SPM and nilearn "
         "show it).",
         readDesignFigure},
        {OptionCategory::Exports, "metrics", "",
         "Print the shape of the HRF (peak, width, undershoot, zero crossing, area, the largest sample, SPM's p) as "
         "one JSON object and exit without opening a window.",
         readMetrics},
        {OptionCategory::Fit, "fit", "PATH",
         "Fit the model to the curve in PATH, print the fitted parameters as one JSON object and exit without opening "
         "a window. PATH is a CSV or TSV with a header line (a \"time\" column in seconds, and the values: the \"hrf\" "
         "column, the only other one or --fit-column's) or a file of one value a line (.1D, .txt, .dat...), read in "
         "double precision. Not with --export, --export-plot or --metrics: run those separately.",
         readFit},
        {OptionCategory::Fit, "fit-dt", "SECONDS",
         "For --fit on a file of one value a line: the seconds between its values; the repetition time (--tr, or the "
         "parameter file's) if not given, which a note then says. Refused for a file with a time column.",
         readFitInterval},
        {OptionCategory::Fit, "fit-column", "NAME",
         "For --fit on a CSV or TSV with several columns of values: the one to fit.", readFitColumn},
        {OptionCategory::Fit, "fit-hold", "NAMES",
         "For --fit: the shape parameters to keep at their given values, by their option's name, separated by commas "
         "(onset, response-delay, response-dispersion, undershoot-delay, undershoot-dispersion, ratio).",
         readFitHold},
        {OptionCategory::Design, "events", "PATH",
         "An events file: BIDS events.tsv (one regressor per trial_type), FSL 3-column or AFNI stim-times (one "
         "condition each, named after the file). Repeat for several files. Without --export-design, the window "
         "opens with the design.",
         readEvents, true},
        {OptionCategory::Design, "events-format", "FORMAT",
         "The events files' format, whatever their content: bids, fsl or afni.", readEventsFormat},
        {OptionCategory::Design, "afni-run", "K",
         "For AFNI stim-times files: the run (line) to read, from 1; 1 if not given.", readAfniRun},
        {OptionCategory::Design, "generate", "TEXT",
         "A generated design instead of --events, as the window's Design menu makes it: block:length=S,rest=S,count=N "
         "or event: with the settings count, interval, jitter, duration and seed (e.g. event:count=40,seed=7; the "
         "intervals drawn uniformly within ±jitter of the mean interval by a generator seeded with seed). A setting "
         "left out takes the dialog's first value (block: length 20, rest 20, count 8; event: count 60, interval 4, "
         "jitter 2, duration 0, seed 1); the dialog shows the text of the design it makes.",
         readGenerate},
        {OptionCategory::Design, "save-events", "PATH",
         "Write the events of --events or --generate to PATH and exit without opening a window, each number as it "
         "reads back bit for bit: a BIDS events.tsv, or with --save-events-format=fsl or afni a folder of one file "
         "per condition (<condition>.txt, <condition>.1D).",
         readSaveEvents},
        {OptionCategory::Design, "save-events-format", "FORMAT",
         "For --save-events: bids, fsl or afni; bids for a path ending in .tsv if not given.", readSaveEventsFormat},
        {OptionCategory::Design, "volumes", "N",
         "The run's length in volumes; if not given, enough for the last event's end and the kernel.", readVolumes},
        {OptionCategory::Design, "slice-time-ref", "F",
         "Where in each volume its sample is taken, from 0 (the start, the default) to below 1; 0.5 the middle.",
         readSliceTimeReference},
        {OptionCategory::Design, "hrf-scale", "SCALE",
         "area (the default: the HRF divided by its area, so long blocks settle at 1) or none.", readHrfScale},
        {OptionCategory::Design, "derivatives", "",
         "Add each condition's time and dispersion derivative regressors; with --export, the HRF's time and dispersion "
         "derivatives as columns after it.",
         readDerivatives},
        {OptionCategory::Design, "orthogonalise", "yes|no",
         "Orthogonalise each derivative against the columns of its condition before it (yes, the default) or not.",
         readOrthogonalise},
        {OptionCategory::Design, "basis", "hrf|fir",
         "What the events are convolved with: the model's HRF (hrf, the default) or nilearn's finite impulse "
         "response (fir): per condition one column per --fir-delays delay d, named <condition>_delay_<d>, the events "
         "inside the volume's window [t - d*TR, t - d*TR + TR), exactly, divided by TR (times TR with "
         "--hrf-scale=none). Not orthogonalised, no derivatives.",
         readBasis},
        {OptionCategory::Design, "fir-delays", "D,D,...",
         "The FIR delays in volumes, whole numbers from 0, separated by commas; 0 if not given, as nilearn's. With "
         "--basis=fir.",
         readFirDelays},
        {OptionCategory::Design, "modulator", "COLUMN",
         "A parametric modulator: a numeric column of the BIDS events files (e.g. response_time) that adds, per "
         "condition, the regressor <condition>_x_<COLUMN> whose events are scaled by their values, mean-centred "
         "within the condition and orthogonalised to the condition's columns before it, as SPM does. A condition "
         "with n/a there for every event gets no such regressor; n/a for some of its events is refused with the "
         "line. Repeat for several.",
         readModulator, true},
        {OptionCategory::Design, "modulator-centre", "mean|none",
         "Subtract each modulator's mean within its condition (mean, the default, as SPM and FSL do) or keep the "
         "raw values (none).",
         readModulatorCentre},
        {OptionCategory::Design, "modulator-orthogonalise", "yes|no",
         "Orthogonalise each modulator's regressors to its condition's columns before them (yes, the default, as "
         "SPM does) or not.",
         readModulatorOrthogonalise},
        {OptionCategory::Design, "duration-column", "COLUMN",
         "Read the events' durations from this column of the BIDS events files instead of duration (e.g. "
         "response_time, for epochs as long as the response); a row with n/a there is left out.",
         readDurationColumn},
        {OptionCategory::Design, "confounds", "FILE",
         "A confounds TSV (as fMRIPrep's *_desc-confounds_timeseries.tsv), one row per volume, whose "
         "--confound-columns are added to the exported design. Without --volumes the run has as many volumes as it "
         "has rows; with --volumes, or with --bids (for one run only), the counts must agree. The n/a of its first "
         "rows (a derivative's first value) are written as 0.",
         readConfounds},
        {OptionCategory::Design, "confound-columns", "NAMES",
         "The columns of --confounds to add, separated by commas, each a name or a pattern with * and ? (e.g. "
         "trans_*,rot_*,csf), in this order; a pattern that matches no column is refused.",
         readConfoundColumns},
        {OptionCategory::Design, "export-design", "PATH",
         "Write the design matrix (one row per volume) to PATH and exit without opening a window: .csv, .tsv, .1D, "
         "or with --format=fsl a folder of one EV file per regressor. With --bids, a folder that gets one "
         "<run>_design.tsv per run.",
         readExportDesign},
        {OptionCategory::Design, "bids", "PATH",
         "Read the runs of a BIDS dataset instead of --events: PATH is its root, a subject's or session's folder, a "
         "func folder or one *_bold.nii[.gz]. Each run's events come from its *_events.tsv, its TR from "
         "RepetitionTime in its *_bold.json sidecars (the nearest up the tree wins), its volumes from its NIfTI "
         "header; a run without a sidecar TR or an image, or whose image's TR differs, is refused by name (with "
         "--tr, that TR is used with a warning). With --export-design=FOLDER; a summary line per run on the "
         "standard error.",
         readBids},
        {OptionCategory::Design, "concatenate", "",
         "With --bids: the runs as one concatenated session, as SPM models one, written as one TSV by "
         "--export-design=FILE.tsv (or -): the runs' volumes one after the other, each condition one column over "
         "them all (each run's part from its own events), then each run's drifts when --drift, --high-pass or "
         "--polort asks for them and each run's constant (runN_drift_K, runN_constant), 0 in the other runs' rows. "
         "The runs must share one TR.",
         readConcatenate},
        {OptionCategory::Design, "task", "LABEL", "With --bids: only the runs of this task.",
         readBidsLabel<&BidsSelection::task>},
        {OptionCategory::Design, "subject", "LABEL", "With --bids: only this subject's runs (01 or sub-01).",
         readBidsLabel<&BidsSelection::subject>},
        {OptionCategory::Design, "session", "LABEL", "With --bids: only this session's runs.",
         readBidsLabel<&BidsSelection::session>},
        {OptionCategory::Design, "run", "LABEL", "With --bids: only the runs of this index (1 is also 01).",
         readBidsLabel<&BidsSelection::run>},
        {OptionCategory::Efficiency, "efficiency", "",
         "Print the design's efficiency as one JSON object and exit: each contrast's variance, efficiency, nsd and "
         "VIF, each regressor's VIF, the condition number. With --events.",
         readEfficiency},
        {OptionCategory::Efficiency, "contrast", "TEXT",
         "A contrast for --efficiency over the design's columns: go-stop=go - stop, mean=0.5*go + 0.5*stop, "
         "any=go; stop. Repeat for several; without any, one per condition.",
         readContrastText, true},
        {OptionCategory::Efficiency, "drift", "MODEL",
         "The drifts --efficiency models beside the design: spm (the default, cosines to --high-pass), nilearn "
         "(cosines to 100 s), afni (Legendre polynomials to --polort) or none.",
         readDrift},
        {OptionCategory::Efficiency, "high-pass", "SECONDS",
         "The cosine drifts' cutoff period: 128 s for spm, 100 s for nilearn by default.", readHighPass},
        {OptionCategory::Efficiency, "polort", "N",
         "The afni drifts' degree; 1 + floor(run length / 150 s) by default, as 3dDeconvolve's.", readPolort},
        {OptionCategory::Efficiency, "ar1", "RHO",
         "The noise's correlation between neighbouring volumes for --efficiency, from 0 (the default) to below 1.",
         readAr1},
        {OptionCategory::Efficiency, "true-from", "TEXT",
         "The true HRF for --efficiency, in any text --from reads: each one-row contrast's expected estimate beside "
         "its truth when the model's HRF is not the true one.",
         readTrueFrom},
    };
    rows.insert(rows.end(), std::begin(others), std::end(others));
    return rows;
}

} // namespace

std::span<const OptionRow> optionRows() {
    static const std::vector<OptionRow> rows = makeOptionRows();
    return rows;
}

// optionCategoryInfo finds a category's row by its value.
static_assert([] {
    for (std::size_t i = 0; i < kOptionCategories.size(); ++i)
        if (kOptionCategories[i].id != static_cast<OptionCategory>(i)) return false;
    return true;
}());

const OptionCategoryInfo &optionCategoryInfo(OptionCategory category) {
    return kOptionCategories[static_cast<std::size_t>(category)];
}
