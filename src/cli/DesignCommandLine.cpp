#include "cli/DesignCommandLine.h"

#include "model/NumberText.h"

#include <QCommandLineParser>

#include <cmath>
#include <optional>

namespace {

constexpr long long kMaxAfniRun = 1'000'000;
// Far beyond any run's useful baseline; the model refuses more columns than volumes anyway.
constexpr long long kMaxPolort = 1000;

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A whole number from minimum to maximum, or nothing.
std::optional<long long> wholeNumber(const QString &value, long long minimum, long long maximum) {
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum) return std::nullopt;
    return number;
}

QString readEvents(const QString &value, DesignJob &job) {
    job.eventPaths << value;
    return {};
}

QString readEventsFormat(const QString &value, DesignJob &job) {
    job.read.format = eventFormatForName(value.toStdString());
    if (!job.read.format) return QStringLiteral("unknown format '%1'; use bids, fsl or afni").arg(value);
    return {};
}

QString readAfniRun(const QString &value, DesignJob &job) {
    const auto run = wholeNumber(value, 1, kMaxAfniRun);
    if (!run) return QStringLiteral("'%1' is not a run number from 1").arg(value);
    job.read.afniRun = static_cast<int>(*run);
    return {};
}

QString readVolumes(const QString &value, DesignJob &job) {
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

QString readSliceTimeReference(const QString &value, DesignJob &job) {
    return readFraction(value, job.design.sliceTimeReference);
}

QString readHrfScale(const QString &value, DesignJob &job) {
    if (value == QLatin1String("area")) job.design.scale = HrfScale::Area;
    else if (value == QLatin1String("none")) job.design.scale = HrfScale::None;
    else return QStringLiteral("'%1' is neither area nor none").arg(value);
    return {};
}

QString readDerivatives(const QString &, DesignJob &job) {
    job.design.derivatives = true;
    return {};
}

QString readOrthogonalise(const QString &value, DesignJob &job) {
    if (value != QLatin1String("yes") && value != QLatin1String("no"))
        return QStringLiteral("'%1' is neither yes nor no").arg(value);
    job.design.orthogonalise = value == QLatin1String("yes");
    return {};
}

QString readExportDesign(const QString &value, DesignJob &job) {
    job.exportPath = value;
    return {};
}

QString readEfficiency(const QString &, DesignJob &job) {
    job.efficiency = true;
    return {};
}

QString readContrastText(const QString &value, DesignJob &job) {
    job.contrasts << value;
    return {};
}

QString readDrift(const QString &value, DesignJob &job) {
    const std::optional<DriftModel> model = driftModelNamed(value.toStdString());
    if (!model) return QStringLiteral("unknown drift model '%1'; use spm, nilearn, afni or none").arg(value);
    job.efficiencyOptions.drift.model = *model;
    return {};
}

QString readHighPass(const QString &value, DesignJob &job) {
    const NumberRead<double> number = readDouble(value.toStdString());
    if (!number.ok() || !std::isfinite(number.value) || !(number.value > 0.0))
        return QStringLiteral("'%1' is not a positive number of seconds").arg(value);
    job.efficiencyOptions.drift.highPassSeconds = number.value;
    return {};
}

QString readPolort(const QString &value, DesignJob &job) {
    const auto degree = wholeNumber(value, 0, kMaxPolort);
    if (!degree) return QStringLiteral("'%1' is not a whole number from 0 to %2").arg(value).arg(kMaxPolort);
    job.efficiencyOptions.drift.polort = static_cast<int>(*degree);
    return {};
}

QString readAr1(const QString &value, DesignJob &job) { return readFraction(value, job.efficiencyOptions.ar1); }

QString readTrueFrom(const QString &value, DesignJob &job) {
    job.trueFrom = value;
    return {};
}

const DesignOptionRow kDesignOptionRows[] = {
    {"events", "PATH",
     "An events file: BIDS events.tsv (one regressor per trial_type), FSL 3-column or AFNI stim-times (one "
     "condition each, named after the file). Repeat for several files. Without --export-design, the window "
     "opens with the design.",
     readEvents, true},
    {"events-format", "FORMAT", "The events files' format, whatever their content: bids, fsl or afni.",
     readEventsFormat},
    {"afni-run", "K", "For AFNI stim-times files: the run (line) to read, from 1; 1 if not given.", readAfniRun},
    {"volumes", "N", "The run's length in volumes; if not given, enough for the last event's end and the kernel.",
     readVolumes},
    {"slice-time-ref", "F",
     "Where in each volume its sample is taken, from 0 (the start, the default) to below 1; 0.5 the middle.",
     readSliceTimeReference},
    {"hrf-scale", "SCALE", "area (the default: the HRF divided by its area, so long blocks settle at 1) or none.",
     readHrfScale},
    {"derivatives", "",
     "Add each condition's time and dispersion derivative regressors; with --export, the HRF's time and dispersion "
     "derivatives as columns after it.",
     readDerivatives},
    {"orthogonalise", "yes|no",
     "Orthogonalise each derivative against the columns of its condition before it (yes, the default) or not.",
     readOrthogonalise},
    {"export-design", "PATH",
     "Write the design matrix (one row per volume) to PATH and exit without opening a window: .csv, .tsv, .1D, "
     "or with --format=fsl a folder of one EV file per regressor.",
     readExportDesign},
    {"efficiency", "",
     "Print the design's efficiency as one JSON object and exit: each contrast's variance, efficiency, nsd and VIF, "
     "each regressor's VIF, the condition number. With --events.",
     readEfficiency},
    {"contrast", "TEXT",
     "A contrast for --efficiency over the design's columns: go-stop=go - stop, mean=0.5*go + 0.5*stop, "
     "any=go; stop. Repeat for several; without any, one per condition.",
     readContrastText, true},
    {"drift", "MODEL",
     "The drifts --efficiency models beside the design: spm (the default, cosines to --high-pass), nilearn "
     "(cosines to 100 s), afni (Legendre polynomials to --polort) or none.",
     readDrift},
    {"high-pass", "SECONDS", "The cosine drifts' cutoff period: 128 s for spm, 100 s for nilearn by default.",
     readHighPass},
    {"polort", "N", "The afni drifts' degree; 1 + floor(run length / 150 s) by default, as 3dDeconvolve's.",
     readPolort},
    {"ar1", "RHO", "The noise's correlation between neighbouring volumes for --efficiency, from 0 (the default) to "
                   "below 1.",
     readAr1},
    {"true-from", "TEXT",
     "The true HRF for --efficiency, in any text --from reads: each one-row contrast's expected estimate beside its "
     "truth when the model's HRF is not the true one.",
     readTrueFrom},
};

} // namespace

