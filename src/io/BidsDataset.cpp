/*
 * Finds the functional runs under a path and gathers what each one's design needs: events file,
 * image, volume count and repetition time. bidsRunFiles lists the events files a selection takes
 * without opening them, readBidsRun reads the image header and sidecars of one, and findBidsRuns
 * chains the two. The run's name, cut from its events file's name, ties the steps together: the
 * image's name and the entities matched against selection and sidecars come from it.
 */
#include "io/BidsDataset.h"

#include "model/NumberText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>

#include <nifti2_io.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr QLatin1StringView kEventsSuffix("_events.tsv");
constexpr QLatin1StringView kBoldSuffix("_bold");
constexpr QLatin1StringView kDatasetDescription("dataset_description.json");
constexpr QLatin1StringView kFuncFolder("func");
// NIfTI stores pixdim as single-precision numbers: a TR of 0.72 s comes back
// as 0.7200000286; closer than this, relative to the sidecar's, they agree.
constexpr double kTrAgreement = 1e-6;
// How far above a run a dataset's root is looked for.
constexpr int kMostLevelsUp = 64;

// A file name's entities ("sub" → "01", "task" → "x") and its suffix ("bold"),
// from "sub-01_task-x_bold.json" without the extension.
struct Entities {
    QMap<QString, QString> pairs;
    QString suffix;
};

Entities entitiesOf(const QString &stem) {
    Entities entities;
    const QStringList parts = stem.split(QLatin1Char('_'));
    for (const QString &part : parts) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        // A part without a key before a dash is taken as the suffix, and the last such part wins.
        // "sub-01_bold" gives sub = 01 and the suffix bold; a run's bare name such as
        // "sub-01_task-x" has an empty suffix.
        if (dash > 0) entities.pairs.insert(part.left(dash), part.mid(dash + 1));
        else entities.suffix = part;
    }
    return entities;
}

