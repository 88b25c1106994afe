/*
 * Checks how hrfplot's command line is read, from raw arguments to a request and on to the model
 * that the request asks for. The cases go through CommandLine::parse, which names an action and
 * stores the option values, or answers Refuse with an error text. Parsing only records a parameter
 * file's name or a pasted text; requestedParameters then builds the model from them, and those
 * tests compare its result with one put together by hand. Most tests are tables of argument lists
 * with the value or exact message expected, so a change of wording in a message shows up here too.
 */
#include "model/Parameter.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"
#include "io/ParameterFile.h"
#include "conventions/PackageText.h"
#include "conventions/Presets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Action = CommandLineRequest::Action;

// Puts a program name in front because the parser expects the full argument list, in which the
// first entry is not an option. A new CommandLine for each call keeps one case's options from
// reaching the next, which matters where giving an option twice is an error.
CommandLineRequest parse(const QStringList &arguments) {
    CommandLine commandLine;
    return commandLine.parse(QStringList{"hrfplot"} + arguments);
}

// Empty means the option was not given, which is different from an option given with the default
// value. Tests that dereference the result rely on the parse having succeeded.
std::optional<float> valueOf(const CommandLineRequest &request, Parameter parameter) {
    return request.parameters[parameterIndex(parameter)];
}

// Comparing the bits tells -0.0f from 0.0f, which == treats as equal: --kernel-length=-0 must give
// 0x80000000, not 0.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

// Covers the accepted spellings of a number: joined by = or as the next argument, with one dash or
// two, with U+2212 for the minus sign, and infinity in any case. A value such as -2 after --onset
// must be taken as its value and not as another option.
TEST(CommandLine, ParameterOptionsTakeNumbersInEveryForm) {
    const float inf = std::numeric_limits<float>::infinity();
    // The value 1e-45 rounds to the smallest subnormal float, about 1.4e-45, so it must be
    // accepted as denorm_min and not be turned into zero or refused.
    const struct {
        QStringList arguments;
        Parameter parameter;
        float value;
    } cases[] = {
        {{"--tr=1.5"}, Parameter::Tr, 1.5f},
        {{"--tr", "1.5"}, Parameter::Tr, 1.5f},
        {{"--onset", "-2"}, Parameter::Onset, -2.0f},
        {{"--onset=-2"}, Parameter::Onset, -2.0f},
        {{"--onset", "\u22122"}, Parameter::Onset, -2.0f},
        {{"-onset", "-2"}, Parameter::Onset, -2.0f},
        {{"--kernel-length=-0"}, Parameter::KernelLength, -0.0f},
        {{"--ratio=INF"}, Parameter::Ratio, inf},
        {{"--ratio=-infinity"}, Parameter::Ratio, -inf},
        {{"--response-delay=1e-45"}, Parameter::ResponseDelay, std::numeric_limits<float>::denorm_min()},
        // Read as in the window's fields: the minus sign in the exponent, white space around.
        {{"--onset=1e\u22123"}, Parameter::Onset, 1e-3f},
        {{"--tr= 2 "}, Parameter::Tr, 2.0f},
    };
    for (const auto &c : cases) {
        const CommandLineRequest request = parse(c.arguments);
        // The assertion stops the test at the first refused case, with the parser's own message in
        // the output; the lines below would otherwise read an optional that may be empty.
        ASSERT_EQ(request.action, Action::OpenWindow) << c.arguments.join(' ').toStdString() << ": "
                                                      << request.error.toStdString();
        ASSERT_TRUE(valueOf(request, c.parameter).has_value()) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(bits(*valueOf(request, c.parameter)), bits(c.value)) << c.arguments.join(' ').toStdString();
        // A parameter set to any value counts as set, even to -0.0f, so this must not be decided
        // by comparing values with zero.
        EXPECT_TRUE(request.setsParameters());
    }
    // NaN stands outside the table because its bit pattern is not unique: isnan accepts whichever
    // one the parser makes, where the bit comparison would demand a particular one.
    EXPECT_TRUE(std::isnan(*valueOf(parse({"--undershoot-dispersion=NaN"}), Parameter::UndershootDispersion)));

    // Every row of the table is an option that sets that parameter alone.
    for (const ParameterInfo &row : kParameters) {
        // The key is handed over as a bare pointer, so its text in the table has to end in a null
        // character. 0.25 is a power of two and exact in a float, which lets the check below use
        // plain equality.
        const CommandLineRequest request = parse({QStringLiteral("--%1=0.25").arg(row.key.data())});
        // Looking at the other parameters as well catches an option that writes to the wrong slot
        // or to more than one.
        for (const ParameterInfo &other : kParameters)
            EXPECT_EQ(valueOf(request, other.id), other.id == row.id ? std::optional(0.25f) : std::nullopt)
                << row.key << " / " << other.key;
    }

    // No arguments at all is a valid request: it opens the window and leaves the parameters unset.
    const CommandLineRequest plain = parse({});
    EXPECT_EQ(plain.action, Action::OpenWindow);
    EXPECT_FALSE(plain.setsParameters());
    // An argument without a dash is taken as the parameter file. The file need not exist here,
    // since parsing only keeps its name.
    const CommandLineRequest withFile = parse({"saved.hrf.json", "--ratio=8"});
    EXPECT_EQ(withFile.parameterFile, "saved.hrf.json");
    EXPECT_EQ(valueOf(withFile, Parameter::Ratio), 8.0f);
}

