// Every text the program takes from outside: a parameter file, a sample file
// in each format, a curve to overlay, a number, a command line and a pasted
// SPM vector. Checks
// what must hold whatever the input: no crash, a refusal says why in one line,
// and whatever is accepted is complete and survives being written and read
// again.
//
// Input: the same bytes go to every reader. The parameter file and the sample
// readers take them whole; the number reader takes inputs up to 64 bytes, the
// SPM vector reader up to kMaxVectorText. The command line is the bytes split
// at every '\0', after the program's name, so that an argument may hold a
// line break as a real one can. The first 32 bytes, as eight little-endian
// floats, are also a model whose SPM vector must convert back exactly. The
// curve reader reads files, so the bytes are also written to one, named by
// the first byte as a .csv, .tsv, .1D or .txt file. The model's package texts
// are written too, AFNI's and FSL's with the closest single gamma, which must
// come in a bounded time for any model.
#include "conventions/PackageText.h"
#include "cli/CommandLine.h"
#include "front/PureCommandLine.h"
#include "io/CurveFile.h"
#include "support/FloatBits.h"
#include "FuzzInput.h"
#include "model/HRF.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "io/ParameterFile.h"
#include "Require.h"
#include "io/SampleReader.h"
#include "model/SpmVector.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxNumberText = 64;
constexpr std::size_t kMaxVectorText = 512;
// Arguments beyond these are not read: longer command lines only repeat options.
constexpr qsizetype kMaxArguments = 32;
constexpr std::string_view kProgramName = "hrfplot";

// Non-empty, and nothing a terminal or a dialog would break a line at.
bool oneLine(const QString &message) {
    return !message.isEmpty() && std::none_of(message.cbegin(), message.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
               c == u'\u2029';
    });
}

bool sameVector(const SpmVector &a, const SpmVector &b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) { return sameBits(x, y); });
}

void checkParameterFile(const QByteArray &text) {
    const Outcome<HRF> read = ParameterFile::fromJson(text);
    if (!read.ok()) {
        require(oneLine(read.error()), "a refused parameter file has a one-line message");
        return;
    }
    const Outcome<HRF> again = ParameterFile::fromJson(ParameterFile::toJson(read.value()));
    require(again.ok(), "a parameter file written from one read is read");
    for (const ParameterInfo &row : kParameters)
        require(sameOrBothNaN(again.value().get(row.id), read.value().get(row.id)), "parameters survive a round trip");
}

void checkSamples(std::string_view text, SampleFormat format) {
    const Outcome<SampleTable> read = parseSamples(text, format);
    if (!read.ok()) {
        require(oneLine(read.error()), "a refused sample file has a one-line message");
        require(read.error().startsWith("line ") || read.error().startsWith("no header"), "messages name the line");
        return;
    }
    const SampleTable &table = read.value();
    for (const std::vector<float> &column : table.columns)
        require(column.size() == table.rowCount(), "columns have the same length");
    if (format == SampleFormat::Csv || format == SampleFormat::Tsv) {
        require(table.names.size() == table.columns.size(), "every column has a name");
        require(std::set<std::string>(table.names.begin(), table.names.end()).size() == table.names.size(),
                "names are unique");
    }
}

template <typename Number>
void checkNumberIn(std::string_view text, NumberRead<Number> (*read)(std::string_view)) {
    const NumberRead<Number> parsed = read(text);
    if (!parsed.ok()) {
        require(!refusalReason(parsed.status).empty(), "a refused number says why");
        return;
    }
    const NumberRead<Number> again = read(formatNumber(parsed.value));
    require(again.ok() && sameOrBothNaN(again.value, parsed.value), "numbers survive a round trip");
}

// Both precisions read the same grammar: one refuses what the other refuses
// as no number.
void checkNumber(std::string_view text) {
    checkNumberIn(text, readFloat);
    checkNumberIn(text, readDouble);
    require((readFloat(text).status == NumberStatus::NotANumber) == (readDouble(text).status == NumberStatus::NotANumber),
            "one grammar in both precisions");
}

// ---- Command line ---------------------------------------------------------

