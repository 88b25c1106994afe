// The reader of the commands that hrfplot answers without Qt against the cli
// layer's CommandLine: where it answers, it must read what CommandLine reads;
// where CommandLine refuses or has files to read, it must decline.

#include "cli/CommandLine.h"
#include "front/PureCommandLine.h"

#include "front/ProgramExit.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Action = CommandLineRequest::Action;

std::optional<PureRequest> readPure(const QStringList &arguments) {
    std::vector<std::string> utf8{"hrfplot"};
    for (const QString &argument : arguments) utf8.push_back(argument.toStdString());
    const std::vector<std::string_view> views(utf8.begin(), utf8.end());
    return readPureCommandLine(views);
}

std::optional<std::uint32_t> bits(std::optional<float> value) {
    if (!value) return std::nullopt;
    return std::bit_cast<std::uint32_t>(*value);
}

// The pure request asks for what the Qt request asks for, bit for bit.
void expectSameRequest(const PureRequest &pure, const CommandLineRequest &qt, const std::string &what) {
    switch (pure.action) {
    case PureRequest::Action::ShowHelp: EXPECT_EQ(qt.action, Action::ShowHelp) << what; return;
    case PureRequest::Action::ShowVersion: EXPECT_EQ(qt.action, Action::ShowVersion) << what; return;
    case PureRequest::Action::Metrics:
        EXPECT_EQ(qt.action, Action::Export) << what;
        EXPECT_TRUE(qt.metrics) << what;
        break;
    case PureRequest::Action::PrintPackages: EXPECT_EQ(qt.action, Action::PrintPackages) << what; break;
    case PureRequest::Action::Fit:
        EXPECT_EQ(qt.action, Action::Fit) << what;
        EXPECT_EQ(pure.fit.path, qt.fitPath.toStdString()) << what;
        EXPECT_EQ(pure.fit.column.value_or(""), qt.fitColumn.toStdString()) << what;
        EXPECT_EQ(pure.fit.interval, qt.fitInterval) << what;
        EXPECT_EQ(pure.fit.held, qt.fitHeld) << what;
        break;
    }
    for (std::size_t i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(bits(pure.model.parameters[i]), bits(qt.parameters[i])) << what << ": " << kParameters[i].key;
    EXPECT_EQ(pure.model.preset, qt.preset) << what;
    EXPECT_EQ(pure.model.fromText, qt.fromText.toStdString()) << what;
    EXPECT_EQ(pure.packages, qt.asPackages) << what;
}

} // namespace

TEST(PureCommandLine, AnswersWhatTheQtParserReadsTheSame) {
    const QStringList answered[] = {
        {"--help"},
        {"-h"},
        {"--h"},
        {"-help"},
        {"--version"},
        {"-v"},
        // Help and version win over everything the parser accepts.
        {"--help", "--tr=abc"},
        {"--version", "--export=x.dat"},
        {"--help", "--tr=1", "--tr=2"},
        {"saved.hrf.json", "other.hrf.json", "--help"},
        {"--version", "--help"},
        {"--metrics"},
        {"--tr=1.5", "--metrics"},
        {"--tr", "1.5", "--metrics"},
        {"-onset", "-2", "--metrics"},
        {"-onset=-2", "-metrics"},
        {"--onset=\u22122", "--ratio=INF", "--metrics"},
        {"--response-delay=1e-45", "--kernel-length=-0", "--metrics"},
        {"--tr= 2 ", "--metrics"},
        {"--preset=glover", "--tr=1", "--metrics"},
        {"--from=[6 16 1 1 6 0 32]", "--metrics"},
        {"--from", "--tr=3", "--metrics"},
        {"--as=spm"},
        {"--as", "all", "--tr=2"},
        {"--preset=nilearn-spm", "--as=nilearn", "--onset=1"},
        {"--as=fmrihrf", "--from=delay=5, dispersion=1"},
        // A fit, whether or not its file can be read: that is pureOutput's to find.
        {"--fit=curve.csv"},
        {"-fit", "curve.1D", "--fit-dt=0.1", "--tr=2"},
        {"--fit=c.tsv", "--fit-column=HRF", "--fit-hold= ratio,\tundershoot-delay ", "--preset=glover"},
        {"--fit-hold=onset", "--fit=c.csv", "--from=spm_hrf(1)"},
    };
    for (const QStringList &arguments : answered) {
        const std::string what = arguments.join(' ').toStdString();
        const std::optional<PureRequest> pure = readPure(arguments);
        ASSERT_TRUE(pure.has_value()) << what << " is left to the Qt program";
        CommandLine commandLine;
        expectSameRequest(*pure, commandLine.parse(QStringList{"hrfplot"} + arguments), what);
    }
}

