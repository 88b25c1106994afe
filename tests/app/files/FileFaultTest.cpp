// Every way a file can go wrong, walked through the window for every file it
// writes and for the parameter files offered to it. A write either fails with
// one message naming the file and the reason, leaving the folder byte for
// byte and the window as they were, or succeeds with a file that reads back
// exactly. A refused parameter file changes nothing the user can see or undo.

#include "support/FileFixtures.h"
#include "support/FileSizeLimit.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/files/FileActions.h"
#include "app/files/ExportActions.h"
#include "app/fit/CurveActions.h"
#include "app/fit/FitActions.h"
#include "io/CurveFile.h"
#include "support/MessageBoxCatcher.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "io/ParameterFile.h"
#include "app/hrf/PlotExport.h"
#include "support/SampleChecks.h"
#include "support/SharedTemporaryDir.h"
#include "support/UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kFullDevice[] = "/dev/full";
// Smaller than any file a writer makes, so that every write fails part way.
constexpr rlim_t kFullDiskBytes = 64;
const QByteArray kOldContent = QByteArrayLiteral("an older file, to be kept or replaced whole\n");
// A name the file system takes and a careless writer might mangle.
const QString kOddName = QStringLiteral("HRF \u2603 \u03A9mega\nline");

// What the window shows and holds that a refused file must leave alone.
struct WindowState {
    std::array<std::uint32_t, kParameterCount> parameterBits{};
    int undoCount = 0;
    int undoIndex = 0;
    QString title;
    QString file;
    bool modified = false;

    bool operator==(const WindowState &) const = default;
};

WindowState stateOf(const MainWindow &window) {
    WindowState state;
    for (const ParameterInfo &row : kParameters)
        state.parameterBits[parameterIndex(row.id)] = std::bit_cast<std::uint32_t>(window.view()->model().get(row.id));
    state.undoCount = window.undoHistory()->count();
    state.undoIndex = window.undoHistory()->index();
    state.title = window.windowTitle();
    state.file = window.files().currentFilePath();
    state.modified = window.isWindowModified();
    return state;
}

// One call into the window, and what it showed.
struct Attempt {
    bool succeeded = false;
    QStringList messages;
    bool windowKept = false;
};

Attempt attempt(MainWindow &window, const std::function<bool()> &call) {
    const WindowState before = stateOf(window);
    const MessageBoxCatcher catcher;
    Attempt made;
    made.succeeded = call();
    made.messages = catcher.texts();
    made.windowKept = stateOf(window) == before;
    return made;
}

// The first difference between two trees of a folder (FileFixtures.h).
testing::AssertionResult sameTree(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after) {
    if (before.keys() != after.keys())
        return testing::AssertionFailure() << "held " << before.keys().join(", ").toStdString() << "; now holds "
                                           << after.keys().join(", ").toStdString();
    for (auto entry = before.begin(); entry != before.end(); ++entry)
        if (after.value(entry.key()) != entry.value())
            return testing::AssertionFailure() << entry.key().toStdString() << " changed";
    return testing::AssertionSuccess();
}

testing::AssertionResult samplesReadBack(const MainWindow &window, const QString &path, SampleFormat format) {
    const Outcome<SampleTable> read = readSamples(path, format);
    if (!read.ok()) return testing::AssertionFailure() << read.error().toStdString();
    return tableMatches(read.value(), SampleExport(window.view()->model(), format));
}

testing::AssertionResult parametersReadBack(const MainWindow &window, const QString &path) {
    const Outcome<HRF> read = ParameterFile::read(path);
    if (!read.ok()) return testing::AssertionFailure() << read.error().toStdString();
    for (const ParameterInfo &row : kParameters) {
        const float written = window.view()->model().get(row.id);
        if (std::bit_cast<std::uint32_t>(read.value().get(row.id)) != std::bit_cast<std::uint32_t>(written))
            return testing::AssertionFailure() << row.key << " read back as " << read.value().get(row.id);
    }
    return testing::AssertionSuccess();
}

// A whole picture: the format's magic bytes, and a document its reader takes.
testing::AssertionResult pictureReadsBack(const MainWindow &window, const QString &path, PlotExport::Format format) {
    const QByteArray bytes = contentOf(path);
    switch (format) {
    case PlotExport::Format::Png: {
        if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) return testing::AssertionFailure() << "no PNG signature";
        const QImage image = QImage::fromData(bytes, "PNG");
        if (image.size() != window.view()->size()) return testing::AssertionFailure() << "not the view's picture";
        return testing::AssertionSuccess();
    }
    case PlotExport::Format::Svg:
        if (!bytes.startsWith("<?xml") || !bytes.contains("<svg")) return testing::AssertionFailure() << "no SVG";
        if (!QSvgRenderer(bytes).isValid()) return testing::AssertionFailure() << "an SVG no reader takes";
        return testing::AssertionSuccess();
    case PlotExport::Format::Pdf:
        if (!bytes.startsWith("%PDF-")) return testing::AssertionFailure() << "no PDF header";
        if (!bytes.trimmed().endsWith("%%EOF")) return testing::AssertionFailure() << "a PDF without its end";
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no such format";
}

