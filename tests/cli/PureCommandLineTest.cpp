// The reader of the commands that hrfplot answers without Qt against the cli
// layer's CommandLine: where it answers, it must read what CommandLine reads;
// where CommandLine refuses or has files to read, it must decline.

#include "cli/CommandLine.h"
#include "front/PureCommandLine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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
        {"--fit=curve.csv"},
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