bool isWholeNumber(const QString &text) {
    // The test for empty text is needed because all_of is true of an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// run-1 is run-01; other labels as written.
bool sameLabel(const QString &a, const QString &b) {
    if (isWholeNumber(a) && isWholeNumber(b)) return a.toULongLong() == b.toULongLong();
    return a == b;
}

bool selected(const Entities &run, const QString &key, QString wanted) {
    if (wanted.isEmpty()) return true;
    // "--subject=sub-01" means what "--subject=01" does.
    if (wanted.startsWith(key + QLatin1Char('-'))) wanted = wanted.mid(key.size() + 1);
    // Once a label is asked for, a run whose name lacks that entity is left out: asking for
    // session 1 does not take a run named without "ses-".
    return run.pairs.contains(key) && sameLabel(run.pairs.value(key), wanted);
}

bool selectedRun(const Entities &run, const BidsSelection &selection) {
    return selected(run, QStringLiteral("task"), selection.task) && selected(run, QStringLiteral("sub"), selection.subject) &&
           selected(run, QStringLiteral("ses"), selection.session) && selected(run, QStringLiteral("run"), selection.run);
}

// The folder holding dataset_description.json above `folder`, or `fallback`
// when none does.
QString datasetRoot(const QString &folder, const QString &fallback) {
    QDir dir(folder);
    // The folder itself is looked at first and the nearest match wins, so a dataset nested inside
    // another keeps its own root.
    for (int level = 0; level < kMostLevelsUp; ++level) {
        if (dir.exists(kDatasetDescription)) return dir.absolutePath();
        if (!dir.cdUp()) break;
    }
    return fallback;
}

// The folders from the root down to the run's own, the root first.
QStringList foldersDown(const QString &root, const QString &folder) {
    QStringList folders;
    QDir dir(folder);
    const QString top = QDir(root).absolutePath();
    // Walks upwards and prepends, which puts the root first: root /d and folder /d/sub-01/func
    // give /d, /d/sub-01, /d/sub-01/func.
    for (int level = 0; level < kMostLevelsUp; ++level) {
        folders.prepend(dir.absolutePath());
        if (dir.absolutePath() == top || !dir.cdUp()) break;
    }
    return folders;
}

// A sidecar's RepetitionTime found by the inheritance principle, or why not;
// nothing when no sidecar gives one.
struct SidecarTr {
    // Both fields empty means that no sidecar gave a repetition time, which is not an error at
    // this point.
    std::optional<double> tr;
    QString error;
};

SidecarTr sidecarTr(const QString &root, const QString &folder, const Entities &run) {
    SidecarTr found;
    for (const QString &level : foldersDown(root, folder)) {
        QStringList applicable;
        for (const QFileInfo &file : QDir(level).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            const Entities sidecar = entitiesOf(file.completeBaseName());
            if (sidecar.suffix != QLatin1String("bold")) continue;
            // A sidecar applies when the run has each of its entities with the same label. For
            // sub-01_task-x, both task-x_bold.json and a plain bold.json apply, but
            // sub-02_bold.json does not. Labels are compared as text here, so run-1 and run-01
            // differ, unlike in a selection.
            bool applies = true;
            for (auto pair = sidecar.pairs.begin(); pair != sidecar.pairs.end(); ++pair)
                applies = applies && run.pairs.value(pair.key()) == pair.value();
            if (applies) applicable << file.filePath();
        }
        // Nothing ranks two files of one folder, so the run is refused rather than read from
        // whichever name sorts first.
        if (applicable.size() > 1)
            return {std::nullopt, QStringLiteral("two sidecars apply at one level, %1 and %2")
                                      .arg(applicable[0], applicable[1])};
        if (applicable.isEmpty()) continue;
        QFile file(applicable[0]);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt, QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString())};
        QJsonParseError parse{};
        const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parse);
        if (!json.isObject())
            return {std::nullopt, QStringLiteral("%1 is not a JSON object: %2").arg(file.fileName(), parse.errorString())};
        const QJsonValue value = json.object().value(QLatin1String("RepetitionTime"));
        // A sidecar without the field keeps the value found at a level farther up.
        if (value.isUndefined()) continue;
        // A value that is present but unusable refuses the run, even when another level gives a
        // good one.
        if (!value.isDouble() || !(value.toDouble() > 0.0) || !std::isfinite(value.toDouble()))
            return {std::nullopt, QStringLiteral("%1: RepetitionTime is not a positive number of seconds")
                                      .arg(file.fileName())};
        // The nearer level, read later, wins.
        found.tr = value.toDouble();
    }
    return found;
}

QString trText(double seconds) { return QString::fromStdString(formatNumber(seconds)) + QStringLiteral(" s"); }

