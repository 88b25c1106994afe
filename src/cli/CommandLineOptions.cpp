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

template <std::size_t... index>
std::vector<NamedOptionReader> parameterReaders(std::index_sequence<index...>) {
    return {NamedOptionReader{kParameters[index].key, readParameter<kParameters[index].id>}...};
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

// Each row's reader, by the row's name; the parameters' come from the parameter table.
std::vector<NamedOptionReader> makeOptionReaders() {
    std::vector<NamedOptionReader> readers = {{"help", readHelp}, {"version", readVersion}};
    for (NamedOptionReader &reader : parameterReaders(std::make_index_sequence<kParameterCount>{}))
        readers.push_back(reader);
    const NamedOptionReader others[] = {
        {"preset", readPreset},
        {"from", readFrom},
        {"as", readAs},
        {"export", readExport},
        {"format", readFormat},
        {"normalise", readNormalise},
        {"allow-nonfinite", readAllowNonFinite},
        {"export-plot", readExportPlot},
        {"plot-format", readPlotFormat},
        {"size", readSize},
        {"plot-titles", readPlotTitles},
        {"plot-legend", readPlotLegend},
        {"plot", readDesignFigure},
        {"metrics", readMetrics},
        {"fit", readFit},
        {"fit-dt", readFitInterval},
        {"fit-column", readFitColumn},
        {"fit-hold", readFitHold},
        {"events", readEvents},
        {"events-format", readEventsFormat},
        {"afni-run", readAfniRun},
        {"generate", readGenerate},
        {"save-events", readSaveEvents},
        {"save-events-format", readSaveEventsFormat},
        {"volumes", readVolumes},
        {"slice-time-ref", readSliceTimeReference},
        {"hrf-scale", readHrfScale},
        {"derivatives", readDerivatives},
        {"orthogonalise", readOrthogonalise},
        {"basis", readBasis},
        {"fir-delays", readFirDelays},
        {"modulator", readModulator},
        {"modulator-centre", readModulatorCentre},
        {"modulator-orthogonalise", readModulatorOrthogonalise},
        {"duration-column", readDurationColumn},
        {"confounds", readConfounds},
        {"confound-columns", readConfoundColumns},
        {"export-design", readExportDesign},
        {"bids", readBids},
        {"concatenate", readConcatenate},
        {"task", readBidsLabel<&BidsSelection::task>},
        {"subject", readBidsLabel<&BidsSelection::subject>},
        {"session", readBidsLabel<&BidsSelection::session>},
        {"run", readBidsLabel<&BidsSelection::run>},
        {"efficiency", readEfficiency},
        {"contrast", readContrastText},
        {"drift", readDrift},
        {"high-pass", readHighPass},
        {"polort", readPolort},
        {"ar1", readAr1},
        {"true-from", readTrueFrom},
    };
    readers.insert(readers.end(), std::begin(others), std::end(others));
    return readers;
}

} // namespace

std::span<const NamedOptionReader> optionReaders() {
    static const std::vector<NamedOptionReader> readers = makeOptionReaders();
    return readers;
}

OptionReader optionReader(const OptionRow &row) {
    for (const NamedOptionReader &reader : optionReaders())
        if (reader.name == row.name) return reader.read;
    return nullptr;
}