// The same request written out again in one canonical form: every option as
// --name=value, numbers as formatNumber writes them, the file after "--".
QStringList canonicalArguments(const CommandLineRequest &request) {
    QStringList arguments{QString::fromLatin1(kProgramName.data(), kProgramName.size())};
    for (const ParameterInfo &row : kParameters)
        if (const std::optional<float> &value = request.parameters[parameterIndex(row.id)])
            arguments << QStringLiteral("--%1=%2")
                             .arg(QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size())),
                                  QString::fromStdString(formatNumber(*value)));
    const std::pair<const char *, const QString *> texts[] = {
        {"export", &request.exportPath},
        {"format", &request.formatName},
        {"export-plot", &request.exportPlotPath},
        {"plot-format", &request.plotFormatName},
        {"size", &request.sizeText},
        {"fit", &request.fitPath},
        {"fit-dt", &request.fitIntervalText},
        {"fit-column", &request.fitColumn},
    };
    for (const auto &[name, text] : texts)
        if (!text->isEmpty()) arguments << QStringLiteral("--%1=%2").arg(QLatin1String(name), *text);
    if (request.metrics) arguments << QStringLiteral("--metrics");
    const auto key = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    if (request.preset) arguments << QStringLiteral("--preset=") + key(presetInfo(*request.preset).key);
    if (!request.fromText.isEmpty()) arguments << QStringLiteral("--from=") + request.fromText;
    // --as is given once: one package, or all of them.
    if (request.asPackages.size() == kPackages.size()) arguments << QStringLiteral("--as=all");
    else if (request.asPackages.size() == 1)
        arguments << QStringLiteral("--as=") + key(packageInfo(request.asPackages.front()).key);
    if (!request.parameterFile.isEmpty()) arguments << QStringLiteral("--") << request.parameterFile;
    return arguments;
}

// hrfplot answers some command lines without Qt; where it does, it must have
// read what the Qt program reads, bit for bit.
void checkPureReading(const std::vector<std::string_view> &arguments, const CommandLineRequest &request) {
    const std::optional<PureRequest> pure = readPureCommandLine(arguments);
    if (!pure) return;
    using Action = CommandLineRequest::Action;
    const Action expected = pure->action == PureRequest::Action::ShowHelp      ? Action::ShowHelp
                            : pure->action == PureRequest::Action::ShowVersion ? Action::ShowVersion
                            : pure->action == PureRequest::Action::Metrics     ? Action::Export
                                                                               : Action::PrintPackages;
    require(request.action == expected, "hrfplot answers what the Qt program would, never what it refuses");
    if (expected == Action::ShowHelp || expected == Action::ShowVersion) return;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        const std::optional<float> a = pure->model.parameters[i], b = request.parameters[i];
        const bool same = a.has_value() == b.has_value() &&
                          (!a || std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b));
        require(same, "hrfplot reads every parameter as the Qt program does");
    }
    require(pure->model.preset == request.preset && pure->model.fromText == request.fromText.toStdString() &&
                pure->packages == request.asPackages && (expected != Action::Export || request.metrics),
            "hrfplot reads the work as the Qt program does");
}

bool sameRequest(const CommandLineRequest &a, const CommandLineRequest &b) {
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        if (a.parameters[i].has_value() != b.parameters[i].has_value()) return false;
        if (a.parameters[i] && !sameOrBothNaN(*a.parameters[i], *b.parameters[i])) return false;
    }
    return a.action == b.action && a.error == b.error && a.parameterFile == b.parameterFile &&
           a.exportPath == b.exportPath && a.formatName == b.formatName && a.exportFormat == b.exportFormat &&
           a.exportPlotPath == b.exportPlotPath && a.plotFormat == b.plotFormat && a.sizeText == b.sizeText &&
           a.plotWidth == b.plotWidth && a.plotHeight == b.plotHeight && a.metrics == b.metrics &&
           a.fitPath == b.fitPath && a.fitInterval == b.fitInterval && a.fitColumn == b.fitColumn &&
           a.preset == b.preset && a.fromText == b.fromText && a.asPackages == b.asPackages;
}