// The run of one events file, or why it is refused (naming it).
Outcome<BidsRun> readRun(const QFileInfo &events, const QString &fallbackRoot, std::optional<double> commandLineTr) {
    BidsRun run;
    const QString fileName = events.fileName();
    run.name = fileName.left(fileName.size() - kEventsSuffix.size());
    run.eventsPath = events.filePath();
    const QDir folder = events.dir();
    auto refuse = [&](const QString &why) {
        return Outcome<BidsRun>::failure(QStringLiteral("run %1: %2").arg(run.name, why));
    };
    // The compressed image is tried first, so it is the one used when both exist.
    for (const QString &extension : {QStringLiteral(".nii.gz"), QStringLiteral(".nii")})
        if (const QString image = folder.filePath(run.name + kBoldSuffix + extension); QFileInfo::exists(image)) {
            run.imagePath = image;
            break;
        }
    if (run.imagePath.isEmpty())
        return refuse(QStringLiteral("no image (%1_bold.nii.gz or %1_bold.nii) beside %2").arg(run.name, run.eventsPath));
    const Outcome<NiftiHeader> header = readNiftiHeader(run.imagePath);
    if (!header.ok()) return refuse(header.error());
    run.volumes = header.value().volumes;

    const Entities entities = entitiesOf(run.name + kBoldSuffix);
    const SidecarTr sidecar = sidecarTr(datasetRoot(folder.absolutePath(), fallbackRoot), folder.absolutePath(), entities);
    // This refuses the run even when --tr is given, as does an unreadable image; --tr settles only
    // a missing or disagreeing repetition time.
    if (!sidecar.error.isEmpty()) return refuse(sidecar.error);
    const std::optional<double> imageTr = header.value().tr;
    // Kept rather than refused at once, because with --tr it becomes a note. The comparison is
    // relative: a sidecar's 0.72 s allows a difference of 7.2e-7, and the image's 0.7200000286 is
    // off by only 2.9e-8. An image without a repetition time is not compared.
    QString problem;
    if (!sidecar.tr)
        problem = QStringLiteral("no RepetitionTime in its sidecars (*_bold.json from the dataset's root down)");
    else if (imageTr && std::fabs(*imageTr - *sidecar.tr) > kTrAgreement * *sidecar.tr)
        problem = QStringLiteral("the image's TR (%1) differs from the sidecar's RepetitionTime (%2)")
                      .arg(trText(*imageTr), trText(*sidecar.tr));
    // With --tr the run is accepted and a note tells what was overridden: 2 s over a sidecar's 2.5
    // s is noted, while equal values give no note.
    if (commandLineTr) {
        run.tr = *commandLineTr;
        if (!problem.isEmpty())
            run.notes << QStringLiteral("run %1: %2; --tr's %3 is used").arg(run.name, problem, trText(run.tr));
        else if (std::fabs(*sidecar.tr - run.tr) > kTrAgreement * *sidecar.tr)
            run.notes << QStringLiteral("run %1: --tr's %2 is used over the sidecar's RepetitionTime (%3)")
                             .arg(run.name, trText(run.tr), trText(*sidecar.tr));
        return Outcome<BidsRun>::success(std::move(run));
    }
    if (!problem.isEmpty()) return refuse(problem + QStringLiteral(" (give --tr to use one anyway)"));
    run.tr = *sidecar.tr;
    return Outcome<BidsRun>::success(std::move(run));
}

// The events files of the runs under a folder: *_events.tsv in func/ folders.
QList<QFileInfo> eventsUnder(const QString &folder) {
    QList<QFileInfo> files;
    QDirIterator it(folder, {QStringLiteral("*") + kEventsSuffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Events files in folders with another name are dropped, even when their names fit the
        // pattern.
        if (file.dir().dirName() == kFuncFolder) files << file;
    }
    // The iterator promises no order, so sorting is what makes the list the same each time. It
    // goes by file name, not by path.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return files;
}

} // namespace

Outcome<NiftiHeader> readNiftiHeader(const QString &path) {
    // Keeps the library from printing its own messages, since the failure is returned to the
    // caller. The setting holds for the whole process.
    nifti_set_debug_level(0);
    const QByteArray name = QFile::encodeName(path);
    // The 0 asks for the header without the voxel data. The pointer owns the image and frees it on
    // each return below.
    const std::unique_ptr<nifti_image, decltype(&nifti_image_free)> image(nifti_image_read(name.constData(), 0),
                                                                            &nifti_image_free);
    if (!image) return Outcome<NiftiHeader>::failure(QStringLiteral("%1: not a NIfTI-1 or NIfTI-2 image").arg(path));
    NiftiHeader header;
    // An image with fewer than four dimensions counts as one volume.
    header.volumes = image->ndim >= 4 && image->nt > 0 ? static_cast<std::size_t>(image->nt) : 1;
    // Stays 0 when the header names no time unit known here, and the repetition time is then left
    // empty instead of guessed. With milliseconds, a dt of 2000 becomes 2 s.
    double unit = 0.0;
    switch (image->time_units) {
    case NIFTI_UNITS_SEC: unit = 1.0; break;
    case NIFTI_UNITS_MSEC: unit = 1e-3; break;
    case NIFTI_UNITS_USEC: unit = 1e-6; break;
    default: break;
    }
    if (unit > 0.0 && image->dt > 0.0 && std::isfinite(image->dt)) header.tr = image->dt * unit;
    return Outcome<NiftiHeader>::success(header);
}

