#include "cli/DesignCommandLine.h"

#include "io/OutputFile.h"

#include <optional>

namespace {

QString planModulatorsAndConfounds(const DesignJob &job) {
    const bool modulators = !job.read.modulatorColumns.empty();
    if (job.modulatorOptionsGiven && !modulators)
        return QStringLiteral("--modulator-centre and --modulator-orthogonalise are for --modulator; give "
                              "--modulator=COLUMN");
    if ((modulators || !job.read.durationColumn.empty()) && job.read.format && *job.read.format != EventFormat::Bids)
        return QStringLiteral("--modulator and --duration-column read columns of BIDS events files; --events-format "
                              "names another format");
    if (modulators && job.design.basis == DesignBasis::Fir)
        return QStringLiteral("--modulator is for the HRF basis; the FIR basis has none");
    if (modulators && job.design.derivatives && !job.design.orthogonalise && job.design.orthogonaliseModulators)
        return QStringLiteral("--orthogonalise=no keeps the derivatives raw; give --modulator-orthogonalise=no too "
                              "(a condition's columns are orthogonalised all together or group by group)");
    if (!job.confoundPatterns.isEmpty() && job.confoundsPath.isEmpty())
        return QStringLiteral("--confound-columns is for --confounds; give --confounds=FILE");
    if (!job.confoundsPath.isEmpty() && job.confoundPatterns.isEmpty())
        return QStringLiteral("--confounds needs --confound-columns: the columns to add, e.g. trans_*,rot_*,csf");
    return {};
}

// --save-events: the format given, or BIDS for a .tsv; FSL's and AFNI's
// files go into a folder, which only the format names.
QString planSaveEvents(DesignJob &job) {
    if (job.saveEventsPath.isEmpty()) {
        if (job.saveEventsFormat)
            return QStringLiteral("--save-events-format is for --save-events; give --save-events=PATH");
        return {};
    }
    if (job.saveEventsPath == QLatin1String(kStandardOutputPath))
        return QStringLiteral("--save-events writes files; give a path, not -");
    if (!job.saveEventsFormat) {
        if (!job.saveEventsPath.endsWith(QLatin1String(".tsv"), Qt::CaseInsensitive))
            return QStringLiteral("--save-events: '%1' is no .tsv; give --save-events-format=bids for a BIDS "
                                  "events.tsv, or fsl or afni for a folder of one file per condition")
                .arg(job.saveEventsPath);
        job.saveEventsFormat = EventFormat::Bids;
    }
    return {};
}

} // namespace