TEST(CommandLine, ExportFormatFromTheExtensionOrByName) {
    const struct {
        QStringList arguments;
        SampleFormat format;
    } cases[] = {
        {{"--export=hrf.CSV"}, SampleFormat::Csv},
        {{"--export", "hrf.tsv"}, SampleFormat::Tsv},
        {{"--export=hrf.1D"}, SampleFormat::Afni},
        {{"--export=basis.txt"}, SampleFormat::Fsl},
        {{"--export=basis.txt", "--format=TSV"}, SampleFormat::Tsv},
        {{"--format", "1d", "--export=/dev/stdout"}, SampleFormat::Afni},
        {{"--export=-", "--format=csv"}, SampleFormat::Csv},
    };
    for (const auto &c : cases) {
        const CommandLineRequest request = parse(c.arguments);
        ASSERT_EQ(request.action, Action::Export) << request.error.toStdString();
        EXPECT_EQ(request.exportFormat, c.format) << c.arguments.join(' ').toStdString();
    }
}

// "-" is the standard output, for one output only, in a format named outright.
TEST(CommandLine, StandardOutputTakesOneOutputInANamedFormat) {
    // The action is the same Export as for a file; only the path marks the standard output, so
    // code that writes must ask isStandardOutput before it opens anything.
    const CommandLineRequest samples = parse({"--export=-", "--format=tsv"});
    ASSERT_EQ(samples.action, Action::Export) << samples.error.toStdString();
    EXPECT_TRUE(CommandLineRequest::isStandardOutput(samples.exportPath));
    // As with samples, a named plot format beats the extension: p.png with --plot-format=pdf is
    // written as Pdf.
    const struct {
        QStringList arguments;
        CommandLineRequest::PlotFormat format;
    } plots[] = {
        {{"--export-plot=-", "--plot-format=SVG"}, CommandLineRequest::PlotFormat::Svg},
        {{"--export-plot=p.png"}, CommandLineRequest::PlotFormat::Png},
        {{"--export-plot=p.png", "--plot-format=pdf"}, CommandLineRequest::PlotFormat::Pdf},
    };
    for (const auto &c : plots) {
        const CommandLineRequest request = parse(c.arguments);
        ASSERT_EQ(request.action, Action::Export) << request.error.toStdString();
        EXPECT_EQ(request.plotFormat, c.format) << c.arguments.join(' ').toStdString();
        // One check covers both flags, as it fails when either is on. Titles and legend stay off
        // until asked for, whatever the plot's format.
        EXPECT_FALSE(request.plotTitles || request.plotLegend) << "the window's picture unless asked";
    }
    // The two flags are independent additions and can be given together, without a value.
    const CommandLineRequest extras = parse({"--export-plot=p.svg", "--plot-legend", "--plot-titles"});
    ASSERT_EQ(extras.action, Action::Export) << extras.error.toStdString();
    EXPECT_TRUE(extras.plotTitles && extras.plotLegend);
    // Three kinds of refusal: a format that cannot be told from '-', a plot option without
    // --export-plot, and two outputs that would mix on the standard output. --metrics counts as
    // such an output although it has no path, so it clashes with --export=- just as a second '-'
    // does.
    const struct {
        QStringList arguments;
        const char *error;
    } refused[] = {
        {{"--export=-"},
         "--export: cannot tell the format of '-' from its extension (.csv, .tsv, .1D or .txt); give --format with "
         "csv, tsv, 1d or fsl"},
        {{"--export-plot=-"},
         "--export-plot: cannot tell the format of '-' from its extension; use .png, .svg or .pdf, or give "
         "--plot-format"},
        {{"--plot-format=png"}, "--plot-format is for --export-plot; give --export-plot=PATH"},
        {{"--plot-titles"}, "--plot-titles is for --export-plot; give --export-plot=PATH"},
        {{"--plot-legend", "--tr=1"}, "--plot-legend is for --export-plot; give --export-plot=PATH"},
        {{"--export-plot=p.png", "--plot-format=gif"}, "--plot-format: unknown format 'gif'; use png, svg or pdf"},
        {{"--export=-", "--format=csv", "--metrics"},
         "only one of --export=-, --export-plot=-, --export-design=-, --efficiency and --metrics can write to the standard output"},
        {{"--export=-", "--format=csv", "--export-plot=-", "--plot-format=png"},
         "only one of --export=-, --export-plot=-, --export-design=-, --efficiency and --metrics can write to the standard output"},
    };
    for (const auto &c : refused) {
        const CommandLineRequest request = parse(c.arguments);
        EXPECT_EQ(request.action, Action::Refuse) << c.arguments.join(' ').toStdString();
        // The whole text is compared, which also fixes which problem is reported.
        EXPECT_EQ(request.error.toStdString(), c.error) << c.arguments.join(' ').toStdString();
    }
}