Outcome<std::vector<BidsRunFile>> bidsRunFiles(const QString &path, const BidsSelection &selection) {
    using Result = Outcome<std::vector<BidsRunFile>>;
    const QFileInfo given(path);
    QList<QFileInfo> events;
    QString fallbackRoot;
    if (given.isDir()) {
        // Used only when no dataset_description.json is found above a run; sidecars are then
        // looked for from the given folder down.
        fallbackRoot = given.absoluteFilePath();
        events = eventsUnder(path);
    } else if (given.isFile()) {
        const QString fileName = given.fileName();
        QString stem;
        for (const QString &extension : {QStringLiteral(".nii.gz"), QStringLiteral(".nii")})
            if (fileName.endsWith(kBoldSuffix + extension)) {
                stem = fileName.left(fileName.size() - kBoldSuffix.size() - extension.size());
                break;
            }
        // Empty when neither ending matched, or when nothing stands before it. Otherwise
        // sub-01_task-x_bold.nii.gz has given sub-01_task-x, from which the events file's name is
        // built.
        if (stem.isEmpty())
            return Result::failure(QStringLiteral("--bids: %1 is neither a folder nor a *_bold.nii or *_bold.nii.gz "
                                                  "image").arg(path));
        const QFileInfo runEvents(given.dir().filePath(stem + kEventsSuffix));
        if (!runEvents.isFile())
            return Result::failure(QStringLiteral("run %1: no events file %2").arg(stem, runEvents.filePath()));
        // For a single image the fallback is its own folder, so without a dataset_description.json
        // above it no higher folder is searched for sidecars.
        fallbackRoot = given.absolutePath();
        events << runEvents;
    } else {
        return Result::failure(QStringLiteral("--bids: %1: No such file or directory").arg(path));
    }
    std::vector<BidsRunFile> files;
    for (const QFileInfo &file : events) {
        const QString fileName = file.fileName();
        const QString name = fileName.left(fileName.size() - kEventsSuffix.size());
        // The selection applies to a single image as well, so naming one that does not fit it
        // gives an empty list.
        if (selectedRun(entitiesOf(name), selection)) files.push_back({name, file.filePath(), fallbackRoot});
    }
    // An empty list is a success here; findBidsRuns turns it into an error.
    return Result::success(std::move(files));
}

Outcome<BidsRun> readBidsRun(const BidsRunFile &file, std::optional<double> commandLineTr) {
    return readRun(QFileInfo(file.eventsPath), file.fallbackRoot, commandLineTr);
}

Outcome<std::vector<BidsRun>> findBidsRuns(const QString &path, const BidsSelection &selection,
                                          std::optional<double> commandLineTr) {
    using Result = Outcome<std::vector<BidsRun>>;
    const Outcome<std::vector<BidsRunFile>> files = bidsRunFiles(path, selection);
    if (!files.ok()) return Result::failure(files.error());
    std::vector<BidsRun> runs;
    for (const BidsRunFile &file : files.value()) {
        Outcome<BidsRun> run = readBidsRun(file, commandLineTr);
        // One refused run refuses the whole request, and the runs already read are dropped.
        if (!run.ok()) return Result::failure(run.error());
        runs.push_back(std::move(run.value()));
    }
    if (runs.empty())
        return Result::failure(QStringLiteral("--bids: no run under %1 (an *_events.tsv in a func folder) has the "
                                              "task, subject, session and run asked for").arg(path));
    return Result::success(std::move(runs));
}
