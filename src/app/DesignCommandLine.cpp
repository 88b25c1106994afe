#include "app/DesignCommandLine.h"

#include "io/NumberText.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cmath>

namespace {

struct DesignOption {
    const char *name;
    const char *valueName; // nullptr for a flag
    const char *description;
};

const DesignOption kDesignOptions[] = {
    {"events", "PATH",
     "An events file: BIDS events.tsv (one regressor per trial_type), FSL 3-column or AFNI stim-times (one "
     "condition each, named after the file). Repeat for several files. With --export-design."},
    {"events-format", "FORMAT", "The events files' format, whatever their content: bids, fsl or afni."},
    {"afni-run", "K", "For AFNI stim-times files: the run (line) to read, from 1; 1 if not given."},
    {"volumes", "N", "The run's length in volumes; if not given, enough for the last event's end and the kernel."},
    {"slice-time-ref", "F",
     "Where in each volume its sample is taken, from 0 (the start, the default) to below 1; 0.5 the middle."},
    {"hrf-scale", "SCALE", "area (the default: the HRF divided by its area, so long blocks settle at 1) or none."},
    {"derivatives", nullptr, "Add each condition's time and dispersion derivative regressors."},
    {"orthogonalise", "yes|no",
     "Orthogonalise each derivative against the columns of its condition before it (yes, the default) or not."},
    {"export-design", "PATH",
     "Write the design matrix (one row per volume) to PATH and exit without opening a window: .csv, .tsv, .1D, "
     "or with --format=fsl a folder of one EV file per regressor."},
};

QString optionName(const DesignOption &option) { return QString::fromLatin1(option.name); }

// A whole number from minimum to maximum, or nothing.
std::optional<long long> wholeNumber(const QString &text, long long minimum, long long maximum) {
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum) return std::nullopt;
    return value;
}

QString refusal(const char *option, const QString &problem) {
    return QStringLiteral("--%1: %2").arg(QLatin1String(option), problem);
}

std::optional<QString> readRunOptions(const QCommandLineParser &parser, DesignJob &job) {
    if (parser.isSet(QStringLiteral("volumes"))) {
        const QString text = parser.value(QStringLiteral("volumes"));
        const auto volumes = wholeNumber(text, 1, static_cast<long long>(kMaxDesignVolumes));
        if (!volumes)
            return refusal("volumes", QStringLiteral("'%1' is not a whole number from 1 to %2").arg(text).arg(kMaxDesignVolumes));
        job.volumes = static_cast<std::size_t>(*volumes);
    }
    if (parser.isSet(QStringLiteral("slice-time-ref"))) {
        const QString text = parser.value(QStringLiteral("slice-time-ref"));
        const NumberParse number = parseNumber(text.toStdString());
        if (!number.ok() || !(number.value >= 0.0f && number.value < 1.0f))
            return refusal("slice-time-ref", QStringLiteral("'%1' is not a number from 0 to below 1").arg(text));
        job.design.sliceTimeReference = number.value;
    }
    if (parser.isSet(QStringLiteral("hrf-scale"))) {
        const QString text = parser.value(QStringLiteral("hrf-scale"));
        if (text == QLatin1String("area")) job.design.scale = HrfScale::Area;
        else if (text == QLatin1String("none")) job.design.scale = HrfScale::None;
        else return refusal("hrf-scale", QStringLiteral("'%1' is neither area nor none").arg(text));
    }
    job.design.derivatives = parser.isSet(QStringLiteral("derivatives"));
    if (parser.isSet(QStringLiteral("orthogonalise"))) {
        const QString text = parser.value(QStringLiteral("orthogonalise"));
        if (text != QLatin1String("yes") && text != QLatin1String("no"))
            return refusal("orthogonalise", QStringLiteral("'%1' is neither yes nor no").arg(text));
        job.design.orthogonalise = text == QLatin1String("yes");
    }
    return std::nullopt;
}

std::optional<QString> readEventOptions(const QCommandLineParser &parser, DesignJob &job) {
    job.eventPaths = parser.values(QStringLiteral("events"));
    if (job.eventPaths.isEmpty()) return QStringLiteral("the design options need events: give --events=PATH");
    if (parser.isSet(QStringLiteral("events-format"))) {
        const QString text = parser.value(QStringLiteral("events-format"));
        job.read.format = eventFormatForName(text.toStdString());
        if (!job.read.format) return refusal("events-format", QStringLiteral("unknown format '%1'; use bids, fsl or afni").arg(text));
    }
    if (parser.isSet(QStringLiteral("afni-run"))) {
        const QString text = parser.value(QStringLiteral("afni-run"));
        const auto run = wholeNumber(text, 1, 1'000'000);
        if (!run) return refusal("afni-run", QStringLiteral("'%1' is not a run number from 1").arg(text));
        job.read.afniRun = static_cast<int>(*run);
    }
    return std::nullopt;
}

std::optional<QString> readExportOptions(const QCommandLineParser &parser, const QString &formatName, DesignJob &job) {
    job.exportPath = parser.value(QStringLiteral("export-design"));
    if (job.exportPath.isEmpty())
        return QStringLiteral("the design options are for --export-design; give --export-design=PATH");
    std::optional<SampleFormat> format;
    if (!formatName.isEmpty()) {
        format = sampleFormatForName(formatName);
        if (!format) return refusal("format", QStringLiteral("unknown format '%1'; use csv, tsv, 1d or fsl").arg(formatName));
    } else {
        format = sampleFormatForPath(job.exportPath);
        if (format == SampleFormat::Fsl) format.reset(); // a .txt is one EV; FSL's design is a folder
        if (!format)
            return refusal("export-design", QStringLiteral("cannot tell the format of '%1' from its extension (.csv, "
                                                           ".tsv or .1D); give --format, fsl for a folder of EV files")
                                                .arg(job.exportPath));
    }
    job.format = *format;
    return std::nullopt;
}

} // namespace

void addDesignOptions(QCommandLineParser &parser) {
    for (const DesignOption &option : kDesignOptions) {
        if (option.valueName != nullptr)
            parser.addOption(QCommandLineOption(optionName(option), QString::fromLatin1(option.description),
                                                QString::fromLatin1(option.valueName)));
        else
            parser.addOption(QCommandLineOption(optionName(option), QString::fromLatin1(option.description)));
    }
}

bool hasDesignOptions(const QCommandLineParser &parser) {
    for (const DesignOption &option : kDesignOptions)
        if (parser.isSet(optionName(option))) return true;
    return false;
}

std::variant<DesignJob, QString> designJobFrom(const QCommandLineParser &parser, const QString &formatName) {
    for (const DesignOption &option : kDesignOptions)
        if (option.valueName != nullptr && parser.isSet(optionName(option)))
            for (const QString &value : parser.values(optionName(option)))
                if (value.isEmpty()) return QStringLiteral("--%1: the value is empty").arg(optionName(option));
    DesignJob job;
    if (std::optional<QString> error = readEventOptions(parser, job)) return *error;
    if (std::optional<QString> error = readRunOptions(parser, job)) return *error;
    if (std::optional<QString> error = readExportOptions(parser, formatName, job)) return *error;
    return job;
}