// Help and version are decided before values, formats and repeated options are judged, so --help
// with --tr=abc still shows help. An unknown option comes earlier still: --bogus refuses even with
// --help beside it.
TEST(CommandLine, HelpAndVersionWinOverEverythingButAnUnknownOption) {
    EXPECT_EQ(parse({"--help", "--tr=abc"}).action, Action::ShowHelp);
    EXPECT_EQ(parse({"-h"}).action, Action::ShowHelp);
    EXPECT_EQ(parse({"--version", "--export=x.dat"}).action, Action::ShowVersion);
    EXPECT_EQ(parse({"--help", "--tr=1", "--tr=2"}).action, Action::ShowHelp);
    EXPECT_EQ(parse({"--bogus", "--help"}).action, Action::Refuse);
    // HRFPLOT_VERSION has to be a string literal, since it is joined to the text before it when
    // compiled.
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("hrfplot " HRFPLOT_VERSION));
}

// Each refusal names the option or the files at fault and quotes the text as typed, spaces
// included, as in ' 2x'.
TEST(CommandLine, RefusesNamingTheOptionOrFile) {
    // The order of the checks shows in the messages: --tr=abc followed by --tr=2 is reported as a
    // repeat, not as a bad number, and -tr counts as the same option as --tr. Numbers outside the
    // float range are refused at both ends: 1e39 is above the largest float, about 3.4e38, and
    // -1e-50 would round to zero. A comma as decimal sign and hexadecimal are not numbers here.
    const struct {
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"--tr"}, "Missing value after '--tr'."},
        {{"--tr="}, "--tr: the value is empty"},
        {{"--tr", ""}, "--tr: the value is empty"},
        {{"--tr=abc"}, "--tr: 'abc' is not a number"},
        // An option given twice is a mistake, whatever its values.
        {{"--tr=abc", "--tr=2"}, "--tr is given more than once; give each option once"},
        {{"--tr=1", "-tr", "1"}, "--tr is given more than once; give each option once"},
        {{"--export=a.csv", "--export=b.csv"}, "--export is given more than once; give each option once"},
        {{"--metrics", "--metrics"}, "--metrics is given more than once; give each option once"},
        {{"--tr= 2x"}, "--tr: ' 2x' is not a number"},
        {{"--onset=1e\u22123x"}, "--onset: '1e\u22123x' is not a number"},
        {{"--onset=-1e-50"}, "--onset: '-1e-50' is beyond single precision's range"},
        {{"--onset=1,5"}, "--onset: '1,5' is not a number"},
        {{"--ratio=0x10"}, "--ratio: '0x10' is not a number"},
        {{"--kernel-length=1e39"}, "--kernel-length: '1e39' is beyond single precision's range"},
        {{"a.hrf.json", "b.hrf.json"}, "more than one parameter file: 'a.hrf.json' and 'b.hrf.json'"},
        {{"--export="}, "--export: the value is empty"},
        {{"--export=hrf.dat"},
         "--export: cannot tell the format of 'hrf.dat' from its extension (.csv, .tsv, .1D or .txt); give --format "
         "with csv, tsv, 1d or fsl"},
        {{"--export=hrf.csv", "--format=xml"}, "--format: unknown format 'xml'; use csv, tsv, 1d or fsl"},
        {{"--format=csv"}, "--format is for --export; give --export=PATH"},
        // An argument quoted in the message, the parser's own included, keeps it on one line.
        {{"--tr=1\n2"}, "--tr: '1\\n2' is not a number"},
        {{"--bo\r\ngus"}, "Unknown option 'bo\\r\\ngus'."},
        {{"a.hrf.json", "b\t.hrf.json"}, "more than one parameter file: 'a.hrf.json' and 'b\\t.hrf.json'"},
    };
    for (const auto &c : cases) {
        // A refused request still comes back as an ordinary value, so callers have to look at the
        // action before using the other fields.
        const CommandLineRequest request = parse(c.arguments);
        EXPECT_EQ(request.action, Action::Refuse) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.error.toStdString(), c.error) << c.arguments.join(' ').toStdString();
    }
}

