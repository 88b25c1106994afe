// Runs the real program, as a shell or a batch job on a compute cluster would,
// with no display at all: exit status, messages, and every file it writes
// read back and compared with the model.

#include "design/DesignGenerator.h"
#include "design/DesignMatrix.h"
#include "efficiency/DriftModel.h"
#include "io/EventSet.h"
#include "support/EventChecks.h"
#include "support/FileFixtures.h"
#include "support/DesignFixtures.h"
#include "support/NiftiFixtures.h"
#include "model/NumberText.h"
#include "model/HrfDerivatives.h"
#include "io/ParameterFile.h"
#include "conventions/PackageText.h"
#include "conventions/Presets.h"
#include "support/SampleChecks.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <nifti1.h>
#include <unistd.h>

namespace {

// Limits one process, not one test: runHrfplot and the runAs lambda each pass it to
// waitForFinished, so a test that starts several programs may take several times 60 s. A program
// still running then is reported as one that did not finish, and the QProcess destructor kills it.
constexpr int kTimeoutMs = 60000;
// Goes into the saved model's ratio, so the parameter file has to bring back a value for which
// JSON's number syntax has no literal.
constexpr float kInf = std::numeric_limits<float>::infinity();

// What one run of the program left behind. If the program did not start, crashed or ran out of
// time, only err is filled, with Qt's reason, and exitCode keeps its -1. The tests expect 0, 1 or
// 2, so such a run fails their status check and the reason is there to print.
struct ProcessResult {
    int exitCode = -1;
    QString out;
    // The standard output before decoding. Tests of pictures and of byte-for-byte equality use
    // this field, because out is its UTF-8 decoding, and bytes that are no valid UTF-8, such as
    // the 0x89 that starts a PNG, do not survive that.
    QByteArray outBytes;
    QString err;
};

// Runs hrfplot with the arguments, without DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM. With runAsNobody and root privileges, runs it as the
// unprivileged user "nobody", for whom permission checks apply. With an
// outputFile, its standard output goes there.
ProcessResult runHrfplot(const QStringList &arguments, bool runAsNobody = false, const QString &outputFile = {}) {
    // The order matters: QProcess takes the output file and the environment into account only when
    // it starts, so both are set before start is called. The program inherits the test's working
    // directory, which the tests of "-" rely on.
    QProcess process;
    // With a redirection the read channel is closed, so outBytes and out stay empty and the test
    // can judge by the status and the error stream alone.
    if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
    // A copy of the test's own environment with three names taken out, not an empty one, so PATH
    // and the like still reach the program. Without the removal a developer's desktop would lend
    // the program a display, and a QT_QPA_PLATFORM exported for the test run would hide which
    // platform the program chooses by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    // Root passes permission checks whatever the mode bits say, so a test of a denied write would
    // see the write succeed. Only root may switch to user 65534; any other user is already subject
    // to the checks, and the program is then started directly. setpriv replaces itself with the
    // program, so the exit status read below is the program's own.
    if (runAsNobody && geteuid() == 0)
        process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", HRFPLOT_BINARY} +
                                     arguments);
    else
        process.start(HRFPLOT_BINARY, arguments);
    ProcessResult run;
    // The return value of start is not needed: waitForFinished is false both for a program that
    // could not be started and for one that ran out of time. A crash counts as finished there, so
    // it takes the second condition to catch it; its exit code would mean nothing.
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        run.err = "did not finish normally: " + process.errorString();
        return run;
    }
    // From here the program ended by itself, and any status, 0 or not, is a result for the test to
    // judge.
    run.exitCode = process.exitCode();
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Everything in a folder, by name, with its content.
QMap<QString, QByteArray> snapshot(const QString &folder) {
    // The map is sorted by name, so two snapshots compare equal whatever order the file system
    // lists entries in. Subfolders are not entered: a folder stands in the map under its name with
    // the placeholder as content, so a test interested in what a folder holds takes a snapshot of
    // that folder itself.
    QMap<QString, QByteArray> files;
    // Hidden entries are listed too, so a temporary file with a leading dot that a failed write
    // leaves behind shows up as a difference.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder or unreadable>");
    }
    return files;
}

// The file read back holds exactly what an export of the model in that
// format holds.
void expectFileMatches(const QString &path, SampleFormat format, const HRF &model) {
    // A table that cannot be read ends this helper only, since an ASSERT returns from the function
    // it stands in; the calling test is marked as failed and goes on with its next case.
    const Outcome<SampleTable> read = readSamples(path, format);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // The expected side is built in this process from the model, without the program's command
    // line, so a wrongly parsed option shows up as a difference in the samples.
    EXPECT_TRUE(tableMatches(read.value(), SampleExport(model, format))) << path.toStdString();
}

// Lets the tables of cases hold plain literals although the temporary folder has another path in
// every run. With the folder /tmp/x, "--export=%D/a.csv" becomes "--export=/tmp/x/a.csv". Each
// argument is copied first because QString::replace changes the string it is called on; arguments
// without %D pass through as they are.
QStringList withFolder(const QStringList &arguments, const QString &folder) {
    QStringList replaced;
    for (const QString &argument : arguments) replaced << QString(argument).replace("%D", folder);
    return replaced;
}

// A dataset with one sidecar TR at its root and two runs of task x in the
// folder (below the root, e.g. "sub-01/func"), each with its events; the runs'
// common path up to their index ("…_run-"), to which the caller adds
// "1_bold.nii.gz" and the like.
QString writeTwoRunDataset(const QString &root, const QString &func, const char *tr, const QByteArray &events1,
                           const QByteArray &events2) {
    // BIDS repeats the folder's entities in the file name. For func "sub-01/ses-1/func" the
    // section drops the last part, leaving "sub-01/ses-1", the slash becomes an underscore, and
    // the stem ends in "sub-01/ses-1/func/sub-01_ses-1_task-x_run-".
    const QString stem = root + "/" + func + "/" + QString(func).section('/', 0, -2).replace('/', '_') + "_task-x_run-";
    // The checks here are EXPECT and not ASSERT because googletest's ASSERT macros return without
    // a value, which does not compile in a function that returns a string.
    EXPECT_TRUE(QDir().mkpath(root + "/" + func));
    EXPECT_TRUE(writeFile(root + "/dataset_description.json", R"({"Name": "t", "BIDSVersion": "1.8.0"})"));
    // The text of tr goes into the JSON as it stands, so "0.8" is written as the number 0.8. Lying
    // at the root, the sidecar applies to both runs by BIDS's inheritance. The images are left to
    // the caller, who may give them a TR that agrees with this one or not.
    EXPECT_TRUE(writeFile(root + "/task-x_bold.json", QByteArray(R"({"RepetitionTime": )") + tr + "}"));
    EXPECT_TRUE(writeFile(stem + "1_events.tsv", events1));
    EXPECT_TRUE(writeFile(stem + "2_events.tsv", events2));
    return stem;
}

// Gives each test a temporary folder of its own that already holds two parameter files,
// saved.hrf.json, which can be read, and bad.hrf.json, which must be refused. googletest builds a
// new object for every test, so no file passes from one test to the next, but the two files are
// part of every snapshot of the folder.
class CommandLineProcess : public ::testing::Test {
protected:
    // Runs before each test body. An ASSERT that fails here makes googletest skip the body, so no
    // test works on a folder without its two parameter files.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Others may enter it: the permission test runs as another user.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther);
        // Values that text loses easily: 0.8 has no exact binary form, -0 compares equal to 0 but
        // has another sign, and the ratio is infinite. The export test that starts from
        // saved.hrf.json therefore also checks that the file carries them unharmed.
        saved = modelWith({{Parameter::Tr, 0.8f}, {Parameter::Onset, -0.0f}, {Parameter::Ratio, kInf}});
        // write gives back an error text, and an empty one means success; comparing it, rather
        // than testing it for emptiness, prints the reason when the file could not be written.
        ASSERT_EQ(ParameterFile::write(folder.filePath("saved.hrf.json"), saved), QString());
        // This QFile closes, and so flushes its content, at the end of SetUp, before any test body
        // starts a program that reads the file.
        QFile bad(folder.filePath("bad.hrf.json"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The result is still JSON in form, but names "tr" twice, with 2 and with 3. The
        // replacement relies on toJson writing the default repetition time as "tr": 2, with one
        // space; were that text to change, the file would stay valid and the tests that expect its
        // refusal would fail.
        bad.write(ParameterFile::toJson(HRF()).replace("\"tr\": 2", "\"tr\": 2, \"tr\": 3"));
    }

    // The command line (%D the folder) is refused with exit status exitCode
    // and exactly err (%D again) on the error stream, prints nothing on the
    // standard output and leaves the folder as before holds it.
    void expectRefused(const QStringList &arguments, int exitCode, const char *err,
                       const QMap<QString, QByteArray> &before) {
        // Shared by the tests of refusals. The four checks are EXPECTs, so one case reports all
        // that is wrong with it, and the untouched arguments, still with %D, label the failure
        // with the text found in the table.
        const ProcessResult run = runHrfplot(withFolder(arguments, folder.path()));
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, exitCode) << what;
        // The tables leave out the final line break, which is added here. The comparison covers
        // the whole stream, so an extra warning, from Qt for instance, fails the case as much as a
        // wrong message does.
        EXPECT_EQ(run.err, QString(err).replace("%D", folder.path()) + "\n") << what;
        EXPECT_EQ(run.out, QString()) << what;
        // The snapshot to compare with comes from the caller and was taken before its first case.
        // A file left by one case thus also fails the cases after it; the first failure reported
        // is the one to look at.
        EXPECT_EQ(snapshot(folder.path()), before) << what;
    }

    // Deletes the folder and what is in it when the fixture is destroyed at the end of the test,
    // so nothing needs to be cleaned up by hand.
    QTemporaryDir folder;
    // The model written to saved.hrf.json, kept so that a test can build its expectation by
    // changing single parameters of it, as the command line does on top of the file.
    HRF saved;
};

} // namespace

// Each case names the file the program must create, its format and the model it must hold. The
// program writes the file, and expectFileMatches reads it back and compares it with an export made
// in this process.
TEST_F(CommandLineProcess, ExportsWriteExactlyTheModelsSamples) {
    // The cases vary how the same things can be said: values joined by "=" or given as the next
    // argument, even the negative -2; parameters before and after the export; the format taken
    // from the extension in either case or from --format where ".dat" tells nothing; and a
    // typographic minus, U+2212, in place of the hyphen. The last one lays an option over a
    // parameter file, so its model starts from saved.
    const struct {
        QStringList arguments;
        const char *file;
        SampleFormat format;
        HRF model;
    } cases[] = {
        {{"--tr=2", "--export=%D/hrf.1D"}, "hrf.1D", SampleFormat::Afni, HRF()},
        {{"--tr", "0.5", "--onset", "-2", "--export", "%D/a.csv"}, "a.csv", SampleFormat::Csv,
         modelWith({{Parameter::Tr, 0.5f}, {Parameter::Onset, -2.0f}})},
        {{"--export=%D/basis.txt", "--response-delay=5"}, "basis.txt", SampleFormat::Fsl,
         modelWith({{Parameter::ResponseDelay, 5.0f}})},
        // Samples that are not finite (an undershoot divided by 0 or by ∞)
        // are written when asked, exactly as the model has them.
        {{"--format=tsv", "--export=%D/out.dat", "--ratio=0", "--kernel-length=300", "--allow-nonfinite"}, "out.dat",
         SampleFormat::Tsv,
         modelWith({{Parameter::Ratio, 0.0f}, {Parameter::KernelLength, 300.0f}})},
        {{"%D/saved.hrf.json", "--undershoot-delay=\u221212", "--export=%D/b.CSV", "--allow-nonfinite"}, "b.CSV",
         SampleFormat::Csv,
         modelWith({{Parameter::UndershootDelay, -12.0f}}, saved)},
    };
    for (const auto &c : cases) {
        // Taken anew for each case, because the files of the earlier cases stay in the folder and
        // would otherwise count as added.
        const QMap<QString, QByteArray> before = snapshot(folder.path());
        const ProcessResult run = runHrfplot(withFolder(c.arguments, folder.path()));
        EXPECT_EQ(run.exitCode, 0) << c.file;
        EXPECT_EQ(run.err, QString()) << c.file;
        EXPECT_EQ(run.out, QString()) << c.file;
        // Removing the old names from the new listing must leave exactly the one file asked for.
        // That also catches a temporary file that was not renamed or deleted after writing.
        QStringList added = snapshot(folder.path()).keys();
        for (const QString &name : before.keys()) added.removeOne(name);
        EXPECT_EQ(added, QStringList{c.file});
        expectFileMatches(folder.filePath(c.file), c.format, c.model);
    }
}