QString planDesign(DesignJob &job, const QString &formatName) {
    if (!job.bidsPath.isEmpty()) {
        if (!job.eventPaths.isEmpty()) return QStringLiteral("--bids reads each run's events; give --bids or --events");
        if (job.volumes) return QStringLiteral("--bids reads each run's volumes from its image; leave out --volumes");
        if (job.efficiency)
            return QStringLiteral("--efficiency measures one design; give the run's --events, --tr and --volumes");
        if (job.concatenate) {
            // One session's design: one file, a table of tab-separated values.
            if (job.exportPath.isEmpty() ||
                (job.exportPath != QLatin1String(kStandardOutputPath) &&
                 sampleFormatForPath(job.exportPath) != SampleFormat::Tsv))
                return QStringLiteral("--concatenate writes the session's design as one TSV: give "
                                      "--export-design=FILE.tsv or -");
            if (!formatName.isEmpty())
                return QStringLiteral("--concatenate writes the session's design as TSV; leave out --format");
        } else {
            if (job.exportPath.isEmpty())
                return QStringLiteral("--bids writes one design per run: give --export-design=FOLDER");
            if (!formatName.isEmpty())
                return QStringLiteral("--bids writes each run's design as TSV; leave out --format");
            if (job.exportPath == QLatin1String(kStandardOutputPath))
                return QStringLiteral("--bids writes one design per run into a folder; give --export-design=FOLDER, "
                                      "not -");
        }
        job.format = SampleFormat::Tsv;
        if (!job.saveEventsPath.isEmpty())
            return QStringLiteral("--save-events writes the events of --events or --generate; a dataset's are its own");
    } else if (job.bids != BidsSelection{}) {
        return QStringLiteral("--task, --subject, --session and --run choose the runs of --bids; give --bids=PATH");
    }
    if (job.concatenate && job.bidsPath.isEmpty())
        return QStringLiteral("--concatenate stacks the runs of --bids; give --bids=PATH");
    if (job.generator) {
        if (!job.eventPaths.isEmpty() || !job.bidsPath.isEmpty())
            return QStringLiteral("--generate makes the events; leave out --events and --bids");
        if (job.read.format || job.read.afniRun != EventReadOptions{}.afniRun)
            return QStringLiteral("--events-format and --afni-run read --events files; leave them out with --generate");
    }
    if (job.eventPaths.isEmpty() && job.bidsPath.isEmpty() && !job.generator)
        return QStringLiteral("the design options need events: give --events=PATH or --generate=TEXT");
    if (QString problem = planSaveEvents(job); !problem.isEmpty()) return problem;
    if (!job.efficiency) {
        if (!job.contrasts.isEmpty()) return QStringLiteral("--contrast is for --efficiency; give --efficiency");
        // A concatenated session takes the drift models' columns, per run.
        const bool driftsOnly = job.efficiencyOptions.ar1 == EfficiencyOptions{}.ar1;
        const bool given = job.efficiencyOptions != EfficiencyOptions{} || job.driftGiven;
        if ((given && !(job.concatenate && driftsOnly)) || !job.trueFrom.isEmpty())
            return QStringLiteral("--drift, --high-pass, --polort, --ar1 and --true-from are for --efficiency; give "
                                  "--efficiency");
    }
    if (job.design.basis == DesignBasis::Fir) {
        if (job.design.derivatives)
            return QStringLiteral("--derivatives is for the HRF basis; the FIR basis has none");
        if (!job.trueFrom.isEmpty())
            return QStringLiteral("--true-from compares HRFs; the FIR basis has none");
    } else if (job.firDelaysGiven) {
        return QStringLiteral("--fir-delays is for --basis=fir; give --basis=fir");
    }
    if (QString problem = planModulatorsAndConfounds(job); !problem.isEmpty()) return problem;
    const DriftOptions &drift = job.efficiencyOptions.drift;
    if (drift.highPassSeconds && drift.model != DriftModel::Spm && drift.model != DriftModel::Nilearn)
        return QStringLiteral("--high-pass is for the cosine drifts: give --drift=spm or --drift=nilearn");
    if (drift.polort && drift.model != DriftModel::Afni)
        return QStringLiteral("--polort is for AFNI's drifts: give --drift=afni");
    if (!job.bidsPath.isEmpty()) return {};
    // Without --export-design the window opens the design (or --efficiency prints its figures).
    if (job.exportPath.isEmpty()) {
        if (job.design.basis == DesignBasis::Fir && !job.efficiency)
            return QStringLiteral("--basis=fir is for --export-design and --efficiency; the window draws the HRF "
                                  "basis");
        if (!formatName.isEmpty()) return QStringLiteral("--format is for --export or --export-design");
        if (!job.efficiency && (!job.read.modulatorColumns.empty() || !job.read.durationColumn.empty() ||
                                !job.confoundsPath.isEmpty()))
            return QStringLiteral("--modulator, --duration-column and --confounds are for --export-design and "
                                  "--efficiency; the window draws each condition's main regressor");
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
    return job.eventPaths.isEmpty() && job.bidsPath.isEmpty() && job.bids == BidsSelection{} && job.exportPath.isEmpty() &&
           !job.generator && job.saveEventsPath.isEmpty() && !job.saveEventsFormat && job.read == alone.read &&
           !job.volumes && job.design == alone.design && !job.firDelaysGiven && !job.concatenate &&
           !job.modulatorOptionsGiven && job.confoundsPath.isEmpty() && job.confoundPatterns.isEmpty();
}