// Follows a request through requestedParameters, where the file gives the base and the options are
// laid over it.
TEST(CommandLine, OptionsOverrideTheFileAndABadFileChangesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath("saved.hrf.json");
    // Negative zero and infinity are saved because they are easily lost in a text file; the bit
    // comparison below shows whether -0.0f came back. The ratio is there to be overridden.
    HRF saved;
    saved.set(Parameter::Tr, 0.8f);
    saved.set(Parameter::Onset, -0.0f);
    saved.set(Parameter::Ratio, std::numeric_limits<float>::infinity());
    // Writing answers with an error text, so the empty string means success.
    ASSERT_EQ(ParameterFile::write(path, saved), QString());

    // The ratio is in both the file and the options, the kernel length only in the options, and
    // the rest comes from the file. The result is therefore 0.8 for tr, -0.0 for onset, 3 for the
    // ratio and 20 for the kernel length.
    const Outcome<HRF> resolved = requestedParameters(parse({path, "--ratio=3", "--kernel-length=20"}));
    ASSERT_TRUE(resolved.ok()) << resolved.error().toStdString();
    HRF expected = saved;
    expected.set(Parameter::Ratio, 3.0f);
    expected.set(Parameter::KernelLength, 20.0f);
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(bits(resolved.value().get(row.id)), bits(expected.get(row.id))) << row.key;

    // Without a file the table's default values are the base, and only the onset given moves away
    // from them.
    const Outcome<HRF> defaults = requestedParameters(parse({"--onset=1"}));
    ASSERT_TRUE(defaults.ok());
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(defaults.value().get(row.id), row.id == Parameter::Onset ? 1.0f : row.defaultValue) << row.key;

    const QString missing = folder.filePath("missing.hrf.json");
    // A valid --tr=1 does not rescue the request: when the file cannot be read there is no model
    // at all, rather than one made of defaults and options.
    const Outcome<HRF> failed = requestedParameters(parse({missing, "--tr=1"}));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), missing + ": No such file or directory");
}