std::span<const DesignOptionRow> designOptionRows() { return kDesignOptionRows; }

QString planDesign(DesignJob &job, const QString &formatName) {
    if (job.eventPaths.isEmpty()) return QStringLiteral("the design options need events: give --events=PATH");
    if (!job.efficiency) {
        if (!job.contrasts.isEmpty()) return QStringLiteral("--contrast is for --efficiency; give --efficiency");
        if (job.efficiencyOptions != EfficiencyOptions{} || !job.trueFrom.isEmpty())
            return QStringLiteral("--drift, --high-pass, --polort, --ar1 and --true-from are for --efficiency; give "
                                  "--efficiency");
    }
    const DriftOptions &drift = job.efficiencyOptions.drift;
    if (drift.highPassSeconds && drift.model != DriftModel::Spm && drift.model != DriftModel::Nilearn)
        return QStringLiteral("--high-pass is for the cosine drifts: give --drift=spm or --drift=nilearn");
    if (drift.polort && drift.model != DriftModel::Afni)
        return QStringLiteral("--polort is for AFNI's drifts: give --drift=afni");
    // Without --export-design the window opens the design (or --efficiency prints its figures).
    if (job.exportPath.isEmpty()) {
        if (!formatName.isEmpty()) return QStringLiteral("--format is for --export or --export-design");
        return {};
    }
    std::optional<SampleFormat> format;
    if (!formatName.isEmpty()) {
        format = sampleFormatForName(formatName);
        if (!format)
            return QStringLiteral("--format: unknown format '%1'; use csv, tsv, 1d or fsl").arg(formatName);
    } else {
        format = sampleFormatForPath(job.exportPath);
        if (format == SampleFormat::Fsl) format.reset(); // a .txt is one EV; FSL's design is a folder
        if (!format)
            return QStringLiteral("--export-design: cannot tell the format of '%1' from its extension (.csv, .tsv "
                                  "or .1D); give --format, fsl for a folder of EV files")
                .arg(job.exportPath);
    }
    job.format = *format;
    return {};
}

bool isDerivativesAlone(const DesignJob &job) {
    DesignJob alone;
    alone.design.derivatives = true;
    return job.eventPaths.isEmpty() && job.exportPath.isEmpty() && !job.read.format &&
           job.read.afniRun == alone.read.afniRun && !job.volumes && job.design == alone.design;
}

void addDesignOptions(QCommandLineParser &parser) {
    for (const DesignOptionRow &row : kDesignOptionRows) {
        if (row.isFlag()) parser.addOption(QCommandLineOption(text(row.name), text(row.description)));
        else parser.addOption(QCommandLineOption(text(row.name), text(row.description), text(row.valueName)));
    }
}

bool isRepeatableDesignOption(const QString &name) {
    for (const DesignOptionRow &row : kDesignOptionRows)
        if (row.repeatable && text(row.name) == name) return true;
    return false;
}

QString readDesignOptions(const QCommandLineParser &parser, std::optional<DesignJob> &job) {
    for (const DesignOptionRow &row : kDesignOptionRows) {
        const QString name = text(row.name);
        if (!parser.isSet(name)) continue;
        if (!job) job.emplace();
        const QStringList values = row.isFlag() ? QStringList{QString()} : parser.values(name);
        for (const QString &value : values) {
            if (!row.isFlag() && value.isEmpty()) return QStringLiteral("--%1: the value is empty").arg(name);
            if (const QString problem = row.read(value, *job); !problem.isEmpty())
                return QStringLiteral("--%1: %2").arg(name, problem);
        }
    }
    return {};
}