void checkCommandLine(std::string_view text) {
    // One parser for every input, as the program uses one per run: parsing
    // again must not depend on what it parsed before.
    static CommandLine commandLine;
    QStringList arguments{QString::fromLatin1(kProgramName.data(), kProgramName.size())};
    std::vector<std::string_view> bytes{kProgramName};
    std::size_t start = 0;
    while (start <= text.size() && arguments.size() <= kMaxArguments) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        arguments << QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start));
        bytes.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    using Action = CommandLineRequest::Action;
    const CommandLineRequest request = commandLine.parse(arguments);
    checkPureReading(bytes, request);
    if (request.action == Action::Refuse) {
        require(oneLine(request.error), "a refused command line has a one-line message");
        require(!request.error.startsWith(QLatin1String(kProgramName.data())), "a refusal leaves out the program");
        return;
    }
    require(request.error.isEmpty(), "an accepted command line has no message");
    if (request.action == Action::ShowHelp || request.action == Action::ShowVersion) return;

    // A design written, measured or its events saved is work without a window too.
    const bool designWork = request.design && (!request.design->exportPath.isEmpty() || request.design->efficiency ||
                                               !request.design->saveEventsPath.isEmpty());
    const bool headless =
        !request.exportPath.isEmpty() || !request.exportPlotPath.isEmpty() || request.metrics || designWork;
    require((request.action == Action::Export) == headless,
            "an export, a plot, the metrics or a design's work go without a window");
    require((request.action == Action::Fit) == !request.fitPath.isEmpty(), "a fit works alone");
    require(request.exportPath.isEmpty() == !request.exportFormat.has_value(), "an export has a format");
    if (!request.formatName.isEmpty())
        require(!request.exportPath.isEmpty() && request.exportFormat == sampleFormatForName(request.formatName),
                "--format names the export's format");
    require(request.sizeText.isEmpty() || !request.exportPlotPath.isEmpty(), "--size goes with --export-plot");
    require(request.exportPlotPath.isEmpty() != request.plotFormat.has_value(), "a plot is png, svg or pdf");
    const bool toStandardOutput = CommandLineRequest::isStandardOutput(request.exportPath) ||
                                  CommandLineRequest::isStandardOutput(request.exportPlotPath);
    require(!toStandardOutput || int(CommandLineRequest::isStandardOutput(request.exportPath)) +
                                         int(CommandLineRequest::isStandardOutput(request.exportPlotPath)) +
                                         int(request.metrics) == 1,
            "one output at most on the standard output");
    constexpr int most = CommandLineRequest::kMaxPlotSide;
    require(request.plotWidth >= 1 && request.plotWidth <= most && request.plotHeight >= 1 &&
                request.plotHeight <= most,
            "the plot's size is within bounds");

    const CommandLineRequest again = commandLine.parse(canonicalArguments(request));
    require(sameRequest(request, again), "a request written out again parses to the same request");
}

// ---- SPM vectors ----------------------------------------------------------

bool convertible(const SpmVector &p) {
    return std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); }) && p[2] != 0.0 && p[3] != 0.0;
}

// A vector that toSpm() made from a model sets the very same parameters again.
void checkModelVector(const HRF &model) {
    const SpmVector p = toSpm(model);
    if (!convertible(p)) return;
    HRF other;
    other.set(Parameter::Tr, model.tr());
    require(!applySpm(p, other).has_value(), "a model's own vector is accepted");
    require(sameParameters(other, model), "a model's own vector gives back its parameters");

    // A paste refuses a negative p3 or p4 (a negative dispersion), which a
    // model may hold: only the others must read back.
    if (!(p[2] > 0.0 && p[3] > 0.0)) return;
    const SpmParseResult pasted = parseSpmVector(formatSpmVector(p));
    require(pasted.vector && sameVector(*pasted.vector, p), "a model's vector survives being written and read");
}

void checkSpmVector(std::string_view text) {
    const SpmParseResult parsed = parseSpmVector(text);
    if (!parsed.vector) {
        require(oneLine(QString::fromStdString(parsed.error)), "a refused vector has a one-line message");
        return;
    }
    const SpmVector &p = *parsed.vector;
    require(parsed.error.empty(), "an accepted vector has no message");
    require(convertible(p), "an accepted vector is finite, with p3 and p4 not 0");
    const SpmParseResult again = parseSpmVector(formatSpmVector(p));
    require(again.vector && sameVector(*again.vector, p), "a vector survives being written and read");

    HRF model;
    const HRF before = model;
    if (const std::optional<std::string> error = applySpm(p, model)) {
        require(oneLine(QString::fromStdString(*error)), "a refused vector has a one-line message");
        require(sameParameters(model, before), "a refused vector leaves the model alone");
        return;
    }
    require(sameBits(model.tr(), before.tr()), "a vector leaves the repetition time alone");
    checkModelVector(model);
}

// Any text pasted as another package's: a refusal says why in one line and
// changes nothing; no text sets the repetition time, and what says so takes
// one line. Every package's text of any model is written without a trap.
void checkPackageText(std::string_view text) {
    const HRF before;
    const PackageReading read = readPackageText(text, before);
    if (!read.model) {
        require(oneLine(QString::fromStdString(read.error)), "a refused package text has a one-line message");
        return;
    }
    require(sameBits(read.model->tr(), before.tr()), "a package text leaves the repetition time alone");
    require(read.notice.empty() || oneLine(QString::fromStdString(read.notice)),
            "the notice of a text's repetition time takes one line");
}