// --fit excludes the other outputs but not the model's own inputs: --tr and a parameter file may
// stand beside it.
TEST(CommandLine, FitTakesACurveFileAloneWithItsOwnOptions) {
    // The interval is a double, unlike the parameters, so 0.1 is compared at double precision. An
    // interval not given stays empty instead of taking some default, while a column not given is
    // an empty string.
    const struct {
        QStringList arguments;
        const char *path;
        std::optional<double> interval;
        const char *column;
    } accepted[] = {
        {{"--fit=canonical.csv"}, "canonical.csv", std::nullopt, ""},
        {{"--fit", "hrf.1D", "--fit-dt", "0.5"}, "hrf.1D", 0.5, ""},
        {{"--fit-dt=0.1", "--fit=hrf.1D", "--tr=0.8"}, "hrf.1D", 0.1, ""},
        {{"--fit=hrf.1D", "--fit-dt=2.5e-3"}, "hrf.1D", 2.5e-3, ""},
        {{"--fit=hrf.1D", "--fit-dt=1e\u22121"}, "hrf.1D", 0.1, ""},
        {{"saved.hrf.json", "--fit=two.tsv", "--fit-column=b"}, "two.tsv", std::nullopt, "b"},
    };
    for (const auto &c : accepted) {
        const std::string what = c.arguments.join(' ').toStdString();
        const CommandLineRequest request = parse(c.arguments);
        ASSERT_EQ(request.action, Action::Fit) << what << ": " << request.error.toStdString();
        EXPECT_EQ(request.fitPath, c.path) << what;
        EXPECT_EQ(request.fitInterval, c.interval) << what;
        EXPECT_EQ(request.fitColumn, c.column) << what;
    }

    // The interval has to be finite and above zero. 1e400 is too large even for a double, whose
    // limit is about 1.8e308, and gets the same message as text that is no number. The clash with
    // another output is reported alike whichever of the two options comes first.
    const struct {
        QStringList arguments;
        const char *error;
    } refused[] = {
        {{"--fit="}, "--fit: the value is empty"},
        {{"--fit=c.1D", "--fit-dt="}, "--fit-dt: the value is empty"},
        {{"--fit=c.1D", "--fit-dt=abc"}, "--fit-dt: 'abc' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=0"}, "--fit-dt: '0' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=-0.5"}, "--fit-dt: '-0.5' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=nan"}, "--fit-dt: 'nan' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=inf"}, "--fit-dt: 'inf' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=1e400"}, "--fit-dt: '1e400' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=0.5s"}, "--fit-dt: '0.5s' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt= 0.5 s"}, "--fit-dt: ' 0.5 s' is not a number of seconds above 0"},
        {{"--fit=c.1D", "--fit-dt=0x10"}, "--fit-dt: '0x10' is not a number of seconds above 0"},
        {{"--fit-dt=1"}, "--fit-dt is for --fit; give --fit=PATH"},
        {{"--fit-column=hrf", "--metrics"}, "--fit-column is for --fit; give --fit=PATH"},
        {{"--fit=c.csv", "--metrics"}, "--fit works alone: run --export, --export-plot or --metrics separately"},
        {{"--export=s.csv", "--fit=c.csv"}, "--fit works alone: run --export, --export-plot or --metrics separately"},
        {{"--fit=c.csv", "--export-plot=p.png"},
         "--fit works alone: run --export, --export-plot or --metrics separately"},
    };
    for (const auto &c : refused) {
        const CommandLineRequest request = parse(c.arguments);
        EXPECT_EQ(request.action, Action::Refuse) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.error.toStdString(), c.error) << c.arguments.join(' ').toStdString();
    }
}

// The options that bring in other packages' conventions: what each reads,
// and the refusals, one line each naming the option.
TEST(CommandLine, ConventionOptionsReadTheirValuesOrSayWhyNot) {
    // --preset and --from describe the model and leave the action to --as. The pasted text is kept
    // as typed, brackets included, since it is read only when the model is built.
    const CommandLineRequest one = parse({"--as=afni", "--preset=glover", "--from=[6 16 1 1 6 0 32]"});
    ASSERT_EQ(one.action, Action::PrintPackages) << one.error.toStdString();
    EXPECT_EQ(one.asPackages, std::vector<Package>{Package::Afni});
    EXPECT_EQ(one.preset, Preset::Glover1999);
    EXPECT_EQ(one.fromText, "[6 16 1 1 6 0 32]");
    // 'all' stands for the whole package table, so the count follows kPackages when a package is
    // added.
    EXPECT_EQ(parse({"--as=all"}).asPackages.size(), kPackages.size());

    const CommandLineRequest exported = parse({"--export=hrf.1D", "--normalise=peak"});
    ASSERT_EQ(exported.action, Action::Export) << exported.error.toStdString();
    EXPECT_EQ(exported.normalisation, SampleNormalisation::Peak);

    // The names are split at commas, and white space around them is dropped; the list keeps the
    // order in which they were given.
    const CommandLineRequest fit = parse({"--fit=hrf.csv", "--fit-hold=onset, undershoot-dispersion"});
    ASSERT_EQ(fit.action, Action::Fit) << fit.error.toStdString();
    EXPECT_EQ(fit.fitHeld, (std::vector<Parameter>{Parameter::Onset, Parameter::UndershootDispersion}));

    // In --fit-hold an empty name between two commas is an error and not skipped, a name may
    // appear once only, and tr is refused because it is not one of the shape parameters a fit can
    // hold.
    const struct {
        QStringList arguments;
        const char *error;
    } refused[] = {
        {{"--as=spss"}, "--as: unknown package 'spss'; use spm, nilearn, afni, fsl, neuroelf, fmrihrf or all"},
        {{"--as=spm", "--as=afni"}, "--as is given more than once; give each option once"},
        {{"--as=spm", "--metrics"},
         "--as works alone: run --export, --export-plot, --metrics or --fit separately"},
        {{"--as=spm", "--fit=hrf.csv"},
         "--as works alone: run --export, --export-plot, --metrics or --fit separately"},
        {{"--preset=canonical"},
         "--preset: unknown preset 'canonical'; use spm, glover, fsl, afni-spmg1, nilearn-spm or nilearn-glover"},
        {{"--from="}, "--from: the value is empty"},
        {{"--normalise=max", "--export=a.csv"}, "--normalise: unknown normalisation 'max'; use none, sum or peak"},
        {{"--normalise=sum"}, "--normalise is for --export; give --export=PATH"},
        {{"--fit-hold=onset"}, "--fit-hold is for --fit; give --fit=PATH"},
        {{"--fit=a.csv", "--fit-hold=tr"},
         "--fit-hold: 'tr' is not a shape parameter; use onset, response-delay, response-dispersion, "
         "undershoot-delay, undershoot-dispersion, ratio"},
        {{"--fit=a.csv", "--fit-hold=onset,,ratio"},
         "--fit-hold: '' is not a shape parameter; use onset, response-delay, response-dispersion, "
         "undershoot-delay, undershoot-dispersion, ratio"},
        {{"--fit=a.csv", "--fit-hold=ratio,ratio"}, "--fit-hold: 'ratio' is named twice"},
    };
    for (const auto &c : refused) {
        const CommandLineRequest request = parse(c.arguments);
        EXPECT_EQ(request.action, Action::Refuse) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.error.toStdString(), c.error) << c.arguments.join(' ').toStdString();
    }
}