// A curve from a file with a fit drawn over it: times such as 0.1·k, whose
// digits a careless writer would lose.
Pin fittedPin() {
    Pin pin;
    pin.label = "curve.csv";
    FileCurve curve;
    for (int k = 0; k <= 320; ++k) curve.times.push_back(0.1 * k);
    ParameterValues fitted = parameterValues(HRF());
    fitted[parameterIndex(Parameter::ResponseDelay)] = 1.0 / 0.17;
    curve.fit = ScaledHrf{fitted, 1.0 / 3.0};
    curve.values = curve.fit->at(curve.times);
    pin.times = SharedFloats(toSinglePrecision(curve.times));
    pin.values = toSinglePrecision(curve.values);
    pin.file = std::move(curve);
    return pin;
}

testing::AssertionResult fittedCurveReadsBack(const MainWindow &window, const QString &path) {
    const Outcome<Curve> read = readCurve(path);
    if (!read.ok()) return testing::AssertionFailure() << read.error().toStdString();
    const FileCurve &curve = *window.document().pins().front().file;
    if (read.value().times != curve.times) return testing::AssertionFailure() << "other times";
    if (read.value().values != curve.fit->at(curve.times)) return testing::AssertionFailure() << "other values";
    return testing::AssertionSuccess();
}

// One file the window writes, through the call a user's command makes.
struct Writer {
    std::string name;
    QString extension;
    std::function<bool(MainWindow &, const QString &)> write;
    // Whether the file at the path is exactly what the window would write now.
    std::function<testing::AssertionResult(const MainWindow &, const QString &)> readsBack;
};

std::vector<Writer> writers() {
    std::vector<Writer> list;
    const std::pair<SampleFormat, const char *> samples[] = {
        {SampleFormat::Csv, ".csv"},
        {SampleFormat::Tsv, ".tsv"},
        {SampleFormat::Afni, ".1D"},
        {SampleFormat::Fsl, ".txt"}};
    for (const auto &[format, extension] : samples)
        list.push_back({"samples as " + std::string(sampleFormatName(format)), QString::fromLatin1(extension),
                        [format = format](MainWindow &window, const QString &path) {
                            return window.exports().exportSamplesTo(path, format);
                        },
                        [format = format](const MainWindow &window, const QString &path) {
                            return samplesReadBack(window, path, format);
                        }});
    const std::pair<PlotExport::Format, const char *> plots[] = {
        {PlotExport::Format::Png, ".png"}, {PlotExport::Format::Svg, ".svg"}, {PlotExport::Format::Pdf, ".pdf"}};
    for (const auto &[format, extension] : plots)
        list.push_back({std::string("the plot as ") + (extension + 1), QString::fromLatin1(extension),
                        [format = format](MainWindow &window, const QString &path) { return window.exports().exportPlotTo(path, format); },
                        [format = format](const MainWindow &window, const QString &path) {
                            return pictureReadsBack(window, path, format);
                        }});
    list.push_back({"the parameters", QString::fromLatin1(ParameterFile::kExtension.data()),
                    [](MainWindow &window, const QString &path) { return window.files().saveTo(path); }, parametersReadBack});
    list.push_back({"a fitted curve", QStringLiteral(".csv"),
                    [](MainWindow &window, const QString &path) {
                        if (window.document().pins().empty()) window.document().addPin(fittedPin());
                        return window.curves().fits().exportFittedCurveTo(0, path);
                    },
                    fittedCurveReadsBack});
    return list;
}

enum class Runs { AsThisUser, Unprivileged, OnAFullDisk };

// Where a writer is sent.
struct Target {
    const char *what;
    // Sets the target up in the folder; returns the path written to.
    std::function<QString(const QDir &folder, const QString &extension)> make;
    // The reason the message gives; nullptr when the write succeeds.
    const char *reason;
    Runs runs = Runs::AsThisUser;
};

QString withOldFile(const QString &path) {
    EXPECT_TRUE(writeFile(path, kOldContent));
    return path;
}

// Read and execute only, for everyone.
constexpr QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;