// The closest single gamma that AFNI's note and FSL's text name: finite
// numbers, or one line on why there are none, never "nan" or "inf".
void checkOneGammaPart(const std::string &text, std::string_view found, std::string_view none) {
    const std::size_t fit = text.find(found), refusal = text.find(none);
    require((fit == std::string::npos) != (refusal == std::string::npos),
            "a one-gamma family gets its closest gamma or why there is none");
    if (fit != std::string::npos) {
        const std::string_view part = std::string_view(text).substr(fit);
        require(part.find("nan") == std::string_view::npos && part.find("inf") == std::string_view::npos,
                "the closest gamma's numbers are finite");
    } else {
        const std::string_view part = std::string_view(text).substr(refusal);
        require(part.find('\n') == std::string_view::npos || part.find('\n') == part.size() - 1,
                "why there is no closest gamma takes one line");
    }
}

void checkPackageTexts(const HRF &model) {
    const std::optional<std::string> noCurve = noFiniteCurve(model);
    for (const PackageInfo &package : kPackages) {
        const PackageText written = packageText(package.id, model);
        if (noCurve) {
            require(written.text.empty() && written.note == *noCurve, "a model without a finite curve has no text");
            continue;
        }
        if (package.id == Package::Afni)
            checkOneGammaPart(written.note, "Closest single gamma, not exact: 'GAM(",
                              "No closest single gamma (GAM) to offer: ");
        if (package.id == Package::Fsl)
            checkOneGammaPart(written.text, "# Closest one-gamma alternative, not exact (",
                              "# No closest FEAT \"Gamma\" (one gamma) to offer: ");
    }
}

// A curve from a file: a refusal says why in one line; an accepted curve has
// what readCurve promises (as many times as values, 4 to 2^20 of them, finite,
// times strictly increasing); a file inspectCurveFile refuses, readCurve
// refuses too.
void checkCurveFile(std::string_view text) {
    static const QTemporaryDir folder;
    static constexpr const char *kNames[] = {"curve.csv", "curve.tsv", "curve.1D", "curve.txt"};
    const std::size_t name = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % std::size(kNames);
    const QString path = folder.filePath(QLatin1String(kNames[name]));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the curve file can be written");
        require(file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()),
                "the curve file is written whole");
    }
    const Outcome<CurveFileShape> shape = inspectCurveFile(path);
    CurveReadOptions options;
    options.interval = 0.5;
    if (shape.ok() && !shape.value().chosenColumn && !shape.value().valueColumns.empty())
        options.column = shape.value().valueColumns.back();
    const Outcome<Curve> read = readCurve(path, options);
    QFile::remove(path);
    if (!shape.ok()) require(oneLine(shape.error()), "a refused curve file has a one-line message");
    if (!read.ok()) {
        require(oneLine(read.error()), "a refused curve has a one-line message");
        return;
    }
    require(shape.ok(), "a curve file that inspecting refuses is not read");
    const Curve &curve = read.value();
    require(curve.times.size() == curve.values.size(), "as many times as values");
    require(curve.values.size() >= kMinCurveValues && curve.values.size() <= kMaxCurveValues,
            "a curve has from 4 to 2^20 values");
    for (std::size_t i = 0; i < curve.times.size(); ++i) {
        require(std::isfinite(curve.times[i]) && std::isfinite(curve.values[i]), "a curve is finite");
        require(i == 0 || curve.times[i] > curve.times[i - 1], "times increase");
    }
}

HRF modelFromBits(FuzzInput &input) {
    HRF model;
    for (const ParameterInfo &row : kParameters) model.set(row.id, input.take<float>());
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkParameterFile(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    for (const SampleFormat format : {SampleFormat::Csv, SampleFormat::Tsv, SampleFormat::Afni, SampleFormat::Fsl})
        checkSamples(text, format);
    checkCurveFile(text);
    if (size <= kMaxNumberText) checkNumber(text);
    if (size <= kMaxVectorText) checkSpmVector(text);
    if (size <= kMaxVectorText) checkPackageText(text);
    checkCommandLine(text);
    FuzzInput input(data, size);
    const HRF fromBits = modelFromBits(input);
    checkModelVector(fromBits);
    checkPackageTexts(fromBits);
    return 0;
}