// --preset, then --from, then each parameter's option, over the file's; a
// text that reads as no package's is refused with what was expected.
TEST(CommandLine, PresetThenPastedTextThenOptionsMakeTheParameters) {
    // --tr comes first on this command line and still wins over the preset and the pasted text:
    // the layers have a fixed order, whatever the order of the arguments.
    const Outcome<HRF> layered =
        requestedParameters(parse({"--tr=1.5", "--preset=glover", "--from=[5 15 1 1 6 0 32]", "--ratio=4"}));
    ASSERT_TRUE(layered.ok()) << layered.error().toStdString();
    // Builds the expected model by the same steps, with the preset as the base that the text is
    // read over. This tests the layering, not the conversion itself.
    const PackageReading read = readPackageText("[5 15 1 1 6 0 32]", presetModel(Preset::Glover1999, HRF()));
    ASSERT_TRUE(read.model) << read.error;
    HRF expected = *read.model;
    expected.set(Parameter::Tr, 1.5f);
    expected.set(Parameter::Ratio, 4.0f);
    // Ties the expected model to a plain number, the first of the pasted vector. Without it, a
    // text that changed nothing would make both sides agree and pass.
    EXPECT_EQ(expected.get(Parameter::ResponseDelay), 5.0f);
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(bits(layered.value().get(row.id)), bits(expected.get(row.id))) << row.key;

    // nilearn's onset is a step of the TR: the TR given on the command line,
    // wherever it stands, not the file's or the default one.
    const char *nilearnText = "--from=delay=6, undershoot=16, dispersion=1, u_dispersion=1, ratio=0.167";
    // The onset is the TR divided by 50: 0.8 gives 0.016, and the default of 2 gives 0.04. It can
    // be worked out only once the TR is final, so --tr must count even where it stands after the
    // preset or the text.
    const struct {
        QStringList arguments;
        float onset;
    } nilearnCases[] = {
        {{"--preset=nilearn-spm", "--tr=0.8"}, 0.8f / 50},
        {{"--tr=0.8", "--preset=nilearn-glover"}, 0.8f / 50},
        {{nilearnText, "--tr=0.8"}, 0.8f / 50},
        {{nilearnText}, 2.0f / 50},
    };
    for (const auto &c : nilearnCases) {
        const Outcome<HRF> model = requestedParameters(parse(c.arguments));
        ASSERT_TRUE(model.ok()) << model.error().toStdString();
        // The onset comes from a division, so a few units in the last place are allowed, where the
        // TR below must match exactly.
        EXPECT_FLOAT_EQ(model.value().onset(), c.onset) << c.arguments.join(' ').toStdString();
        // contains looks for the whole argument, so a case written as --tr 0.8 in two parts would
        // be taken for one with the default TR.
        EXPECT_EQ(model.value().tr(), c.arguments.contains("--tr=0.8") ? 0.8f : 2.0f);
    }

    // Only the start of the message and its being one line are fixed here, which leaves the
    // wording of the reason free to change.
    const Outcome<HRF> bad = requestedParameters(parse({"--from=hello"}));
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().startsWith("--from: ")) << bad.error().toStdString();
    EXPECT_FALSE(bad.error().contains('\n'));
}