// Declined: what the Qt parser refuses (each with the message only it
// gives), what has files to read or write, and the window.
TEST(PureCommandLine, DeclinesRefusalsFilesAndTheWindow) {
    const QStringList declined[] = {
        {},
        {"--tr=2"},
        {"--bogus", "--help"},
        {"--metrics=yes"},
        {"--help=yes"},
        {"--metrics", "--tr"},
        {"--tr", "--help"},
        {"--metrics", "-hv"},
        {"--tr=", "--metrics"},
        {"--tr=abc", "--metrics"},
        {"--tr=1", "-tr=2", "--metrics"},
        {"--metrics", "--metrics"},
        {"--metrics", "--as=spm"},
        {"--as=matlab"},
        {"--preset=nope", "--metrics"},
        {"saved.hrf.json", "--metrics"},
        {"-", "--metrics"},
        {"--metrics", "--", "--tr=2"},
        {"--metrics", "--export=-"},
        {"--as=spm", "--format=csv"},
        {"--fit=curve.csv", "--metrics"},
        {"--fit=curve.csv", "--as=spm"},
        {"--fit=curve.csv", "--export=-"},
        {"--fit=a.csv", "--fit=b.csv"},
        {"--fit-dt=0.5"},
        {"--fit-column=hrf", "--metrics"},
        {"--fit=c.1D", "--fit-dt=0"},
        {"--fit=c.1D", "--fit-dt=inf"},
        {"--fit=c.1D", "--fit-dt=0.5s"},
        {"--fit=c.csv", "--fit-hold=tr"},
        {"--fit=c.csv", "--fit-hold=ratio,ratio"},
        {"--fit=c.csv", "--fit-hold=ratio,"},
        {"--fit=c.csv", "--fit-hold=ratio\u00a0"},
        {"--fit=c.csv", "--fit-column="},
        {"--events=run.tsv", "--export-design=-"},
        {"--export-plot=plot.svg"},
    };
    for (const QStringList &arguments : declined) {
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_FALSE(readPure(arguments).has_value()) << what << " is answered without the Qt program";
    }
    // Bytes that are not UTF-8, which Qt reads as U+FFFD, in an argument or
    // in the program's name that --help repeats.
    const std::vector<std::string_view> bytes = {"hrfplot", "--from=\xff", "--metrics"};
    EXPECT_FALSE(readPureCommandLine(bytes).has_value());
    const std::vector<std::string_view> name = {"hrf\xc0\xafplot", "--help"};
    EXPECT_FALSE(readPureCommandLine(name).has_value());
}

// Work the Qt program refuses once it has the model is left to it too, so
// that its message is the one given.
TEST(PureCommandLine, LeavesRefusedWorkToTheQtProgram) {
    EXPECT_FALSE(pureOutput(*readPure({"--from=nonsense", "--metrics"})).has_value());
    EXPECT_FALSE(pureOutput(*readPure({"--onset=inf", "--as=spm"})).has_value());
    const std::optional<PureOutput> noted =
        pureOutput(*readPure({"--from=spm_hrf(3, [6 16 1 1 6 0 32])", "--metrics"}));
    ASSERT_TRUE(noted.has_value());
    ASSERT_EQ(noted->messages.size(), 1u);
    EXPECT_TRUE(noted->messages.front().starts_with("--from: ")) << noted->messages.front();
}