// An export with more samples than the limit of 1,048,576 is a success with a note, not an error:
// the status is 0 and the message says how much was written and how much was asked for.
TEST_F(CommandLineProcess, ACutExportSaysSoAndSucceeds) {
    // FSL's 0.05 s over 60000 s: 1.2 million samples asked for, one value each.
    const HRF sampling =
        modelWith({{Parameter::KernelLength, 60000.0f}, {Parameter::Tr, SampleExport::kFslSamplingInterval}});
    // Groups digits with commas on every machine, as the message does, instead of following the
    // locale of the user running the tests. The total comes from the model's own sampleCount and
    // is not written out, because the count depends on how 60000 / 0.05 comes out in the model's
    // arithmetic.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The samples go to /dev/null, so the test makes no file of a million lines; as that path has
    // no extension, --format has to name the format.
    const ProcessResult run = runHrfplot({"--kernel-length=60000", "--format=fsl", "--export=/dev/null"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QStringLiteral("hrfplot: wrote the first 1,048,576 of %1 samples\n")
                           .arg(english.toString(sampling.sampleCount())));
}

// Both options must answer on the standard output with status 0 and, for help, with an error
// stream that stays empty without a display.
TEST_F(CommandLineProcess, HelpAndVersionNeedNoDisplay) {
    const ProcessResult help = runHrfplot({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, QString());
    // Goes through the program's own table of parameters, so a parameter added there without a
    // line in the help fails here. The line break and indent before the name and the "=" after it
    // tie the match to a whole option at the start of a line, not to a mention in running text or
    // to a longer name.
    for (const ParameterInfo &row : kParameters)
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  --%1=").arg(row.key.data()))) << row.key;
    EXPECT_TRUE(help.out.contains("\n  --export=PATH "));
    EXPECT_TRUE(help.out.contains("\n  --fit=PATH "));
    const ProcessResult version = runHrfplot({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // HRFPLOT_VERSION is a string literal defined by the build and is joined with its neighbours
    // at compile time, so the test follows a new version number without a change here.
    EXPECT_EQ(version.out, QStringLiteral("hrfplot " HRFPLOT_VERSION "\n"));
}

namespace {
// Declared ahead because the next test uses it and its body stands further down. Both unnamed
// namespaces of one source file are the same namespace, so this declaration and that definition
// name one function.
double writeModelCurve(const QString &path, float tr, bool table);
} // namespace

// hrfplot answers help, the version, the metrics, the package texts and fits
// without Qt; hrfplot-cli, which it becomes for everything else, answers
// them too. Both print the same bytes, the same messages and the same exit
// status, run under one name (the usage line repeats it).
TEST_F(CommandLineProcess, ThePureCommandsAnswerAsTheQtProgramDoes) {
    // Starts a program under the name hrfplot. In bash -c, the first argument after the script is
    // $0, here the program's path, and the rest are "$@"; exec -a then replaces bash with the
    // program and sets the name it sees as its own. The quotes keep an argument with spaces, such
    // as "spm_hrf(3, [6 16 1 1 6 0 32])", in one piece. The -a option is bash's, so a plain sh
    // would not do.
    const auto runAs = [](const char *program, const QStringList &arguments) {
        QProcess process;
        process.start("bash", QStringList{"-c", "exec -a hrfplot \"$0\" \"$@\"", program} + arguments);
        EXPECT_TRUE(process.waitForFinished(kTimeoutMs)) << program;
        // Status, standard output and error stream in this order, which the std::get calls below
        // rely on. As one tuple, a single comparison covers all three, in bytes and without
        // decoding.
        return std::tuple(process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError());
    };
    // Two inputs for the fits: a table with its own times every 0.1 s, and bare values 0.5 s
    // apart, whose spacing must come from the command line.
    writeModelCurve(folder.filePath("model.csv"), 0.1f, true);
    writeModelCurve(folder.filePath("model.1D"), 0.5f, false);
    QByteArray line = "time,hrf\n";
    // A straight line of 33 points from 3.2 at 0 s down to 3.2 - 0.1 × 32 = 0 at 32 s, so a curve
    // that is read without trouble but resembles no response.
    for (int i = 0; i <= 32; ++i) line += QByteArray::number(i) + "," + QByteArray::number(3.2 - 0.1 * i) + "\n";
    ASSERT_TRUE(writeFile(folder.filePath("line.csv"), line));
    // Well-formed, but with five points it has fewer than the seven a fit needs, so it reaches the
    // fit and is refused there rather than by the reader.
    ASSERT_TRUE(writeFile(folder.filePath("five.csv"), "time,hrf\n0,0\n1,1\n2,3\n3,1\n4,0\n"));
    const QStringList cases[] = {
        {"--help"},
        {"-v"},
        {"--metrics"},
        {"--tr=0.7", "--ratio=inf", "--metrics"},
        {"--tr=0", "--metrics"},
        {"--from=spm_hrf(3, [6 16 1 1 6 0 32])", "--metrics"},
        {"--preset=glover", "--as=spm"},
        {"--as=all", "--onset=\u22121", "--response-delay=5.5"},
        // Fits: matched, spaced by the repetition time, held, and not a
        // match (its JSON and status 1).
        {"--fit=%D/model.csv"},
        {"--tr=0.5", "--fit", "%D/model.1D", "--from=spm_hrf(0.5, [6 16 1 1 6 0 32])"},
        {"--fit=%D/model.1D", "--fit-dt=0.5", "--fit-hold=ratio, onset", "--onset=0.25"},
        {"--fit=%D/line.csv", "--fit-column=hrf"},
    };
    for (const QStringList &given : cases) {
        const QStringList arguments = withFolder(given, folder.path());
        const auto pure = runAs(HRFPLOT_BINARY, arguments);
        const auto qt = runAs(HRFPLOT_CLI_BINARY, arguments);
        EXPECT_EQ(pure, qt) << arguments.join(' ').toStdString();
        // Two programs that both printed nothing would also be equal, so the output has to hold
        // something. This is also true of --tr=0 and of the line that does not match: they still
        // print their JSON.
        EXPECT_FALSE(std::get<1>(pure).isEmpty()) << arguments.join(' ').toStdString();
    }
    // Fits refused, by the file, the fit or an option: a message and status 2
    // from either program.
    const QStringList refused[] = {
        {"--fit=%D/five.csv"},
        {"--fit=%D/missing.csv"},
        {"--fit=%D/model.csv", "--fit-dt=0.5"},
        {"--fit=%D/model.1D", "--fit-dt=0.5", "--fit-hold=ratio", "--ratio=1e9"},
    };
    // The same comparison for refusals. Equality alone would accept two programs that fail in the
    // same wrong way, so the status must be 2 and the error stream must not be empty.
    for (const QStringList &given : refused) {
        const QStringList arguments = withFolder(given, folder.path());
        const auto pure = runAs(HRFPLOT_BINARY, arguments);
        EXPECT_EQ(pure, runAs(HRFPLOT_CLI_BINARY, arguments)) << arguments.join(' ').toStdString();
        EXPECT_EQ(std::get<0>(pure), 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(std::get<2>(pure).isEmpty()) << arguments.join(' ').toStdString();
    }
}

// Nothing is written and the message is one line naming what is wrong. A
// parameter file that cannot be used is refused before any window would open,
// so also without a display.
TEST_F(CommandLineProcess, RefusalsWriteNothing) {
    // Two statuses are told apart: 2 for a command line or an input that cannot be used, 1 for a
    // sound request whose output could not be written, such as a missing folder, a path that is a
    // folder or the full device. In the sampling cases the parameters decide: 1e9 s at 0.001 s
    // would be 10^12 samples, far beyond 2^31, while a repetition time of 3.4e38 s does not fit
    // into the kernel even once.
    const struct {
        QStringList arguments;
        int exitCode;
        const char *err;
    } cases[] = {
        {{"--bogus", "--export=%D/x.csv"}, 2, "hrfplot: Unknown option 'bogus'."},
        {{"--tr=abc", "--export=%D/x.csv"}, 2, "hrfplot: --tr: 'abc' is not a number"},
        {{"--onset=", "--export=%D/x.csv"}, 2, "hrfplot: --onset: the value is empty"},
        {{"--export=%D/x.dat"}, 2,
         "hrfplot: --export: cannot tell the format of '%D/x.dat' from its extension (.csv, .tsv, .1D or .txt); "
         "give --format with csv, tsv, 1d or fsl"},
        {{"--format=xml", "--export=%D/x.csv"}, 2, "hrfplot: --format: unknown format 'xml'; use csv, tsv, 1d or fsl"},
        {{"%D/saved.hrf.json", "%D/bad.hrf.json", "--export=%D/x.csv"}, 2,
         "hrfplot: more than one parameter file: '%D/saved.hrf.json' and '%D/bad.hrf.json'"},
        {{"%D/bad.hrf.json", "--export=%D/x.csv"}, 2, "hrfplot: %D/bad.hrf.json: key \"tr\" appears more than once"},
        {{"%D/missing.hrf.json", "--export=%D/x.csv"}, 2, "hrfplot: %D/missing.hrf.json: No such file or directory"},
        {{"%D/bad.hrf.json"}, 2, "hrfplot: %D/bad.hrf.json: key \"tr\" appears more than once"},
        {{"--export=%D/missing/x.csv"}, 1, "hrfplot: cannot write %D/missing/x.csv: No such file or directory"},
        {{"--export=%D", "--format=csv"}, 1, "hrfplot: cannot write %D: it is a folder"},
        {{"--export=/dev/full", "--format=1d"}, 1, "hrfplot: cannot write /dev/full: No space left on device"},
        // The picture's encoder says nothing of its own: one line, in the same words.
        {{"--export-plot=/dev/full", "--plot-format=png"}, 1, "hrfplot: cannot write /dev/full: No space left on device"},
        {{"--export-plot=/dev/full", "--plot-format=svg"}, 1, "hrfplot: cannot write /dev/full: No space left on device"},
        {{"--size=3x", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --size: '3x' is not a size such as 800x500 (each side 1 to 8192)"},
        {{"--size=9000x10", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --size: '9000x10' is not a size such as 800x500 (each side 1 to 8192)"},
        {{"--size=800x500"}, 2, "hrfplot: --size is for --export-plot; give --export-plot=PATH"},
        {{"--export-plot=%D/p.gif"}, 2,
         "hrfplot: --export-plot: cannot tell the format of '%D/p.gif' from its extension; use .png, .svg or .pdf, or "
         "give --plot-format"},
        // Nothing to write: the status bar's reason, and no file with a header alone.
        {{"--tr=0", "--export=%D/x.csv"}, 2, "hrfplot: --export: no samples to write: the repetition time is 0"},
        {{"--tr=-2", "--export=%D/x.csv", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --export: no samples to write: the kernel length and the repetition time have opposite signs"},
        {{"--tr=3.4e38", "--export=%D/x.1D"}, 2,
         "hrfplot: --export: no samples to write: the kernel is shorter than one repetition time"},
        {{"--kernel-length=1e9", "--tr=0.001", "--export=%D/x.tsv"}, 2,
         "hrfplot: --export: no samples to write: the kernel would need 2^31 samples or more"},
        {{"--kernel-length=0", "--export=%D/x.txt"}, 2, "hrfplot: --export: no samples to write: the kernel length is 0"},
        {{"--export=%D/a.csv", "--export=%D/b.csv"}, 2,
         "hrfplot: --export is given more than once; give each option once"},
        {{"--export-plot=%D/missing/p.png"}, 1,
         "hrfplot: cannot write %D/missing/p.png: No such file or directory"},
        {{"--metrics", "--tr=x"}, 2, "hrfplot: --tr: 'x' is not a number"},
        // Samples that are not numbers would be read by an analysis without a word.
        {{"--ratio=nan", "--export=%D/x.csv"}, 2,
         "hrfplot: --export: the undershoot sample at 2 s is nan: the model is not a finite number there; "
         "--allow-nonfinite writes it all the same"},
        {{"--ratio=nan", "--format=1d", "--export=-"}, 2,
         "hrfplot: --export: the hrf sample at 2 s is nan: the model is not a finite number there; --allow-nonfinite "
         "writes it all the same"},
        {{"--allow-nonfinite", "--metrics"}, 2,
         "hrfplot: --allow-nonfinite is for --export or --export-design; give one of them"},
    };
    // One snapshot serves all the cases, since none of them may change the folder.
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    for (const auto &c : cases) expectRefused(c.arguments, c.exitCode, c.err, before);
}

// What the window exports, the command line can: the derivative columns
// after the samples, and, when asked, samples that are not finite.
TEST_F(CommandLineProcess, ExportsDerivativesAndNonFiniteSamplesWhenAsked) {
    // The third case asks for a ratio that is not a number and says --allow-nonfinite. The same
    // ratio without that option stands among the refusals, so the two tests together hold both
    // sides of the rule.
    const struct {
        QStringList arguments;
        HRF model;
        bool derivatives;
    } cases[] = {
        {{"--tr=0.5", "--derivatives", "--export=%D/d.csv"}, modelWith({{Parameter::Tr, 0.5f}}), true},
        {{"--derivatives", "--export=%D/d.txt"}, HRF(), true},
        {{"--ratio=nan", "--allow-nonfinite", "--export=%D/d.tsv"}, modelWith({{Parameter::Ratio, NAN}}), false},
    };
    for (const auto &c : cases) {
        // The path is what follows the first "=" of the last argument, so --export must come last
        // in every case of this table.
        const QString path = withFolder(c.arguments, folder.path()).last().section('=', 1);
        const ProcessResult run = runHrfplot(withFolder(c.arguments, folder.path()));
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err, QString()) << what;
        // The expected format is derived from the extension here as well, and the ASSERT guards
        // the dereference below against a path without a known one.
        const std::optional<SampleFormat> format = sampleFormatForPath(path);
        ASSERT_TRUE(format) << what;
        // The expected content is put together as an export in memory: first the model's samples,
        // then the derivative columns in the order the file must have them.
        SampleExport expected(c.model, *format);
        if (c.derivatives) {
            // The derivatives are computed from the export's own sampling model and not from
            // c.model, because a format may bring its own interval, as FSL does with 0.05 s. Taken
            // from c.model, they would belong to other times than the samples beside them.
            SampledDerivatives derivatives = sampledDerivatives(expected.samplingModel());
            ASSERT_TRUE(expected.addColumn({"time_derivative", std::move(derivatives.time)}));
            // Each vector is moved out of the struct once and is not used again; the two column
            // names are part of the bytes compared below.
            ASSERT_TRUE(expected.addColumn({"dispersion_derivative", std::move(derivatives.dispersion)}));
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(expected.writeTo(buffer));
        // Bytes are compared, not numbers. This includes the header and the way each number is
        // written, and it also works for the nan case, where a comparison of values would fail
        // because nan is not equal to itself.
        EXPECT_EQ(contentOf(path), buffer.data()) << what;
        QFile::remove(path);
    }
}

// The shape metrics and the plot come out with no display at all, as on a
// compute cluster, and from the same parameters as the window's.
TEST_F(CommandLineProcess, MetricsAndPlotsNeedNoDisplay) {
    // The default parameters' metrics, checked against numbers written out here, so a change of
    // the defaults or of the metrics' method fails even if it is consistent within the program.
    const ProcessResult metrics = runHrfplot({"--metrics"});
    ASSERT_EQ(metrics.exitCode, 0) << metrics.err.toStdString();
    EXPECT_EQ(metrics.err, QString());
    const QJsonObject json = QJsonDocument::fromJson(metrics.out.toUtf8()).object();
    EXPECT_NEAR(json["peak_time"].toDouble(), 4.9985, 1e-4);
    EXPECT_NEAR(json["fwhm"].toDouble(), 5.2596, 1e-4);
    EXPECT_NEAR(json["zero_crossing"].toDouble(), 12.0655, 1e-4);
    EXPECT_NEAR(json["area"].toDouble(), 0.83344, 1e-5);
    // Seven numbers, as many as the parameter list of an spm_hrf call such as [6 16 1 1 6 0 32]
    // holds.
    EXPECT_EQ(json["spm_p"].toArray().size(), 7);
    // A metric that does not exist is null.
    const ProcessResult broken = runHrfplot({"--response-dispersion=0", "--metrics"});
    ASSERT_EQ(broken.exitCode, 0);
    // isNull is true only for a key that is present with the value null; a missing key is
    // undefined in Qt and would fail. The status stays 0, since a metric that does not exist is an
    // answer and not an error.
    EXPECT_TRUE(QJsonDocument::fromJson(broken.out.toUtf8()).object()["peak_time"].isNull()) << broken.out.toStdString();

    // One call asks for a plot, a table and the metrics together, so the test also shows that
    // these do not exclude each other as long as only one of them uses the standard output.
    const ProcessResult plots = runHrfplot(withFolder(
        {"--tr=1", "--export-plot=%D/p.png", "--size=640x360", "--export=%D/s.csv", "--metrics"}, folder.path()));
    ASSERT_EQ(plots.exitCode, 0) << plots.err.toStdString();
    EXPECT_EQ(plots.err, QString()) << "no warnings from the platform either";
    QFile png(folder.filePath("p.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A PNG starts with 8 bytes of signature, then the length and the name of its first chunk, 4
    // bytes each. The width follows at byte 16 and the height at byte 20, so 24 bytes are enough
    // to read the size.
    const QByteArray header = png.read(24);
    ASSERT_TRUE(header.startsWith("\x89PNG"));
    // PNG stores numbers with the highest byte first. The cast to quint8 comes before the widening
    // because char may be signed: 640 is stored as 0, 0, 2, 128, and a 128 read as -128 would fill
    // the upper bits with ones. Unsigned, it gives 2 × 256 + 128 = 640.
    auto bigEndian = [&](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16) |
               (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    EXPECT_EQ(bigEndian(16), 640u);
    EXPECT_EQ(bigEndian(20), 360u);
    // The table from the combined call must be the one for --tr=1 alone, unaffected by the plot
    // and the metrics made in the same run.
    expectFileMatches(folder.filePath("s.csv"), SampleFormat::Csv, modelWith({{Parameter::Tr, 1.0f}}));
    // The size is left out for these two formats, so they also go through the default size. What
    // is checked is that the file starts or contains what its kind of file must, not how the
    // picture looks.
    for (const char *name : {"p.svg", "p.pdf"}) {
        const ProcessResult run = runHrfplot(withFolder({QString("--export-plot=%D/") + name}, folder.path()));
        EXPECT_EQ(run.exitCode, 0) << name << run.err.toStdString();
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains("<svg") || bytes.startsWith("%PDF-")) << name;
    }
}

// --events with --export-plot draws the design, as the Design view does, in
// each format, headless: the regressors named in their legend, or with
// --plot=matrix the matrix image with the names above it; --plot-titles adds
// the axes' titles.
TEST_F(CommandLineProcess, DesignPlotsNeedNoDisplay) {
    ASSERT_TRUE(writeFile(folder.filePath("ev.tsv"), "onset\tduration\ttrial_type\n2\t4\tgo\n10\t0\tstop\n"));
    // texts lists what the picture must spell out. It is filled for the SVG cases only, where a
    // label stands in the file as the content of an element and can be found as ">go<"; the angle
    // brackets keep it from matching inside a longer name. A PNG has no text to search, and a PDF
    // may hold its content compressed.
    const struct {
        const char *name;
        QStringList options;
        std::vector<const char *> texts;
    } cases[] = {
        {"d.svg", {}, {">go<", ">stop<"}},
        {"t.svg", {"--plot-titles"}, {">go<", ">stop<", ">Time (s)<", ">Regressor value<"}},
        {"m.svg", {"--plot=matrix", "--derivatives", "--plot-titles"},
         {">go<", ">go_derivative<", ">stop_dispersion<", ">Volume<"}},
        {"d.png", {"--size=640x360"}, {}},
        {"m.png", {"--size=640x360", "--plot=matrix"}, {}},
        {"d.pdf", {}, {}},
        {"m.pdf", {"--plot=matrix"}, {}},
    };
    for (const auto &c : cases) {
        const ProcessResult run = runHrfplot(
            withFolder(QStringList{"--events=%D/ev.tsv", QString("--export-plot=%D/") + c.name} + c.options, folder.path()));
        ASSERT_EQ(run.exitCode, 0) << c.name << run.err.toStdString();
        // No --events-format is given, so the program says by which rule it recognised the file.
        // That note goes to the error stream even on success and must be the only thing there.
        EXPECT_EQ(run.err, "hrfplot: " + folder.filePath("ev.tsv") +
                               ": read as a BIDS events.tsv: its header names onset and duration\n")
            << c.name;
        QFile file(folder.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray bytes = file.readAll();
        // The last three letters of the name choose the checks, so every name in the table needs a
        // three-letter extension.
        const QByteArray suffix = QByteArray(c.name).right(3);
        if (suffix == "svg") {
            EXPECT_TRUE(bytes.contains("<svg")) << c.name;
        }
        if (suffix == "pdf") {
            EXPECT_TRUE(bytes.startsWith("%PDF-")) << c.name;
        }
        if (suffix == "png") {
            ASSERT_TRUE(bytes.startsWith("\x89PNG")) << c.name;
            auto bigEndian = [&](int at) {
                return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
                       (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
            };
            EXPECT_EQ(bigEndian(16), 640u) << c.name;
            EXPECT_EQ(bigEndian(20), 360u) << c.name;
        }
        for (const char *text : c.texts) EXPECT_TRUE(bytes.contains(text)) << c.name << " lacks " << text;
    }
    // The two pictures of one design differ; the HRF's plot is neither.
    QFile regressors(folder.filePath("d.png")), matrix(folder.filePath("m.png"));
    // Both were drawn at 640 by 360 from the same events, so a difference in the bytes comes from
    // --plot=matrix. An option that was accepted and then ignored would give two equal files.
    ASSERT_TRUE(regressors.open(QIODevice::ReadOnly) && matrix.open(QIODevice::ReadOnly));
    EXPECT_NE(regressors.readAll(), matrix.readAll());
}

// A folder the user may not write to: neither a new file nor a replacement
// for a file the user may write to, which could only be written in place.
TEST_F(CommandLineProcess, AWriteWithoutPermissionKeepsTheOldFile) {
    // A folder with one file in it is prepared with full rights first; only then are the rights
    // taken away, since the file could not be created afterwards by an ordinary user.
    const QString locked = folder.filePath("locked");
    ASSERT_TRUE(QDir(folder.path()).mkdir("locked"));
    {
        // The block closes the file before the program runs, so its content is on disk when the
        // snapshots below are taken.
        QFile old(locked + "/hrf.csv");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadOther;
    const QFileDevice::Permissions enterable = QFileDevice::ExeOwner | QFileDevice::ExeOther;
    // Anybody may write to the file itself, so opening it in place would work. Only the folder
    // forbids creating or replacing entries, and this is what the program must respect.
    ASSERT_TRUE(QFile::setPermissions(locked + "/hrf.csv", readable | QFileDevice::WriteOwner | QFileDevice::WriteOther));
    // The owner loses the write permission as well, because without root the program runs as the
    // owner of the folder.
    ASSERT_TRUE(QFile::setPermissions(locked, readable | enterable));
    for (const char *name : {"new.csv", "hrf.csv"}) {
        const QString path = locked + "/" + name;
        // Asks for the unprivileged user, for whom the mode bits count when the tests run as root.
        // The same message is expected for the name that is new and the one that exists.
        const ProcessResult run = runHrfplot({"--export=" + path}, true);
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, "hrfplot: cannot write " + path + ": Permission denied\n");
        // The old content must still be there and nothing may lie next to it: a write that began
        // by emptying the file, or left a partial one, fails here.
        EXPECT_EQ(snapshot(locked), (QMap<QString, QByteArray>{{"hrf.csv", "old\n"}}));
    }
    // A read-only file in a folder open to all gets the system's words too.
    const QString open = folder.filePath("open");
    ASSERT_TRUE(QDir(folder.path()).mkdir("open"));
    ASSERT_TRUE(writeFile(open + "/hrf.csv", "old\n"));
    ASSERT_TRUE(QFile::setPermissions(open + "/hrf.csv", readable));
    // The opposite of the case above: the folder takes new entries, so a new file could be renamed
    // over the old one in spite of its mode. The program must refuse all the same, as the
    // read-only file is to be left alone.
    ASSERT_TRUE(QFile::setPermissions(open, readable | enterable | QFileDevice::WriteOwner | QFileDevice::WriteOther));
    const ProcessResult run = runHrfplot({"--export=" + open + "/hrf.csv"}, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "hrfplot: cannot write " + open + "/hrf.csv: Permission denied\n");
    EXPECT_EQ(snapshot(open), (QMap<QString, QByteArray>{{"hrf.csv", "old\n"}}));
}

namespace {

// The model's default HRF sampled every tr seconds and scaled to a sum of 1,
// as other packages normalise theirs: a "time,hrf" table, or one value a line.
// Returns the scale, 1 / the sum.
double writeModelCurve(const QString &path, float tr, bool table) {
    // The samples run over the whole kernel, one every tr seconds, with the other parameters at
    // their defaults. Sampling more densely gives a larger sum: with an area of about 0.833 it is
    // near 8.3 at 0.1 s and near 1.7 at 0.5 s, so the returned scales are near 0.12 and 0.6.
    const std::vector<ResponseSample> samples = modelWith({{Parameter::Tr, tr}}).calculateHRF();
    // Added up in double, so that rounding over some hundred float samples does not show in the
    // scale that the fit is compared with.
    double sum = 0.0;
    for (const ResponseSample &sample : samples) sum += sample.hrf;
    // The list of bare values starts with a "#" line, which a reader has to skip as a comment; the
    // table starts with its column names.
    std::string text = table ? "time,hrf\n" : "# the model's HRF\n";
    for (const ResponseSample &sample : samples) {
        if (table) text += formatNumber(sample.time) + ",";
        // Written with the precision of a float, so the curve in the file differs from the scaled
        // model by rounding. The tests that fit it therefore allow small tolerances instead of
        // asking for equality.
        text += formatNumber(static_cast<float>(sample.hrf / sum)) + "\n";
    }
    EXPECT_TRUE(writeFile(path, QByteArray::fromStdString(text)));
    // This is the factor that takes the model's curve to the one in the file, so a fit that finds
    // the default parameters must report it as its scale.
    return 1.0 / sum;
}

} // namespace

// The fit finds the default parameters again from a curve the model drew,
// whether the times are in the file (its column "time" in any case) or given
// by --fit-dt or --tr; the repetition time taken as the spacing is said.
TEST_F(CommandLineProcess, FitFindsTheParametersOfAModelCurve) {
    // The scale depends on the spacing, so each file keeps its own for the comparison below.
    const double csvScale = writeModelCurve(folder.filePath("model.csv"), 0.1f, true);
    const double afniScale = writeModelCurve(folder.filePath("model.1D"), 0.5f, false);
    // The same numbers under a header with capitals, so this case differs from the first in
    // nothing but how the columns are found.
    ASSERT_TRUE(writeFile(folder.filePath("pandas.csv"),
                          contentOf(folder.filePath("model.csv")).replace("time,hrf", "Time,HRF")));
    // err is the whole error stream here, final line break included, because three of the four
    // cases expect none at all and an added line break would spoil them.
    const struct {
        QStringList arguments;
        double scale;
        const char *err;
    } cases[] = {
        {{"--fit=%D/model.csv"}, csvScale, ""},
        {{"--fit=%D/pandas.csv"}, csvScale, ""},
        {{"--fit=%D/model.1D", "--fit-dt=0.5"}, afniScale, ""},
        {{"--tr=0.5", "--fit", "%D/model.1D"}, afniScale,
         "hrfplot: %D/model.1D: one value a line, taken 0.5 s apart (the repetition time); give --fit-dt=SECONDS for "
         "another spacing\n"},
    };
    for (const auto &c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const ProcessResult run = runHrfplot(withFolder(c.arguments, folder.path()));
        ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err, QString(c.err).replace("%D", folder.path())) << what;
        // The output must be one JSON object on one line, so that a script can read it line by
        // line.
        EXPECT_TRUE(run.out.endsWith("}\n") && run.out.count('\n') == 1) << what << ": one line";
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // Counts the parameters found in the JSON. The loop skips those that are not there, such
        // as the repetition time, and without the count an empty object would pass it without a
        // single comparison.
        int compared = 0;
        for (const ParameterInfo &row : kParameters) {
            const QString key = QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size()));
            if (!json.contains(key)) continue;
            ++compared;
            // The tolerance is relative, but never below 0.001: a default of 6 may be missed by
            // 0.006, and a default of 0, such as the onset's, by 0.001. A purely relative one
            // would ask for an exact 0 there.
            EXPECT_NEAR(json[key].toDouble(), row.defaultValue, 1e-3 * std::max(1.0f, std::abs(row.defaultValue)))
                << what << ": " << row.key;
        }
        EXPECT_EQ(compared, 6) << what << ": the six shape parameters";
        EXPECT_NEAR(json["scale"].toDouble(), c.scale, 1e-3 * c.scale) << what;
        // A missing "rmse" would read as 0 and slip under the limit of the next line, so its
        // presence as a number is checked first.
        ASSERT_TRUE(json["rmse"].isDouble()) << what;
        EXPECT_LT(json["rmse"].toDouble(), 1e-4) << what;
    }
}

// A file that cannot be read, or read without a choice the command line must
// make, is refused before any fit: a message, nothing on standard output.
TEST_F(CommandLineProcess, FitRefusesAFileItCannotRead) {
    // Each file below is unusable in one respect only, so the message shows which check refused
    // it; model.1D is a good curve for the cases where an option is at fault.
    writeModelCurve(folder.filePath("model.1D"), 0.5f, false);
    // Two columns of values next to the time, between which the program must not choose by itself.
    ASSERT_TRUE(writeFile(folder.filePath("two.csv"), "time,a,b\n0,0,1\n1,1,2\n2,0,3\n3,0,4\n"));
    ASSERT_TRUE(writeFile(folder.filePath("word.csv"), "time,hrf\n0,0\n1,x\n"));
    ASSERT_TRUE(writeFile(folder.filePath("five.csv"), "time,hrf\n0,0\n1,1\n2,3\n3,1\n4,0\n"));
    // The length is given because the text contains zero bytes: without it QByteArray would stop
    // at the first of them, after 8 bytes. The 18 bytes are the signature (8), a chunk length (4),
    // its name (4) and two bytes that are no UTF-8.
    ASSERT_TRUE(writeFile(folder.filePath("picture.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)));
    const struct {
        QStringList arguments;
        const char *err;
    } cases[] = {
        {{"--fit=%D/word.csv"}, "hrfplot: %D/word.csv: line 3: \"x\" is not a number"},
        // Read, but refused by the fit: nothing was fitted, so no JSON either.
        {{"--fit=%D/five.csv"},
         "hrfplot: %D/five.csv: the curve has 5 points; a fit needs at least 7 to determine six shape parameters and "
         "a scale"},
        {{"--fit=%D/model.1D", "--ratio=1e9", "--fit-hold=ratio"},
         "hrfplot: --fit-hold: a held ratio must lie from 0.5 to 1000"},
        {{"--fit=%D/missing.csv"}, "hrfplot: %D/missing.csv: No such file or directory"},
        {{"--fit=%D/two.csv"},
         "hrfplot: %D/two.csv: several columns of values (\"a\", \"b\"); choose one with --fit-column=NAME"},
        {{"--fit=%D/two.csv", "--fit-column=c"},
         "hrfplot: %D/two.csv: no column of values named \"c\"; the columns of values are \"a\", \"b\""},
        {{"--fit=%D/model.1D", "--tr=0"},
         "hrfplot: %D/model.1D: one value a line, and the repetition time (0) is no interval between values; give "
         "--fit-dt=SECONDS"},
        {{"--fit=%D/model.1D", "--fit-dt=-1"}, "hrfplot: --fit-dt: '-1' is not a number of seconds above 0"},
        {{"--fit=%D/two.csv", "--fit-dt=0.5"},
         "hrfplot: --fit-dt: %D/two.csv has a time column, which gives the spacing; --fit-dt is for a file of one "
         "value a line"},
        {{"--fit=%D/picture.png"}, "hrfplot: %D/picture.png: a binary file, not text"},
        {{"%D/bad.hrf.json", "--fit=%D/model.1D"}, "hrfplot: %D/bad.hrf.json: key \"tr\" appears more than once"},
        {{"--fit=%D/model.1D", "--metrics"},
         "hrfplot: --fit works alone: run --export, --export-plot or --metrics separately"},
    };
    // Taken after the input files are written, so that they count as part of the untouched folder.
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    // All of these are refusals of the input or the command line, so the status is 2 throughout;
    // status 1 is kept for a fit that was made and does not match.
    for (const auto &c : cases) expectRefused(c.arguments, 2, c.err, before);
}

// A curve read well that is no HRF, a straight line falling from its peak:
// the closest fit's JSON on standard output, the reason on the error stream,
// status 1.
TEST_F(CommandLineProcess, FitOfACurveThatIsNoHrfFailsWithItsJson) {
    QByteArray line = "time,hrf\n";
    for (int i = 0; i <= 32; ++i) line += QByteArray::number(i) + "," + QByteArray::number(3.2 - 0.1 * i) + "\n";
    ASSERT_TRUE(writeFile(folder.filePath("line.csv"), line));
    // Unlike the refusals, this run reaches the fit, so both streams have something to say: the
    // JSON goes to the standard output and the reason to the error stream.
    const ProcessResult run = runHrfplot({"--fit=" + folder.filePath("line.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("hrfplot: ") && run.err.endsWith("\n") && run.err.count('\n') == 1)
        << run.err.toStdString();
    // The line must be longer than the bare prefix, so a message without any words does not pass.
    // The wording itself is left open here.
    EXPECT_GT(run.err.size(), QString("hrfplot: \n").size());
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    // Parsing reports its error separately because an unreadable text would otherwise just give an
    // empty object, and the checks below would blame the missing keys.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_TRUE(json.contains("response-delay")) << run.out.toStdString();
    EXPECT_GT(json["rmse"].toDouble(), 0.1) << "the residual that made it fail";

    // Drawn closely, but by parameters the curve does not determine: two
    // gammas cancelling each other, with the onset held 5 s early.
    ASSERT_EQ(runHrfplot({"--tr=0.1", "--onset=5", "--export=" + folder.filePath("late.csv")}).exitCode, 0);
    // The curve was drawn with an onset of 5 s, and the fit has to keep it at 0 along with both
    // dispersions, so only the delays, the ratio and the scale are left to make up for the shift.
    const ProcessResult late = runHrfplot({"--fit=" + folder.filePath("late.csv"), "--fit-column=hrf", "--onset=0",
                                           "--fit-hold=onset,response-dispersion,undershoot-dispersion"});
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_TRUE(late.err.startsWith("hrfplot: the closest fit found comes within an RMS residual of ") &&
                late.err.contains("the curve does not determine its parameters: its two gamma terms nearly cancel") &&
                late.err.count('\n') == 1)
        << late.err.toStdString();
    // The residual is small here, on the other side of the 0.1 that the straight line exceeds. The
    // status of 1 must therefore come from the undetermined parameters and not from the distance
    // to the curve.
    EXPECT_LT(QJsonDocument::fromJson(late.out.toUtf8()).object()["rmse"].toDouble(), 0.1) << late.out.toStdString();
}

// "-" writes to the standard output: the same bytes a file would hold.
// --as prints exactly the text the Package panel shows, of the parameters
// --preset and --from give; --from's refusal is one line and exit 2.
TEST_F(CommandLineProcess, AsPrintsThePackagesTextsOfThePresetOrPastedParameters) {
    // The expectation takes the same steps as the command line: the preset replaces the shape
    // first, then --tr sets the repetition time on top of it.
    HRF glover = presetModel(Preset::Glover1999, HRF());
    glover.set(Parameter::Tr, 1.5f);
    const ProcessResult spm = runHrfplot({"--preset=glover", "--tr=1.5", "--as=spm"});
    ASSERT_EQ(spm.exitCode, 0) << spm.err.toStdString();
    EXPECT_EQ(spm.err, QString());
    // The command line ends the text with a line break that packageText does not supply.
    EXPECT_EQ(spm.out.toStdString(), packageText(Package::Spm, glover).text + "\n");

    // What --as prints, --from reads back to the same parameters.
    const ProcessResult back = runHrfplot({"--tr=1.5", "--from=" + spm.out.trimmed(), "--as=neuroelf"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    // The way back is checked through another package's text. An echo of the pasted text could not
    // pass, since the parameters have to be read from one notation and written in the other. The
    // repetition time is given again with --tr, because --from does not apply the one in the text.
    EXPECT_EQ(back.out.toStdString(), packageText(Package::NeuroElf, glover).text + "\n");

    const ProcessResult all = runHrfplot({"--as=all"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // Goes through the table of packages, so a package added there must appear under its heading
    // and with its text without a change to this test.
    for (const PackageInfo &row : kPackages) {
        // The name is passed with its length, as it is a view that need not end in a zero byte.
        EXPECT_TRUE(all.out.contains(QStringLiteral("== %1 ==").arg(QString::fromUtf8(row.name.data(), row.name.size()))))
            << row.key;
        EXPECT_TRUE(all.out.contains(QString::fromStdString(packageText(row.id, HRF()).text))) << row.key;
    }

    const ProcessResult refused = runHrfplot({"--from=TWOGAM(1,2)", "--as=spm"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, QString());
    // The start and the number of lines are pinned, not the words, so the reason may be phrased
    // anew while the option stays named.
    EXPECT_TRUE(refused.err.startsWith("hrfplot: --from: ") && refused.err.count('\n') == 1) << refused.err.toStdString();

    // A text's repetition time is not applied, as in a paste: said, not an error.
    const ProcessResult kept = runHrfplot({"--from=hrf = spm_hrf(1.5, [5 15 1 1 6 0 32]);", "--as=spm"});
    EXPECT_EQ(kept.exitCode, 0);
    // The shape comes from the pasted text, the repetition time stays 2 s, and the kernel of 32 s
    // then has 32 / 2 = 16 samples, hence hrf(1:16). Had the text's 1.5 s been applied, both the
    // first argument and this range would differ.
    EXPECT_EQ(kept.out, "hrf = spm_hrf(2, [5 15 1 1 6 0 32]); hrf = hrf(1:16) / sum(hrf(1:16));\n");
    EXPECT_EQ(kept.err, "hrfplot: --from: the text's repetition time, 1.5 s, is not applied: the repetition time "
                        "stays 2 s\n");

    // A model whose curve is not finite has no text that could run.
    const ProcessResult infinite = runHrfplot({"--response-dispersion=0", "--as=nilearn"});
    // Status 2, since the parameters given cannot be used; no package text is printed that would
    // fail or draw something else where it is pasted.
    EXPECT_EQ(infinite.exitCode, 2);
    EXPECT_EQ(infinite.out, QString());
    EXPECT_EQ(infinite.err, "hrfplot: --as: the HRF is not a finite curve: the response dispersion is 0; a gamma "
                            "term needs a delay and a dispersion above 0; no package's text can draw it\n");
}

// --normalise scales the export's values; --fit-hold keeps a parameter at
// the given value while the others fit.
TEST_F(CommandLineProcess, NormaliseScalesTheExportAndFitHoldKeepsAParameter) {
    const QString path = folder.filePath("peak.1D");
    const ProcessResult peak = runHrfplot({"--export=" + path, "--normalise=peak"});
    ASSERT_EQ(peak.exitCode, 0) << peak.err.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    double largest = 0.0;
    int lines = 0;
    // The file holds one value a line. Lines that start with "#" and the empty piece after the
    // last line break are no samples and are passed over.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        // The largest absolute value is taken, so a deep undershoot would count as the peak if it
        // exceeded the positive one.
        largest = std::max(largest, std::abs(line.toDouble()));
        ++lines;
    }
    // Guards against a file with a few values only: normalising must scale the samples, not drop
    // any.
    EXPECT_EQ(lines, static_cast<int>(HRF().calculateHRF().size()));
    // Exactly 1, as a value divided by itself gives. A factor 1 / peak that is rounded first and
    // then multiplied need not give it.
    EXPECT_EQ(largest, 1.0);

    writeModelCurve(folder.filePath("model.csv"), 0.1f, true);
    // The exit status is not checked, because the JSON is printed whether or not the fit counts as
    // a match, and only the held value and the residual matter here.
    const ProcessResult held = runHrfplot({"--fit=" + folder.filePath("model.csv"), "--onset=0.25",
                                           "--fit-hold=onset"});
    const QJsonObject json = QJsonDocument::fromJson(held.out.toUtf8()).object();
    // 0.25 has an exact binary form, so equality is asked for: a held parameter must come out
    // untouched and not just close.
    EXPECT_EQ(json["onset"].toDouble(), 0.25) << held.out.toStdString();
    EXPECT_GT(json["rmse"].toDouble(), 0.0) << "the curve's own onset is 0, so a held 0.25 cannot match it exactly";
}

// For samples, a design and a plot the output sent to "-" is captured as bytes. Samples and
// designs are compared with a file written by a second run, and pictures are recognised by how
// such a file begins or what it contains.
TEST_F(CommandLineProcess, ADashWritesToTheStandardOutput) {
    // A dash has no extension to tell the format from, so --format must name it; the run that
    // writes s.csv can leave it out.
    const ProcessResult samples = runHrfplot({"--export=-", "--format=csv", "--tr=0.5"});
    ASSERT_EQ(samples.exitCode, 0) << samples.err.toStdString();
    EXPECT_EQ(samples.err, QString());
    const ProcessResult file = runHrfplot({"--export=" + folder.filePath("s.csv"), "--tr=0.5"});
    ASSERT_EQ(file.exitCode, 0);
    EXPECT_EQ(samples.outBytes, contentOf(folder.filePath("s.csv")));
    // Looks in the working directory, which the program shares with the test. A program that took
    // the dash for a file name would have left a file called "-" there.
    EXPECT_FALSE(QFile::exists("-"));

    ASSERT_TRUE(writeFile(folder.filePath("events.tsv"), "onset\tduration\n1\t2\n"));
    const ProcessResult design =
        runHrfplot(withFolder({"--events=%D/events.tsv", "--export-design=-", "--format=tsv"}, folder.path()));
    ASSERT_EQ(design.exitCode, 0) << design.err.toStdString();
    ASSERT_EQ(runHrfplot(withFolder({"--events=%D/events.tsv", "--export-design=%D/d.tsv"}, folder.path())).exitCode, 0);
    EXPECT_EQ(design.outBytes, contentOf(folder.filePath("d.tsv")));
    EXPECT_FALSE(QFile::exists("-"));

    const ProcessResult plot = runHrfplot({"--export-plot=-", "--plot-format=png", "--size=320x200"});
    ASSERT_EQ(plot.exitCode, 0) << plot.err.toStdString();
    // Only the first 16 bytes are printed on a failure, so that a whole picture does not end up in
    // the test log.
    EXPECT_TRUE(plot.outBytes.startsWith("\x89PNG")) << plot.outBytes.left(16).toStdString();
    const ProcessResult svg = runHrfplot({"--export-plot=-", "--plot-format=svg"});
    ASSERT_EQ(svg.exitCode, 0) << svg.err.toStdString();
    EXPECT_TRUE(svg.outBytes.contains("<svg"));
}

// The FIR basis through the command line: nilearn's column names, the boxes'
// values (a block of 3 s from 1 s at TR 2 fills half of volume 0's window and
// all of volume 1's, two volumes later at delay 2), and --efficiency's default contrast per condition
// over all its delays.
TEST_F(CommandLineProcess, FirBasisExportsAndMeasuresItsColumns) {
    ASSERT_TRUE(writeFile(folder.filePath("events.tsv"),
                          "onset\tduration\ttrial_type\n1\t3\tgo\n20\t0\tstop\n40\t2\tgo\n60\t4\tstop\n"));
    // Two delays for two conditions make four columns. A delay counts in volumes, so delay 2
    // repeats the column of delay 0 two rows, or 4 s, later.
    const ProcessResult design = runHrfplot(withFolder(
        {"--events=%D/events.tsv", "--basis=fir", "--fir-delays=0,2", "--volumes=40", "--export-design=-", "--format=tsv"},
        folder.path()));
    ASSERT_EQ(design.exitCode, 0) << design.err.toStdString();
    const QStringList lines = design.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header and 40 volumes. From here on lines[v + 1] is volume v, taken at v × 2 s.
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[0], "time\tgo_delay_0\tgo_delay_2\tstop_delay_0\tstop_delay_2");
    EXPECT_EQ(lines[1], "0\t0.5\t0\t0\t0");
    EXPECT_EQ(lines[2], "2\t1\t0\t0\t0");
    EXPECT_EQ(lines[3], "4\t0\t0.5\t0\t0");
    EXPECT_EQ(lines[4], "6\t0\t1\t0\t0");
    EXPECT_EQ(lines[5], "8\t0\t0\t0\t0");
    EXPECT_EQ(lines[11], "20\t0\t0\t0.5\t0"); // the impulse at 20 s, unit area over a TR of 2

    // Three delays now, so the design has six regressors, but the default contrasts number only
    // two, one for each condition, in the order the conditions have in the events.
    const ProcessResult efficiency = runHrfplot(withFolder(
        {"--events=%D/events.tsv", "--basis=fir", "--fir-delays=0,1,2", "--volumes=40", "--efficiency", "--drift=none"},
        folder.path()));
    ASSERT_EQ(efficiency.exitCode, 0) << efficiency.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(efficiency.out.toUtf8()).object();
    const QJsonArray contrasts = json["contrasts"].toArray();
    ASSERT_EQ(contrasts.size(), 2) << efficiency.out.toStdString();
    EXPECT_EQ(contrasts[0].toObject()["name"].toString(), "go");
    EXPECT_EQ(contrasts[1].toObject()["name"].toString(), "stop");
    // A contrast can also name a single column of the FIR basis; go_delay_1 exists because the
    // delays are 0 and 1 in this call.
    const ProcessResult named = runHrfplot(withFolder({"--events=%D/events.tsv", "--basis=fir", "--fir-delays=0,1",
                                                       "--volumes=40", "--efficiency", "--contrast=go_delay_1"},
                                                      folder.path()));
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_TRUE(named.out.contains("\"go_delay_1\"")) << named.out.toStdString();
}

// --bids writes one design per run into the folder, named after the run, each
// what --events would write for the run's events, TR and volumes, with a line
// per run on the error stream; a refused run is named and nothing is written.
TEST_F(CommandLineProcess, BidsWritesADesignPerRun) {
    const QString root = folder.filePath("ds");
    const QString func = writeTwoRunDataset(root, "sub-01/ses-1/func", "0.8", "onset\tduration\ttrial_type\n2\t1\tgo\n",
                                            "onset\tduration\ttrial_type\n5\t0\tgo\n");
    // Pins the name the helper builds for a dataset with sessions, since the messages and file
    // names expected below spell it out.
    ASSERT_EQ(func, root + "/sub-01/ses-1/func/sub-01_ses-1_task-x_run-");
    // The images give their TR in different units, 0.8 in seconds and 800 in milliseconds. Both
    // must come out as the sidecar's 0.8 s, so a reader that ignored the unit would refuse run 2.
    ASSERT_TRUE(writeImage(func + "1_bold.nii.gz", niftiHeader(1, 50, 0.8, NIFTI_UNITS_SEC)));
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 40, 800, NIFTI_UNITS_MSEC)));

    const QString out = folder.filePath("designs");
    const ProcessResult bids = runHrfplot({"--bids=" + root, "--task=x", "--export-design=" + out});
    ASSERT_EQ(bids.exitCode, 0) << bids.err.toStdString();
    EXPECT_TRUE(bids.err.contains("hrfplot: run sub-01_ses-1_task-x_run-1: 50 volumes, TR 0.8 s -> " + out +
                                  "/sub-01_ses-1_task-x_run-1_design.tsv\n"))
        << bids.err.toStdString();
    EXPECT_TRUE(bids.err.contains("hrfplot: run sub-01_ses-1_task-x_run-2: 40 volumes, TR 0.8 s -> "));
    // The exact list of entries: one design for each run and nothing else, no log or temporary
    // file.
    EXPECT_EQ(entriesOf(out), (QStringList{"sub-01_ses-1_task-x_run-1_design.tsv", "sub-01_ses-1_task-x_run-2_design.tsv"}));
    // Makes each run's design once more from its events file alone, with the TR and the number of
    // volumes given by hand, and asks for the same bytes. So --bids may take these numbers from
    // the dataset, but must not treat the events in any other way.
    for (const auto &[run, volumes] : {std::pair{"1", "50"}, std::pair{"2", "40"}}) {
        const ProcessResult one = runHrfplot({"--events=" + func + run + "_events.tsv", "--tr=0.8",
                                              QStringLiteral("--volumes=") + volumes, "--export-design=-",
                                              "--format=tsv"});
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        EXPECT_EQ(contentOf(out + "/sub-01_ses-1_task-x_run-" + run + "_design.tsv"), one.outBytes) << run;
    }

    // Run 2's image is replaced by one of 1000 ms, which is 1 s and contradicts the sidecar. Run 1
    // stays in order.
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 40, 1000, NIFTI_UNITS_MSEC)));
    const QString refusedOut = folder.filePath("refused");
    const ProcessResult refused = runHrfplot({"--bids=" + root, "--export-design=" + refusedOut});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "hrfplot: run sub-01_ses-1_task-x_run-2: the image's TR (1 s) differs from the sidecar's "
                           "RepetitionTime (0.8 s) (give --tr to use one anyway)\n");
    // Run 1 could have been written, but the folder must not even exist: all runs are checked
    // before anything is made.
    EXPECT_FALSE(QFileInfo::exists(refusedOut));
    // An explicit --tr settles the contradiction. It is then said on the error stream and not
    // refused, and --run=2 limits the output to that one run.
    const ProcessResult given = runHrfplot({"--bids=" + root, "--run=2", "--tr=0.8", "--export-design=" + refusedOut});
    EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_TRUE(given.err.startsWith("hrfplot: run sub-01_ses-1_task-x_run-2: the image's TR (1 s) differs from the "
                                     "sidecar's RepetitionTime (0.8 s); --tr's 0.8 s is used\n"))
        << given.err.toStdString();
    EXPECT_EQ(entriesOf(refusedOut), QStringList{"sub-01_ses-1_task-x_run-2_design.tsv"});

    // Options that do not go together. Only the status and the message are checked in this table,
    // and the messages carry their own line break.
    const struct {
        QStringList arguments;
        const char *err;
    } misuse[] = {
        {{"--bids=" + root, "--events=" + func + "1_events.tsv", "--export-design=" + out},
         "hrfplot: --bids reads each run's events; give --bids or --events\n"},
        {{"--bids=" + root}, "hrfplot: --bids writes one design per run: give --export-design=FOLDER\n"},
        {{"--bids=" + root, "--volumes=3", "--export-design=" + out},
         "hrfplot: --bids reads each run's volumes from its image; leave out --volumes\n"},
        {{"--events=" + func + "1_events.tsv", "--task=x", "--export-design=-"},
         "hrfplot: --task, --subject, --session and --run choose the runs of --bids; give --bids=PATH\n"},
        {{"--bids=" + root, "--subject=01.", "--export-design=" + out},
         "hrfplot: --subject: '01.' is not a BIDS label (letters and digits)\n"},
    };
    for (const auto &c : misuse) {
        const ProcessResult run = runHrfplot(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.err;
        EXPECT_EQ(run.err.toStdString(), c.err);
    }
}

namespace {

// A TSV design as its header's names and its columns of numbers, read back
// to the doubles written.
struct Table {
    // names and columns run in parallel: the column at an index belongs to the name at the same
    // index, and in the designs read here the first one is the time.
    QList<QByteArray> names;
    std::vector<std::vector<double>> columns;
    // Returns null for a name the table does not have, which the comparison below uses to tell a
    // run without a condition. The pointer leads into this table, so it must not outlive it.
    const std::vector<double> *column(const QByteArray &name) const {
        const qsizetype at = names.indexOf(name);
        return at < 0 ? nullptr : &columns[static_cast<std::size_t>(at)];
    }
};

// Turns the text into columns, the other way round from how it is written, since the checks go
// through one regressor at a time. Trimming takes off the last line break, which would otherwise
// add an empty row.
Table tableOf(const QByteArray &text) {
    Table table;
    const QList<QByteArray> lines = text.trimmed().split('\n');
    table.names = lines.front().split('\t');
    table.columns.resize(static_cast<std::size_t>(table.names.size()));
    // Starts after the header, so the line number in the message is l + 1, counted from 1 as an
    // editor does.
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QList<QByteArray> fields = lines[l].split('\t');
        EXPECT_EQ(fields.size(), table.names.size()) << "line " << l + 1;
        // Both limits are needed: a row with too many or too few fields has already failed the
        // check above, but must not write beyond the columns that the header announced.
        for (qsizetype f = 0; f < fields.size() && f < table.names.size(); ++f)
            table.columns[static_cast<std::size_t>(f)].push_back(fields[f].toDouble());
    }
    return table;
}

} // namespace

// --concatenate stacks the runs of --bids as one session: checked block by
// block against the single-run designs --bids writes, each condition's
// column holds each run's own regressor in its rows (0 in a run without the
// condition), the times go on across runs, and each run's constant and
// drifts (the drift model's columns for the run alone) stand in its rows
// only; runs of two TRs, a format other than TSV and drifts a run cannot hold
// are refused and nothing is written.
TEST_F(CommandLineProcess, ConcatenateStacksTheRunsAsOneSession) {
    // Two runs of unequal length, 30 and 24 volumes of 1.5 s, and only run 1 has the condition
    // stop, at 20 s. The stacked table can thus show wrong offsets, mixed-up runs and a condition
    // that leaks into the run without it.
    const QString root = folder.filePath("ds");
    const QString func = root + "/sub-01/func/sub-01_task-x_run-";
    ASSERT_TRUE(QDir().mkpath(root + "/sub-01/func"));
    ASSERT_TRUE(writeFile(root + "/dataset_description.json", R"({"Name": "t", "BIDSVersion": "1.8.0"})"));
    ASSERT_TRUE(writeFile(root + "/task-x_bold.json", R"({"RepetitionTime": 1.5})"));
    ASSERT_TRUE(writeFile(func + "1_events.tsv", "onset\tduration\ttrial_type\n2\t6\tgo\n20\t0\tstop\n"));
    ASSERT_TRUE(writeImage(func + "1_bold.nii.gz", niftiHeader(1, 30, 1.5, NIFTI_UNITS_SEC)));
    ASSERT_TRUE(writeFile(func + "2_events.tsv", "onset\tduration\ttrial_type\n0\t3\tgo\n9\t1\tgo\n"));
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 24, 1.5, NIFTI_UNITS_SEC)));

    const QString runs = folder.filePath("runs");
    // The designs of the single runs, made with the same --derivatives, are the reference for the
    // condition columns of the stacked one.
    const ProcessResult single = runHrfplot({"--bids=" + root, "--derivatives", "--export-design=" + runs});
    ASSERT_EQ(single.exitCode, 0) << single.err.toStdString();
    const QString session = folder.filePath("session.tsv");
    // The same dataset stacked, now with drifts. Here --export-design names a file and not a
    // folder, and --drift is accepted without --efficiency because of --concatenate.
    const ProcessResult stacked = runHrfplot({"--bids=" + root, "--derivatives", "--concatenate", "--drift=spm",
                                              "--high-pass=20", "--export-design=" + session});
    ASSERT_EQ(stacked.exitCode, 0) << stacked.err.toStdString();
    EXPECT_EQ(stacked.err, QStringLiteral("hrfplot: run sub-01_task-x_run-1: 30 volumes, TR 1.5 s -> rows 1 to 30 of "
                                          "%1, its constant run1_constant\n"
                                          "hrfplot: run sub-01_task-x_run-2: 24 volumes, TR 1.5 s -> rows 31 to 54 "
                                          "of %1, its constant run2_constant\n")
                               .arg(session));

    const Table table = tableOf(contentOf(session));
    // The drifts come from the drift model in this process, once for each run with that run's own
    // number of volumes, because each run drifts by itself and does not continue the one before.
    DriftOptions drift;
    drift.highPassSeconds = 20.0;
    const DriftColumns drifts[] = {driftColumns(drift, 30, 1.5), driftColumns(drift, 24, 1.5)};
    // More than one drift column, or the loops below would say little about their names and order.
    ASSERT_GT(drifts[0].names.size(), 1u);
    // The order of the columns is part of the promise: time, the conditions with their
    // derivatives, the drifts of run 1, those of run 2, and then all the constants. Drifts and
    // constants carry their run's number as a prefix.
    QList<QByteArray> expectedNames{"time", "go", "go_derivative", "go_dispersion", "stop", "stop_derivative",
                                    "stop_dispersion"};
    for (std::size_t r = 0; r < 2; ++r)
        for (const std::string &name : drifts[r].names)
            expectedNames << QByteArray("run") + QByteArray::number(r + 1) + "_" + QByteArray::fromStdString(name);
    expectedNames << "run1_constant" << "run2_constant";
    ASSERT_EQ(table.names, expectedNames);
    ASSERT_EQ(table.columns[0].size(), 54u);

    // Where each run's rows begin in the stacked table, and how many it has: run 2 begins after
    // the 30 rows of run 1.
    const std::size_t starts[] = {0, 30}, lengths[] = {30, 24};
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(testing::Message() << "run " << r + 1);
        const Table own = tableOf(contentOf(runs + "/sub-01_task-x_run-" + QString::number(r + 1) + "_design.tsv"));
        ASSERT_EQ(own.columns[0].size(), lengths[r]);
        const QByteArray mine = QByteArray("run") + QByteArray::number(r + 1) + "_";
        // Visits every column of the stacked table within the rows of run r, so the columns that
        // belong to the other run are checked as well, for being 0.
        for (qsizetype c = 0; c < table.names.size(); ++c) {
            const QByteArray &name = table.names[c];
            const std::vector<double> &values = table.columns[static_cast<std::size_t>(c)];
            const std::vector<double> *ownColumn = own.column(name);
            for (std::size_t n = 0; n < lengths[r]; ++n) {
                // Zero unless one of the branches below claims the column. That leaves the other
                // run's drifts and constant at 0, and also stop in run 2, whose own table has no
                // such column. The time has to be asked for first, because the single run's table
                // has a time column too, and its values start again at 0: row 0 of run 2 stands at
                // 30 × 1.5 = 45 s.
                double expected = 0.0;
                if (name == "time") expected = static_cast<double>(starts[r]) * 1.5 + own.columns[0][n];
                else if (ownColumn) expected = (*ownColumn)[n];
                else if (name == mine + "constant") expected = 1.0;
                else if (name.startsWith(mine)) {
                    // Cuts off the prefix, so "run1_" followed by a drift's name is looked up
                    // under that name among the drifts of run r. Columns are found by name and not
                    // by position.
                    const std::string driftName = name.mid(mine.size()).toStdString();
                    for (std::size_t k = 0; k < drifts[r].names.size(); ++k)
                        if (drifts[r].names[k] == driftName) expected = drifts[r].columns[k][n];
                }
                // Exact equality, since stacking copies values and must not compute them anew;
                // ASSERT stops at the first difference instead of reporting thousands.
                ASSERT_EQ(values[starts[r] + n], expected) << name.toStdString() << " volume " << n;
            }
        }
    }
    // Run 2 has no stop: its rows hold none, though run 1's stop response is
    // still under way when run 1 ends.
    EXPECT_NE(table.column("stop")->at(29), 0.0);

    // Without --drift, the constants alone; - writes to the standard output.
    const ProcessResult plain = runHrfplot({"--bids=" + root, "--concatenate", "--export-design=-"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // The derivatives are left out too, as they were not asked for.
    EXPECT_EQ(tableOf(plain.outBytes).names, (QList<QByteArray>{"time", "go", "stop", "run1_constant", "run2_constant"}));

    // Run 2 gets a sidecar of its own, which lies closer to the image and takes precedence over
    // the one at the root, and an image of the same 2 s. The run agrees with itself, so only the
    // difference between the runs is left to refuse.
    ASSERT_TRUE(writeFile(root + "/sub-01/func/sub-01_task-x_run-2_bold.json", R"({"RepetitionTime": 2})"));
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 24, 2, NIFTI_UNITS_SEC)));
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    const QString out = folder.filePath("out.tsv");
    // The case with --polort=40 chooses run 1 alone, so that the differing TRs do not refuse it
    // first. Polynomials up to degree 40 are 41 columns, more than the 30 volumes can carry. The
    // message for --drift without --concatenate is the one for options that belong to
    // --efficiency.
    const struct {
        QStringList arguments;
        QString err;
    } refused[] = {
        {{"--bids=" + root, "--concatenate", "--export-design=" + out},
         "hrfplot: --concatenate: run sub-01_task-x_run-1 has a TR of 1.5 s and run sub-01_task-x_run-2 one of 2 s; "
         "a concatenated session has one TR\n"},
        {{"--bids=" + root, "--run=1", "--concatenate", "--drift=afni", "--polort=40", "--export-design=" + out},
         "hrfplot: run sub-01_task-x_run-1: its 30 volumes cannot hold the drifts asked for and a constant\n"},
        {{"--bids=" + root, "--concatenate", "--export-design=" + folder.filePath("out.csv")},
         "hrfplot: --concatenate writes the session's design as one TSV: give --export-design=FILE.tsv or -\n"},
        {{"--bids=" + root, "--concatenate", "--format=tsv", "--export-design=" + out},
         "hrfplot: --concatenate writes the session's design as TSV; leave out --format\n"},
        {{"--bids=" + root, "--concatenate", "--ar1=0.3", "--export-design=" + out},
         "hrfplot: --drift, --high-pass, --polort, --ar1 and --true-from are for --efficiency; give --efficiency\n"},
        {{"--events=" + func + "1_events.tsv", "--concatenate", "--export-design=" + out},
         "hrfplot: --concatenate stacks the runs of --bids; give --bids=PATH\n"},
        {{"--bids=" + root, "--drift=spm", "--export-design=" + folder.filePath("folder")},
         "hrfplot: --drift, --high-pass, --polort, --ar1 and --true-from are for --efficiency; give --efficiency\n"},
    };
    // The messages hold complete paths and line breaks, so this loop compares them directly
    // instead of going through expectRefused.
    for (const auto &c : refused) {
        const ProcessResult run = runHrfplot(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 2) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(snapshot(folder.path()), before) << what;
    }
}

// A plot with nothing on it is written, as the window would show it, with
// the status bar's word on the error stream.
TEST_F(CommandLineProcess, AnEmptyPlotIsWrittenWithAWarning) {
    const ProcessResult run = runHrfplot({"--tr=0", "--export-plot=" + folder.filePath("p.png")});
    // Status 0, although an --export with the same --tr=0 is refused with 2: a plot without a
    // curve is still a picture, while a table without samples would be only a header.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "hrfplot: --export-plot: the plot is empty: the repetition time is 0\n");
    EXPECT_TRUE(contentOf(folder.filePath("p.png")).startsWith("\x89PNG"));
}

// Output that cannot reach the standard output is an error with the
// system's reason, not a success with nothing printed.
TEST_F(CommandLineProcess, AStandardOutputThatCannotBeWrittenFails) {
    // The device accepts being opened and refuses each write for lack of space, which makes the
    // failure repeatable. Where it does not exist, the test is skipped and does not count as
    // passed.
    if (!isCharacterDevice("/dev/full")) GTEST_SKIP() << "no /dev/full";
    writeModelCurve(folder.filePath("model.csv"), 0.5f, true);
    // One case for each kind of output: JSON, the help, the version, samples and a picture. A
    // short text may sit in a buffer until the program ends, so the failure can show only at the
    // last flush, and a program that did not check there would report success.
    const QStringList cases[] = {
        {"--metrics"},
        {"--fit=" + folder.filePath("model.csv")},
        {"--help"},
        {"--version"},
        {"--export=-", "--format=1d"},
        {"--export-plot=-", "--plot-format=svg"},
    };
    for (const QStringList &arguments : cases) {
        // The second argument is given only to reach the third. The standard output goes to the
        // device, so nothing is captured and the error stream has to tell the story.
        const ProcessResult run = runHrfplot(arguments, false, "/dev/full");
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        // Compares the end of the stream, which leaves room for whatever the program says before
        // it.
        EXPECT_TRUE(run.err.endsWith("cannot write to the standard output: No space left on device\n"))
            << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    }
}

// A main of its own, because Qt wants its application object to exist while its classes are in
// use; the one without a GUI is enough and needs no display. The tests below this function run as
// well: each TEST_F registers itself while static objects are initialised, before main begins.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A BIDS run's design from the command line: one row per volume (by default
// enough for the last event and the kernel), nilearn's column names, the
// exact regressors of the parameters given, and a warning for rows left out.
TEST_F(CommandLineProcess, DesignExportWritesTheExactRegressors) {
    // The second row has no onset and is to be left out with a message, while the design goes on
    // with the two others.
    ASSERT_TRUE(writeFile(folder.filePath("run_events.tsv"),
                          "onset\tduration\ttrial_type\n0\t10\tgo\nn/a\t1\tgo\n20.5\t0\tstop\n"));
    const ProcessResult run = runHrfplot(withFolder(
        {"--tr=1.5", "--events=%D/run_events.tsv", "--derivatives", "--slice-time-ref=0.5", "--export-design=%D/d.tsv"},
        folder.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("hrfplot: %1/run_events.tsv: read as a BIDS events.tsv: its header names onset "
                                      "and duration\n"
                                      "hrfplot: %1/run_events.tsv: 1 row with \"n/a\" in the onset, duration or "
                                      "modulation left out\n")
                           .arg(folder.path()));
    const QList<QByteArray> lines = contentOf(folder.filePath("d.tsv")).trimmed().split('\n');
    // One header line and 35 rows: the last event at 20.5 s plus the 32 s of the kernel make 52.5
    // s, which is exactly 35 volumes of 1.5 s.
    ASSERT_EQ(lines.size(), 1 + 35); // (20.5 + 32) / 1.5 volumes
    EXPECT_EQ(lines[0], "time\tgo\tgo_derivative\tgo_dispersion\tstop\tstop_derivative\tstop_dispersion");

    const HRF model = modelWith({{Parameter::Tr, 1.5f}});
    DesignOptions options;
    options.volumes = 35;
    options.sliceTimeReference = 0.5f;
    options.derivatives = true;
    // The events as they must arrive, each with onset, duration and weight 1. The row with n/a is
    // missing on purpose, so a design that counted it in any way would differ.
    const std::vector<DesignCondition> conditions{{"go", {{0, 10, 1}}}, {"stop", {{20.5, 0, 1}}}};
    const DesignBuild expected = buildDesignMatrix(parameterValues(model), conditions, options);
    ASSERT_TRUE(expected.ok());
    // The text must bring back the very doubles that were computed, which holds only if it is
    // written with enough digits. Field 0 is the time, so regressor c stands in field c + 1.
    for (std::size_t row = 0; row < 35; ++row) {
        const QList<QByteArray> fields = lines[static_cast<qsizetype>(row + 1)].split('\t');
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0].toDouble(), expected.matrix.times[row]);
        for (std::size_t c = 0; c < 6; ++c)
            EXPECT_EQ(fields[static_cast<qsizetype>(c + 1)].toDouble(), expected.matrix.columns[c].values[row])
                << "row " << row << " column " << c;
    }

    // AFNI's notation: an event at 2 s, then one at 30 s with amplitude 2 and duration 5, and on
    // the next line a run without events. The condition takes its name from the file, so FSL's
    // folder must hold faces.txt.
    ASSERT_TRUE(writeFile(folder.filePath("faces.1D"), "2 30*2:5\n*\n"));
    const ProcessResult fsl = runHrfplot(
        withFolder({"--events=%D/faces.1D", "--volumes=40", "--format=fsl", "--export-design=%D/evs"}, folder.path()));
    EXPECT_EQ(fsl.exitCode, 0) << fsl.err.toStdString();
    EXPECT_EQ(treeOf(folder.filePath("evs")).keys(), QStringList{"faces.txt"});
    // One line per volume and no header, as against the CSV below, which has one line more than it
    // has volumes.
    EXPECT_EQ(contentOf(folder.filePath("evs/faces.txt")).count('\n'), 40);

    // A run given a length names the events it leaves out; the format the
    // content chose is named too.
    ASSERT_TRUE(writeFile(folder.filePath("late.txt"), "0 1 1\n50 1 1\n"));
    // Ten volumes of 2 s end at 20 s, so the event at 50 s cannot contribute. It is reported by
    // name and time and is not an error.
    const ProcessResult cut = runHrfplot(
        withFolder({"--events=%D/late.txt", "--volumes=10", "--export-design=%D/late.csv"}, folder.path()));
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.err, QStringLiteral("hrfplot: %1/late.txt: read as FSL 3-column: three numbers a line, onset, "
                                      "duration and weight\n"
                                      "hrfplot: 1 event lies outside the run (0 to 20 s) and adds nothing to the "
                                      "design: \"late\" at 50 s\n")
                          .arg(folder.path()));
    EXPECT_EQ(contentOf(folder.filePath("late.csv")).count('\n'), 11);

    // The volumes' times are n × TR as written, as nilearn's np.arange(n) * t_r.
    const ProcessResult times = runHrfplot(withFolder(
        {"--tr=0.7", "--events=%D/late.txt", "--events-format=fsl", "--volumes=4", "--export-design=-", "--format=csv"},
        folder.path()));
    EXPECT_EQ(times.exitCode, 0) << times.err.toStdString();
    QStringList column;
    // The first field of every row after the header: the volumes' times as they were written.
    for (const QString &line : times.out.split('\n', Qt::SkipEmptyParts).mid(1)) column << line.section(',', 0, 0);
    // The last value is what 3 × 0.7 gives in double. It also shows which 0.7 was used: a float's
    // 0.7, widened to double, is 0.699999988079071 and would print other times.
    EXPECT_EQ(column, (QStringList{"0", "0.7", "1.4", "2.0999999999999996"}));

    // Regressors that are not finite, written only when asked.
    const ProcessResult nonFinite = runHrfplot(withFolder({"--events=%D/late.txt", "--events-format=fsl",
                                                           "--response-dispersion=0", "--hrf-scale=none",
                                                           "--allow-nonfinite", "--volumes=3", "--export-design=-",
                                                           "--format=tsv"},
                                                          folder.path()));
    EXPECT_EQ(nonFinite.exitCode, 0) << nonFinite.err.toStdString();
    // The first row is still 0, and nan begins at 2 s. --hrf-scale=none is needed to get this far,
    // because scaling to unit area asks for an area that is a positive number.
    EXPECT_EQ(nonFinite.out, "time\tlate\n0\t0\n2\tnan\n4\tnan\n");
}

// A generated design saved as events reads back as the generator made it,
// and its design is the one --generate itself exports; events opened and
// saved in each format read back the same.
TEST_F(CommandLineProcess, GeneratedAndOpenedEventsAreSavedToReadBack) {
    // The same five numbers appear as arguments of eventRelatedDesign below. The seed makes the
    // jittered onsets repeatable, so the two have to be changed together.
    const QString text = "event:count=25,interval=3,jitter=1.5,duration=0.5,seed=42";
    const ProcessResult saved = runHrfplot({"--generate=" + text, "--save-events=" + folder.filePath("gen_events.tsv")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_EQ(saved.err, QString());
    const Outcome<EventSet> read = readEventFiles({folder.filePath("gen_events.tsv")}, {});
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // Compares the events in the file with those from the generator itself, called in this
    // process.
    expectSameEvents(read.value().conditions, {eventRelatedDesign(25, 3.0, 1.5, 0.5, 42).condition});
    const ProcessResult generated =
        runHrfplot({"--generate=" + text, "--tr=1.5", "--export-design=-", "--format=tsv"});
    const ProcessResult fromFile = runHrfplot(
        {"--events=" + folder.filePath("gen_events.tsv"), "--tr=1.5", "--export-design=-", "--format=tsv"});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    // The design made straight from the generator and the one made by way of the file must agree
    // to the last digit, so saving may not round the onsets.
    EXPECT_EQ(generated.out, fromFile.out);

    // Opened, saved in each format, opened again: the same events.
    ASSERT_TRUE(writeFile(folder.filePath("task_events.tsv"),
                          "onset\tduration\ttrial_type\tmodulation\n0.1\t2\tgo\t1\n3.3333333333333335\t0\tstop\t-0.5\n"
                          "7\t2\tgo\t2\n"));
    // The source holds numbers that test the writers: 3.3333333333333335 needs all its 17 digits
    // to read back as the same double, and the weights include a fraction and a negative value. go
    // has two events around the one of stop, so the order within each condition matters too.
    const Outcome<EventSet> source = readEventFiles({folder.filePath("task_events.tsv")}, {});
    ASSERT_TRUE(source.ok());
    // files lists what is read back. BIDS keeps all conditions in one table, while FSL and AFNI
    // get a folder with one file for each condition, named after it.
    struct Case {
        const char *format;
        const char *path;
        QStringList files;
    };
    const Case cases[] = {
        {"bids", "copy_events.tsv", {"copy_events.tsv"}},
        {"fsl", "fsl", {"fsl/go.txt", "fsl/stop.txt"}},
        {"afni", "afni", {"afni/go.1D", "afni/stop.1D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const ProcessResult run = runHrfplot({"--events=" + folder.filePath("task_events.tsv"),
                                              "--save-events=" + folder.filePath(c.path),
                                              QString("--save-events-format=") + c.format});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList files;
        for (const QString &file : c.files) files << folder.filePath(file);
        // The formats are not named when reading, so each file must also be recognised from its
        // content.
        const Outcome<EventSet> back = readEventFiles(files, {});
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        expectSameEvents(back.value().conditions, source.value().conditions);
    }
}

// Bad design options and events files exit with 2, a failed write with 1;
// each with one line naming the option or the file and line, nothing written.
TEST_F(CommandLineProcess, DesignRefusalsWriteNothing) {
    // Inputs shared by the cases below. Most are wrong in one respect, and ok.tsv is a good file
    // for the cases in which an option is at fault.
    ASSERT_TRUE(writeFile(folder.filePath("ok.tsv"), "onset\tduration\n1\t2\n"));
    ASSERT_TRUE(writeFile(folder.filePath("bad.tsv"), "onset\tduration\n1\t2\n3\tlong\n"));
    ASSERT_TRUE(writeFile(folder.filePath("two.txt"), "0 1\n"));
    // With the default TR of 2 s this event asks for (5000000 + 32) / 2 = 2500016 volumes, the
    // number in the message.
    ASSERT_TRUE(writeFile(folder.filePath("far.tsv"), "onset\tduration\n5000000\t0\n"));
    // With --derivatives, the derivative of go would get the same name as the second condition.
    ASSERT_TRUE(writeFile(folder.filePath("go.tsv"), "onset\tduration\ttrial_type\n1\t1\tgo\n5\t1\tgo_derivative\n"));
    // The file starts with the three bytes of a UTF-8 byte order mark. The literal works as one
    // piece because "o" is no hexadecimal digit; a header beginning with a letter from a to f
    // would be taken into the last escape.
    ASSERT_TRUE(writeFile(folder.filePath("marked.tsv"), "\xEF\xBB\xBFonset\tduration\n1\tx\n"));
    ASSERT_TRUE(writeFile(folder.filePath("spread.csv"), "onset,duration\n1,2\n"));
    // The space in front belongs to the name, and the condition of an FSL file is named after the
    // file, so it is called " go".
    ASSERT_TRUE(writeFile(folder.filePath(" go.txt"), "1 1 1\n"));
    // Cases that reach the design without --events-format also print the line that says how the
    // file was read, so their message has two lines; with --events-format=bids that line falls
    // away. The run for --tr=1e-6 counts from the end of the event, (3 + 32) / 0.000001 = 35000000
    // volumes.
    const struct {
        QStringList arguments;
        int exitCode;
        const char *err;
    } cases[] = {
        {{"--events=%D/bad.tsv", "--export-design=%D/d.csv"}, 2,
         "hrfplot: %D/bad.tsv: line 3: the duration \"long\" is not a finite number (read as a BIDS events.tsv: its "
         "header names onset and duration)"},
        {{"--events=%D/two.txt", "--events-format=fsl", "--export-design=%D/d.csv"}, 2,
         "hrfplot: %D/two.txt: line 1: 2 numbers; each line holds onset, duration and weight, three numbers an event"},
        {{"--events=%D/none.tsv", "--export-design=%D/d.csv"}, 2, "hrfplot: %D/none.tsv: No such file or directory"},
        {{"--events=%D/ok.tsv", "--events-format=spm", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --events-format: unknown format 'spm'; use bids, fsl or afni"},
        {{"--events=%D/ok.tsv", "--afni-run=0", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --afni-run: '0' is not a run number from 1"},
        {{"--events=%D/ok.tsv", "--volumes=0", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --volumes: '0' is not a whole number from 1 to 1000000"},
        {{"--events=%D/ok.tsv", "--slice-time-ref=1", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --slice-time-ref: '1' is not a number from 0 to below 1"},
        {{"--events=%D/ok.tsv", "--hrf-scale=peak", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --hrf-scale: 'peak' is neither area nor none"},
        {{"--events=%D/ok.tsv", "--orthogonalise=maybe", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --orthogonalise: 'maybe' is neither yes nor no"},
        {{"--events=%D/ok.tsv", "--metrics"}, 2,
         "hrfplot: --events without --export-design opens the window; give --export-design=PATH to write the design "
         "with the other work"},
        // The design's picture: one run's, with the HRF basis, of events that can be read.
        {{"--plot=matrix", "--export-plot=%D/p.png"}, 2, "hrfplot: --plot chooses the picture of a design; give --events"},
        {{"--events=%D/ok.tsv", "--plot=heatmap", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --plot: unknown picture 'heatmap'; use regressors or matrix"},
        {{"--events=%D/bad.tsv", "--export-plot=%D/p.png"}, 2,
         "hrfplot: %D/bad.tsv: line 3: the duration \"long\" is not a finite number (read as a BIDS events.tsv: its "
         "header names onset and duration)"},
        {{"--events=%D/ok.tsv", "--basis=fir", "--export-design=%D/d.csv", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --export-plot draws the design as the window does, with the HRF basis; --basis=fir is for "
         "--export-design and --efficiency"},
        {{"--bids=%D", "--export-design=%D/out", "--export-plot=%D/p.png"}, 2,
         "hrfplot: --export-plot draws one design; give the run's --events, not --bids"},
        {{"--events=%D/ok.tsv", "--basis=spline", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --basis: 'spline' is neither hrf nor fir"},
        {{"--events=%D/ok.tsv", "--basis=fir", "--fir-delays=0,x", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --fir-delays: 'x' is not a delay in volumes from 0 to 100000"},
        {{"--events=%D/ok.tsv", "--basis=fir", "--fir-delays=1,1", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --fir-delays: the delay 1 is given twice"},
        {{"--events=%D/ok.tsv", "--fir-delays=0,1", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --fir-delays is for --basis=fir; give --basis=fir"},
        {{"--events=%D/ok.tsv", "--basis=fir", "--derivatives", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --derivatives is for the HRF basis; the FIR basis has none"},
        {{"--events=%D/ok.tsv", "--basis=fir"}, 2,
         "hrfplot: --basis=fir is for --export-design and --efficiency; the window draws the HRF basis"},
        {{"--events=%D/ok.tsv", "--format=tsv"}, 2, "hrfplot: --format is for --export or --export-design"},
        {{"--events=%D/ok.tsv", "--volumes=3", "--volumes=4", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --volumes is given more than once; give each option once"},
        {{"--derivatives", "--export-design=%D/d.csv"}, 2, "hrfplot: the design options need events: give --events=PATH or --generate=TEXT"},
        {{"--events=%D/ok.tsv", "--export-design=%D/d.txt"}, 2,
         "hrfplot: --export-design: cannot tell the format of '%D/d.txt' from its extension (.csv, .tsv or .1D); give "
         "--format, fsl for a folder of EV files"},
        {{"--events=%D/ok.tsv", "--export-design=%D/d.csv", "--export=%D/h.csv", "--format=csv"}, 2,
         "hrfplot: --format: with both --export and --export-design it is unclear which it is for; run them separately"},
        {{"--events=%D/ok.tsv", "--ratio=0.5", "--export-design=%D/d.csv"}, 2,
         "hrfplot: %D/ok.tsv: read as a BIDS events.tsv: its header names onset and duration\n"
         "hrfplot: cannot make the design: the area of the HRF over the kernel is not a positive number, so it cannot "
         "be scaled to unit area; use the scale \"none\""},
        {{"--events=%D/ok.tsv", "--export-design=%D/missing/d.csv"}, 1,
         "hrfplot: %D/ok.tsv: read as a BIDS events.tsv: its header names onset and duration\n"
         "hrfplot: cannot write %D/missing/d.csv: No such file or directory"},
        // A run longer than a design may have is refused, never cut short
        // with the later events lost.
        {{"--events=%D/far.tsv", "--events-format=bids", "--export-design=%D/d.csv"}, 2,
         "hrfplot: cannot make the design: the run would have 2500016 volumes of 2 s, and a design may have at most "
         "1000000"},
        {{"--events=%D/ok.tsv", "--events-format=bids", "--tr=1e-6", "--export-design=%D/d.csv"}, 2,
         "hrfplot: cannot make the design: the run would have 35000000 volumes of 1e-06 s, and a design may have at "
         "most 1000000"},
        // Two regressors of one name: neither a CSV header nor FSL's folder
        // could tell them apart.
        {{"--events=%D/go.tsv", "--events-format=bids", "--derivatives", "--format=fsl", "--export-design=%D/evs"}, 2,
         "hrfplot: cannot make the design: two regressors would be named \"go_derivative\": the time derivative of "
         "\"go\" and the condition \"go_derivative\"; rename one"},
        // A byte order mark does not hide the header; a header that is not
        // BIDS says what was expected.
        {{"--events=%D/marked.tsv", "--export-design=%D/d.csv"}, 2,
         "hrfplot: %D/marked.tsv: line 2: the duration \"x\" is not a finite number (read as a BIDS events.tsv: its "
         "header names onset and duration)"},
        {{"--events=%D/spread.csv", "--export-design=%D/d.csv"}, 2,
         "hrfplot: %D/spread.csv: not an events file hrfplot can tell: line 1: \"onset,duration\" is no BIDS header, "
         "which is a tab-separated line naming \"onset\" and \"duration\" in lower case, and FSL and AFNI timing "
         "files hold numbers alone"},
        {{"--events=%D/ok.tsv", "--events-format=bids", "--response-dispersion=0", "--hrf-scale=none",
          "--export-design=%D/d.csv"},
         2,
         "hrfplot: cannot make the design: the regressor \"events\" is nan at 2 s: the HRF is not a finite number "
         "there for these parameters"},
        {{"--events=%D/ok.tsv", "--export-design=-", "--format=tsv", "--metrics"}, 2,
         "hrfplot: only one of --export=-, --export-plot=-, --export-design=-, --efficiency and --metrics can write to the standard "
         "output"},
        {{"--events=%D/ok.tsv", "--format=fsl", "--export-design=-"}, 2,
         "hrfplot: --export-design: FSL's design is a folder of files, one per regressor; give a folder, not - (the "
         "standard output takes csv, tsv or 1d)"},
        {{"--events=%D/ok.tsv", "--events-format=bids", "--format=fsl", "--export-design=%D/missing/evs"}, 1,
         "hrfplot: cannot write %D/missing/evs: No such file or directory"},
        {{"--events=%D/ok.tsv", "--events-format=bids", "--format=fsl", "--export-design=%D/ok.tsv"}, 1,
         "hrfplot: cannot write %D/ok.tsv: FSL's files go into a folder, and this is a file"},
        // Generated designs and saved events.
        {{"--generate=blocks", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: --generate: \"blocks\" is no generator; use block:SETTINGS or event:SETTINGS"},
        {{"--generate=event:seed=1.5", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: --generate: seed: \"1.5\" is not a whole number from 0 to 2147483647"},
        {{"--generate=event:jitter=9", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: --generate=event:count=60,interval=4,jitter=9,duration=0,seed=1: the jitter must be 0 or more and "
         "less than the mean interval"},
        {{"--generate=block", "--events=%D/ok.tsv", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --generate makes the events; leave out --events and --bids"},
        {{"--generate=block", "--events-format=fsl", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --events-format and --afni-run read --events files; leave them out with --generate"},
        {{"--events=%D/ok.tsv", "--save-events=%D/evs"}, 2,
         "hrfplot: --save-events: '%D/evs' is no .tsv; give --save-events-format=bids for a BIDS events.tsv, or fsl or "
         "afni for a folder of one file per condition"},
        {{"--events=%D/ok.tsv", "--save-events-format=afni", "--export-design=%D/d.csv"}, 2,
         "hrfplot: --save-events-format is for --save-events; give --save-events=PATH"},
        {{"--events=%D/ok.tsv", "--save-events-format=spm", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: --save-events-format: unknown format 'spm'; use bids, fsl or afni"},
        {{"--events=%D/ok.tsv", "--save-events=-"}, 2, "hrfplot: --save-events writes files; give a path, not -"},
        {{"--bids=%D", "--export-design=%D/out", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: --save-events writes the events of --events or --generate; a dataset's are its own"},
        // A condition that would read back as another is refused by name.
        {{"--events=%D/ go.txt", "--save-events=%D/e.tsv"}, 2,
         "hrfplot: %D/ go.txt: read as FSL 3-column: three numbers a line, onset, duration and weight\n"
         "hrfplot: --save-events: cannot write %D/e.tsv: the condition \" go\" has spaces around it, which the "
         "trial_type loses as it is read"},
        {{"--generate=block", "--save-events=%D/missing/e.tsv"}, 1,
         "hrfplot: cannot write %D/missing/e.tsv: No such file or directory"},
        {{"--generate=block", "--save-events=%D/ok.tsv", "--save-events-format=afni"}, 1,
         "hrfplot: cannot write %D/ok.tsv: one file per condition goes into a folder, and this is a file"},
    };
    // All the inputs exist by now, so the folder must look exactly like this after each case,
    // including ok.tsv, which two of them name as their target.
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    for (const auto &c : cases) expectRefused(c.arguments, c.exitCode, c.err, before);
}

// Modulators, durations from a column and confounds through the command line:
// the design written is the one built from the same events and values by
// hand, the confounds' columns follow the regressors as the file has them
// (the first rows' n/a as 0), and --efficiency measures them all as columns.
TEST_F(CommandLineProcess, ModulatorsAndConfoundsJoinTheDesign) {
    // The response time exists for go and is n/a for stop, so one condition gets a modulator and
    // the other must go without it and be reported.
    ASSERT_TRUE(writeFile(folder.filePath("events.tsv"),
                          "onset\tduration\ttrial_type\tresponse_time\n"
                          "2\t0\tgo\t0.42\n12\t0\tgo\t0.61\n20\t0\tstop\tn/a\n22\t0\tgo\t0.53\n31\t0\tstop\tn/a\n"));
    // Builds the table as text and keeps the numbers in vectors alongside, so that the design can
    // be compared with the values themselves. rot_x is in the file but is not asked for and must
    // not show up in the design.
    std::string confounds = "csf\ttrans_x\ttrans_x_derivative1\trot_x\n";
    std::vector<double> csf, trans, derivative;
    constexpr std::size_t kRows = 30;
    for (std::size_t n = 0; n < kRows; ++n) {
        csf.push_back(500.0 + 0.25 * static_cast<double>(n));
        trans.push_back(0.01 * static_cast<double>(n % 7));
        // The difference from the row before. The first row has none: the file says n/a there and
        // the design must hold 0. At n = 7 the position falls from 0.06 back to 0, so the
        // derivative is -0.06, and negative values are covered as well.
        derivative.push_back(n == 0 ? 0.0 : trans[n] - trans[n - 1]);
        confounds += formatNumber(csf[n]) + "\t" + formatNumber(trans[n]) + "\t" +
                     (n == 0 ? std::string("n/a") : formatNumber(derivative[n])) + "\t0\n";
    }
    ASSERT_TRUE(writeFile(folder.filePath("confounds.tsv"), QByteArray::fromStdString(confounds)));

    // No --volumes here: by the events alone the run would need (31 + 32) / 2 = 31.5 volumes, but
    // 30 rows are expected below, as many as the confounds have.
    const ProcessResult run = runHrfplot(withFolder({"--events=%D/events.tsv", "--modulator=response_time",
                                                     "--confounds=%D/confounds.tsv", "--confound-columns=trans_*,csf",
                                                     "--export-design=-", "--format=tsv"},
                                                    folder.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("hrfplot: %1/events.tsv: read as a BIDS events.tsv: its header names onset and "
                                      "duration\n"
                                      "hrfplot: %1/events.tsv: no event of \"stop\" has a number in \"response_time\": "
                                      "it has no modulator of that column\n"
                                      "hrfplot: %1/confounds.tsv: the n/a of the first rows of 1 column written as 0\n")
                           .arg(folder.path()));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + static_cast<qsizetype>(kRows));
    // The confounds come in the order of --confound-columns and not of the file, where csf stands
    // first; the pattern trans_* brings in two columns in the file's order.
    EXPECT_EQ(lines[0], "time\tgo\tgo_x_response_time\tstop\ttrans_x\ttrans_x_derivative1\tcsf");
    DesignOptions options = designOptionsFor(kRows);
    // What the program has to make of the file: go with one response time for each event, in the
    // order of the onsets, and stop as a plain condition without a modulator.
    const std::vector<DesignCondition> conditions{
        {"go", {{2, 0, 1}, {12, 0, 1}, {22, 0, 1}}, {{"response_time", {0.42, 0.61, 0.53}}}},
        {"stop", {{20, 0, 1}, {31, 0, 1}}}};
    const DesignBuild expected = buildDesignMatrix(defaultParameterValues(), conditions, options);
    ASSERT_TRUE(expected.ok()) << expected.error;
    for (std::size_t row = 0; row < kRows; ++row) {
        const QStringList fields = lines[static_cast<qsizetype>(row + 1)].split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 7);
        // The first three regressors sit in fields 1 to 3, after the time, and the confounds in
        // fields 4 to 6.
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(readDouble(fields[static_cast<qsizetype>(c + 1)].toStdString()).value,
                      expected.matrix.columns[c].values[row])
                << row << " " << c;
        EXPECT_EQ(readDouble(fields[4].toStdString()).value, trans[row]) << row;
        EXPECT_EQ(readDouble(fields[5].toStdString()).value, derivative[row]) << row;
        EXPECT_EQ(readDouble(fields[6].toStdString()).value, csf[row]) << row;
    }

    const ProcessResult efficiency = runHrfplot(withFolder(
        {"--events=%D/events.tsv", "--modulator=response_time", "--confounds=%D/confounds.tsv",
         "--confound-columns=trans_x,csf", "--efficiency", "--contrast=go_x_response_time"},
        folder.path()));
    ASSERT_EQ(efficiency.exitCode, 0) << efficiency.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(efficiency.out.toUtf8()).object();
    QStringList columns;
    for (const QJsonValue &column : json["columns"].toArray()) columns << column.toString();
    // Only the first five names are compared, as the measurement may add columns of its own after
    // them. trans_x without a star must not bring in trans_x_derivative1.
    EXPECT_EQ(columns.mid(0, 5), (QStringList{"go", "go_x_response_time", "stop", "trans_x", "csf"}))
        << efficiency.out.toStdString();
    EXPECT_EQ(json["contrasts"].toArray()[0].toObject()["name"].toString(), "go_x_response_time");

    // Durations from the response time: the events of a file that has them as durations.
    ASSERT_TRUE(writeFile(folder.filePath("epochs.tsv"),
                          "onset\tduration\ttrial_type\n2\t0.42\tgo\n12\t0.61\tgo\n22\t0.53\tgo\n"));
    // The two events of stop have no response time and so no duration, and their rows are left
    // out. The rest is the same three events as in epochs.tsv, and both calls name 30 volumes, so
    // the outputs can be compared as a whole.
    const ProcessResult fromColumn = runHrfplot(withFolder({"--events=%D/events.tsv", "--duration-column=response_time",
                                                            "--volumes=30", "--export-design=-", "--format=tsv"},
                                                           folder.path()));
    const ProcessResult asDurations = runHrfplot(
        withFolder({"--events=%D/epochs.tsv", "--volumes=30", "--export-design=-", "--format=tsv"}, folder.path()));
    ASSERT_EQ(fromColumn.exitCode, 0) << fromColumn.err.toStdString();
    EXPECT_TRUE(fromColumn.err.contains("2 rows with \"n/a\" in the onset, duration or modulation left out"))
        << fromColumn.err.toStdString();
    EXPECT_EQ(fromColumn.out, asDurations.out);
}

// Refusals of modulators and confounds: one line naming the option, or the
// file and line, exit 2, nothing written.
TEST_F(CommandLineProcess, ModulatorAndConfoundRefusalsWriteNothing) {
    // go has a response time in two of its three events. That is refused, while a condition
    // without any number in the column is only reported, as the test above shows for stop.
    ASSERT_TRUE(writeFile(folder.filePath("rt.tsv"),
                          "onset\tduration\ttrial_type\trt\n1\t0\tgo\t0.5\n5\t0\tgo\tn/a\n9\t0\tgo\t0.7\n"));
    // Three rows, of which the last has no number in column b. Column a is good, so it serves for
    // the case in which only the number of rows is wrong.
    ASSERT_TRUE(writeFile(folder.filePath("conf.tsv"), "a\tb\n1\t2\n3\t4\n5\tx\n"));
    ASSERT_TRUE(writeFile(folder.filePath("go.txt"), "1 0 1\n"));
    // Every case has status 2, so the table holds none. The cases about confounds mostly name the
    // format, which keeps the line about how the events were read out of the expected message.
    const struct {
        QStringList arguments;
        const char *err;
    } cases[] = {
        {{"--events=%D/rt.tsv", "--modulator=rt", "--export-design=%D/d.tsv"},
         "hrfplot: %D/rt.tsv: line 3: the modulator \"rt\" is \"n/a\" for an event of \"go\" whose other events have "
         "numbers; every event of a modulated condition needs one (give the events without one a trial_type of their "
         "own) (read as a BIDS events.tsv: its header names onset and duration)"},
        {{"--events=%D/rt.tsv", "--events-format=bids", "--modulator=reaction", "--export-design=%D/d.tsv"},
         "hrfplot: %D/rt.tsv: line 1: the header has no column \"reaction\" for a modulator"},
        {{"--events=%D/rt.tsv", "--modulator=rt", "--modulator=rt", "--export-design=%D/d.tsv"},
         "hrfplot: --modulator: the column 'rt' is given twice"},
        {{"--events=%D/rt.tsv", "--modulator-centre=mean", "--export-design=%D/d.tsv"},
         "hrfplot: --modulator-centre and --modulator-orthogonalise are for --modulator; give --modulator=COLUMN"},
        {{"--events=%D/rt.tsv", "--modulator=rt", "--modulator-centre=median", "--export-design=%D/d.tsv"},
         "hrfplot: --modulator-centre: 'median' is neither mean nor none"},
        {{"--events=%D/rt.tsv", "--modulator=rt", "--basis=fir", "--export-design=%D/d.tsv"},
         "hrfplot: --modulator is for the HRF basis; the FIR basis has none"},
        {{"--events=%D/go.txt", "--events-format=fsl", "--duration-column=rt", "--export-design=%D/d.tsv"},
         "hrfplot: --modulator and --duration-column read columns of BIDS events files; --events-format names another "
         "format"},
        {{"--events=%D/rt.tsv", "--modulator=rt", "--derivatives", "--orthogonalise=no", "--export-design=%D/d.tsv"},
         "hrfplot: --orthogonalise=no keeps the derivatives raw; give --modulator-orthogonalise=no too (a condition's "
         "columns are orthogonalised all together or group by group)"},
        {{"--events=%D/rt.tsv", "--modulator=rt"},
         "hrfplot: --modulator, --duration-column and --confounds are for --export-design and --efficiency; the "
         "window draws each condition's main regressor"},
        {{"--events=%D/rt.tsv", "--confound-columns=a", "--export-design=%D/d.tsv"},
         "hrfplot: --confound-columns is for --confounds; give --confounds=FILE"},
        {{"--events=%D/rt.tsv", "--confounds=%D/conf.tsv", "--export-design=%D/d.tsv"},
         "hrfplot: --confounds needs --confound-columns: the columns to add, e.g. trans_*,rot_*,csf"},
        {{"--events=%D/rt.tsv", "--events-format=bids", "--confounds=%D/conf.tsv", "--confound-columns=a,c*",
          "--export-design=%D/d.tsv"},
         "hrfplot: %D/conf.tsv: line 1: no column matches 'c*'; the columns are \"a\", \"b\""},
        {{"--events=%D/rt.tsv", "--events-format=bids", "--confounds=%D/conf.tsv", "--confound-columns=b",
          "--export-design=%D/d.tsv"},
         "hrfplot: %D/conf.tsv: line 4: \"b\"'s value \"x\" is not a finite number"},
        {{"--events=%D/rt.tsv", "--events-format=bids", "--confounds=%D/conf.tsv", "--confound-columns=a",
          "--volumes=4", "--export-design=%D/d.tsv"},
         "hrfplot: %D/conf.tsv: 3 rows of confounds for a run of 4 volumes; a confounds table has one row per volume"},
    };
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    for (const auto &c : cases) expectRefused(c.arguments, 2, c.err, before);
}

// With --bids, a run whose modulators are refused leaves no run's design
// behind, and one confounds file is refused for several runs.
TEST_F(CommandLineProcess, BidsModulatorsAreCheckedForEveryRunBeforeAnyIsWritten) {
    const QString root = folder.filePath("ds");
    // Run 1 is complete. In run 2 the first event lacks its response time while the second has
    // one, which is refused only when run 2's modulator is read.
    const QString func =
        writeTwoRunDataset(root, "sub-01/func", "2", "onset\tduration\ttrial_type\trt\n2\t0\tgo\t0.5\n9\t0\tgo\t0.8\n",
                           "onset\tduration\ttrial_type\trt\n2\t0\tgo\tn/a\n9\t0\tgo\t0.8\n");
    ASSERT_EQ(func, root + "/sub-01/func/sub-01_task-x_run-");
    ASSERT_TRUE(writeImage(func + "1_bold.nii.gz", niftiHeader(1, 30, 2, NIFTI_UNITS_SEC)));
    ASSERT_TRUE(writeImage(func + "2_bold.nii.gz", niftiHeader(1, 30, 2, NIFTI_UNITS_SEC)));
    // Its single row would not suit a run of 30 volumes either, but the message expected below
    // speaks of the number of runs, so that check must come first.
    ASSERT_TRUE(writeFile(folder.filePath("conf.tsv"), "a\n1\n"));

    const QString out = folder.filePath("designs");
    const ProcessResult refused = runHrfplot({"--bids=" + root, "--modulator=rt", "--export-design=" + out});
    EXPECT_EQ(refused.exitCode, 2);
    // Only the end is compared, because notes on other matters may come before it. The message
    // names the run and then the file and line, since with several runs the line alone would not
    // lead to the place.
    EXPECT_TRUE(refused.err.endsWith("hrfplot: run sub-01_task-x_run-2: " + func +
                                     "2_events.tsv: line 2: the modulator \"rt\" is \"n/a\" for an event of \"go\" "
                                     "whose other events have numbers; every event of a modulated condition needs one "
                                     "(give the events without one a trial_type of their own)\n"))
        << refused.err.toStdString();
    // Run 1 comes first and is in order, so a program that wrote each design as soon as it was
    // checked would have created the folder by now.
    EXPECT_FALSE(QFileInfo::exists(out));

    const ProcessResult several = runHrfplot({"--bids=" + root, "--confounds=" + folder.filePath("conf.tsv"),
                                              "--confound-columns=a", "--export-design=" + out});
    EXPECT_EQ(several.exitCode, 2);
    EXPECT_EQ(several.err, "hrfplot: --confounds is one run's table, and --bids chose 2 runs; choose one with "
                           "--subject, --session, --task and --run\n");
    EXPECT_FALSE(QFileInfo::exists(out));

    // Choosing run 1 alone makes the same request succeed in the same folder, which shows that
    // nothing but run 2 stood in its way.
    const ProcessResult one = runHrfplot({"--bids=" + root, "--run=1", "--modulator=rt", "--export-design=" + out});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(contentOf(out + "/sub-01_task-x_run-1_design.tsv").startsWith("time\tgo\tgo_x_rt\n"));
}