const Target kTargets[] = {
    {"a read-only folder",
     [](const QDir &folder, const QString &extension) {
         EXPECT_TRUE(folder.mkdir(QStringLiteral("locked")));
         // The older file is the user's to replace; the folder is not theirs to write in.
         const QString path = withOldFile(folder.filePath(QStringLiteral("locked/out") + extension));
         if (geteuid() == 0) {
             EXPECT_EQ(chown(path.toLocal8Bit().constData(), UnprivilegedFileAccess::kNobody,
                             UnprivilegedFileAccess::kNogroup),
                       0);
         }
         EXPECT_TRUE(QFile::setPermissions(folder.filePath(QStringLiteral("locked")), kReadOnly));
         return path;
     },
     "Permission denied", Runs::Unprivileged},
    {"the full device", [](const QDir &, const QString &) { return QString::fromLatin1(kFullDevice); },
     "No space left on device"},
    {"a folder",
     [](const QDir &folder, const QString &extension) {
         EXPECT_TRUE(folder.mkdir(QStringLiteral("out") + extension));
         return folder.filePath(QStringLiteral("out") + extension);
     },
     "it is a folder"},
    {"a missing folder",
     [](const QDir &folder, const QString &extension) {
         return folder.filePath(QStringLiteral("missing/out") + extension);
     },
     "No such file or directory"},
    {"a disk that fills part way",
     [](const QDir &folder, const QString &extension) {
         return withOldFile(folder.filePath(QStringLiteral("out") + extension));
     },
     "File too large", Runs::OnAFullDisk},
    {"an older file under a name with spaces, a newline and non-Latin letters",
     [](const QDir &folder, const QString &extension) { return withOldFile(folder.filePath(kOddName + extension)); },
     nullptr},
};

class FileFaultTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        window->resize(640, 420);
        window->show();
        // Values whose bits a careless writer or reader would lose.
        HRF values = window->view()->model();
        values.set(Parameter::Onset, -0.0f);
        values.set(Parameter::Tr, 0.7f);
        values.set(Parameter::ResponseDelay, 1.0f / 3.0f);
        window->applyParameters(values, QStringLiteral("test"));
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(FileFaultTest, EveryWriterFailsCleanlyOrWritesExactly) {
    // The device is written in place; a writer that replaced it with a file
    // would break it for the whole machine, so a broken one is not written to.
    if (!isCharacterDevice(kFullDevice))
        GTEST_SKIP() << kFullDevice << " is not a character device; restore it (as root: rm /dev/full; "
                        "mknod -m 666 /dev/full c 1 7)";
    for (const Writer &writer : writers()) {
        for (const Target &target : kTargets) {
            SCOPED_TRACE(writer.name + " to " + target.what);
            SharedTemporaryDir temporary;
            const QDir folder(temporary.path());
            const QString path = target.make(folder, writer.extension);
            const QMap<QString, QByteArray> before = treeOf(folder.path());
            const auto call = [&] { return writer.write(*window, path); };
            Attempt made;
            if (target.runs == Runs::Unprivileged) {
                const UnprivilegedFileAccess nobody;
                made = attempt(*window, call);
            } else if (target.runs == Runs::OnAFullDisk) {
                const FileSizeLimit full(kFullDiskBytes);
                made = attempt(*window, call);
            } else {
                made = attempt(*window, call);
            }
            ASSERT_TRUE(isCharacterDevice(kFullDevice))
                << kFullDevice << " was replaced; restore it (as root: rm /dev/full; mknod -m 666 /dev/full c 1 7)";

            if (!target.reason) {
                EXPECT_TRUE(made.succeeded);
                EXPECT_EQ(made.messages, QStringList());
                EXPECT_TRUE(writer.readsBack(*window, path));
                // The file replaced, nothing else written.
                QMap<QString, QByteArray> after = treeOf(folder.path());
                EXPECT_TRUE(after.remove(folder.relativeFilePath(path)) == 1);
                QMap<QString, QByteArray> others = before;
                others.remove(folder.relativeFilePath(path));
                EXPECT_TRUE(sameTree(others, after));
                continue;
            }
            EXPECT_FALSE(made.succeeded);
            EXPECT_EQ(made.messages.size(), 1) << made.messages.join(QStringLiteral(" | ")).toStdString();
            const QString message = made.messages.value(0);
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(target.reason))) << message.toStdString();
            EXPECT_TRUE(made.windowKept);
            // No partial file, no temporary file, the older file as it was.
            EXPECT_TRUE(sameTree(before, treeOf(folder.path())));
        }
    }
}