// A fit is answered only when its file reads and the fit takes the curve;
// every refusal, of the file or by the fit, is left to the Qt program. A fit
// that finds no match is answered: its JSON, the reason after it, status 1.
TEST(PureCommandLine, AnswersAFitOnlyOfAFileItReads) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char *name, const std::string &text) {
        std::ofstream(folder.filePath(name).toStdString(), std::ios::binary) << text;
        return folder.filePath(name);
    };
    // The default model every 0.5 s, with times and without.
    std::string table = "time,hrf\n", values;
    HRF model;
    model.setTr(0.5f);
    for (const ResponseSample &sample : model.calculateHRF()) {
        table += formatNumber(sample.time) + "," + formatNumber(sample.hrf) + "\n";
        values += formatNumber(sample.hrf) + "\n";
    }
    const QString csv = write("model.csv", table), afni = write("model.1D", values);
    std::string line = "time,hrf\n";
    for (int i = 0; i <= 32; ++i) line += std::to_string(i) + "," + formatNumber(3.2 - 0.1 * i) + "\n";
    const QString straight = write("line.csv", line);
    const QString five = write("five.csv", "time,hrf\n0,0\n1,1\n2,3\n3,1\n4,0\n");
    const QString word = write("word.csv", "time,hrf\n0,0\n1,x\n2,0\n3,0\n");
    const QString binary = write("zero.csv", std::string("time,hrf\n0,\0\n", 13));

    const QStringList declined[] = {
        {"--fit=" + folder.filePath("missing.csv")},
        {"--fit=" + folder.path()},
        {"--fit=" + word},
        {"--fit=" + binary},
        {"--fit=" + five},
        {"--fit=" + csv, "--fit-dt=0.5"},
        {"--fit=" + csv, "--fit-column=response"},
        {"--fit=" + afni, "--tr=0"},
        {"--fit=" + afni, "--fit-dt=0.5", "--ratio=1e9", "--fit-hold=ratio"},
        {"--fit=/dev/null"},
    };
    for (const QStringList &arguments : declined) {
        const std::string what = arguments.join(' ').toStdString();
        const std::optional<PureRequest> request = readPure(arguments);
        ASSERT_TRUE(request.has_value()) << what;
        EXPECT_FALSE(pureOutput(*request).has_value()) << what << " is answered without the Qt program";
    }

    const std::optional<PureOutput> matched = pureOutput(*readPure({"--fit=" + csv}));
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(matched->status, kExitSuccess);
    EXPECT_TRUE(matched->messages.empty() && matched->closing.empty());
    EXPECT_TRUE(matched->out.starts_with("{") && matched->out.ends_with("}\n")) << matched->out;

    // Spaced by the repetition time, which it says before the JSON.
    const std::optional<PureOutput> spaced = pureOutput(*readPure({"--fit=" + afni, "--tr=0.5"}));
    ASSERT_TRUE(spaced.has_value());
    EXPECT_EQ(spaced->status, kExitSuccess);
    EXPECT_EQ(spaced->messages, std::vector<std::string>{afni.toStdString() +
                                                         ": one value a line, taken 0.5 s apart (the repetition "
                                                         "time); give --fit-dt=SECONDS for another spacing"});
    EXPECT_EQ(spaced->out, matched->out) << "the same curve, the same fit";

    const std::optional<PureOutput> unmatched = pureOutput(*readPure({"--fit=" + straight}));
    ASSERT_TRUE(unmatched.has_value());
    EXPECT_EQ(unmatched->status, kExitFitFailed);
    EXPECT_TRUE(unmatched->messages.empty());
    EXPECT_EQ(unmatched->closing.size(), 1u);
    EXPECT_TRUE(unmatched->out.ends_with("}\n")) << unmatched->out;
}