TEST_F(FileFaultTest, OpenRefusesEveryBadFileAndChangesNothing) {
    SharedTemporaryDir temporary;
    const QDir folder(temporary.path());
    const auto file = [&](const char *name, const QByteArray &content) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeFile(path, content)) << name;
        return path;
    };
    // The window has a file of its own and a change since it was saved: both
    // must outlive every refusal.
    ASSERT_TRUE(window->files().saveTo(folder.filePath(QStringLiteral("current.hrf.json"))));
    HRF changed = window->view()->model();
    changed.set(Parameter::Ratio, 4.5f);
    window->applyParameters(changed, QStringLiteral("test"));
    ASSERT_TRUE(window->isWindowModified());

    // A valid file with one value's text replaced. (The default values' shortest
    // texts are the same whichever of the model's and the files' writers makes them.)
    const QByteArray valid = ParameterFile::toJson(HRF());
    const auto withValue = [&](Parameter parameter, const char *text) {
        const std::string key = "\"" + std::string(parameterInfo(parameter).key) + "\": ";
        const QByteArray member = QByteArray::fromStdString(key + formatNumber(parameterInfo(parameter).defaultValue));
        EXPECT_TRUE(valid.contains(member)) << member.toStdString();
        return QByteArray(valid).replace(member, QByteArray::fromStdString(key) + text);
    };
    std::mt19937 random(11);
    QByteArray binary(4096, '\0');
    for (char &byte : binary) byte = static_cast<char>(random());
    binary[0] = binary[2048] = '\0';

    const QString huge = file("huge.hrf.json", "{}");
    // Sparse: a gigabyte that takes no space, and would take long to read.
    EXPECT_TRUE(QFile::resize(huge, std::int64_t{1} << 30));
    const QString loopA = folder.filePath(QStringLiteral("a.hrf.json"));
    const QString loopB = folder.filePath(QStringLiteral("b.hrf.json"));
    EXPECT_TRUE(QFile::link(loopB, loopA));
    EXPECT_TRUE(QFile::link(loopA, loopB));
    const QString vanished = file("vanished.hrf.json", valid);
    EXPECT_TRUE(QFile::remove(vanished));
    const QString subfolder = folder.filePath(QStringLiteral("folder.hrf.json"));
    EXPECT_TRUE(folder.mkdir(QStringLiteral("folder.hrf.json")));
    const QString unreadable = file("unreadable.hrf.json", valid);
    EXPECT_TRUE(QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    const struct {
        const char *what;
        QString path;
        const char *reason;
        Runs runs = Runs::AsThisUser;
    } cases[] = {
        {"empty", file("empty.hrf.json", QByteArray()), "the file is empty"},
        {"random bytes with NULs", file("binary.hrf.json", binary), "not JSON"},
        {"a gigabyte", huge, "larger than 1 MB; not read"},
        {"100,000 nested arrays", file("nested.hrf.json", QByteArray(100000, '[')), "not JSON"},
        {"a number above float's range", file("large.hrf.json", withValue(Parameter::KernelLength, "1e39")),
         "1e39 is beyond single precision's range"},
        {"a number below float's range", file("low.hrf.json", withValue(Parameter::Onset, "-1e39")),
         "-1e39 is beyond single precision's range"},
        {"a number that would read as zero", file("tiny.hrf.json", withValue(Parameter::Ratio, "1e-50")),
         "1e-50 is beyond single precision's range"},
        {"a repeated key", file("twice.hrf.json", QByteArray(valid).replace("{\n", "{\n  \"tr\": 3,\n")),
         "key \"tr\" appears more than once"},
        {"a loop of symbolic links", loopA, "Too many levels of symbolic links"},
        {"a file deleted after it was chosen", vanished, "No such file or directory"},
        {"a folder", subfolder, "it is a folder"},
        {"a file the user may not read", unreadable, "Permission denied", Runs::Unprivileged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto call = [&] { return window->files().openFile(c.path); };
        std::optional<UnprivilegedFileAccess> nobody;
        if (c.runs == Runs::Unprivileged) nobody.emplace();
        const Attempt made = attempt(*window, call);
        nobody.reset();
        EXPECT_FALSE(made.succeeded);
        EXPECT_EQ(made.messages.size(), 1) << made.messages.join(QStringLiteral(" | ")).toStdString();
        const QString message = made.messages.value(0);
        EXPECT_TRUE(message.contains(c.path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
        EXPECT_TRUE(made.windowKept);
    }
    // The same window still opens a good file.
    const QString good = file("good.hrf.json", valid);
    EXPECT_TRUE(window->files().openFile(good));
    EXPECT_EQ(window->files().currentFilePath(), good);
}
