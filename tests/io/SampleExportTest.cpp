/*
 * Checks exported HRF samples from end to end: a model and a format make a SampleExport, which may
 * gain columns or a normalisation, is written to memory or to a file, and is then compared with
 * its source. Most comparisons go through the sample reader, so a failure may lie in the writer or
 * in the reader. Layout, scaled values and the reference files are checked without it, from the
 * raw text, through a small parser for doubles, and by size and hash. Columns and normalisation
 * have to be set before the text is taken, since the text shows the export as it stands at that
 * moment.
 */
#include "model/NumberText.h"
#include "support/SampleChecks.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The value flags in the round-trip test compare with this by ==, which works for infinities; kNaN
// equals nothing, itself included, and needs std::isnan.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The loops over formats run on this list, so a format left out here would go untested by them
// without a failure.
constexpr SampleFormat kAllFormats[] = {SampleFormat::Csv, SampleFormat::Tsv, SampleFormat::Afni, SampleFormat::Fsl};

// Writes into memory and returns the bytes as they are. The check inside does not stop the caller,
// because a fatal gtest assertion needs a function that returns void; after a failed write the
// caller gets whatever text had arrived.
std::string exported(const SampleExport &exporter) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(exporter.writeTo(buffer));
    return buffer.data().toStdString();
}

// Exports in the format, reads the text back and checks every column
// against the samples the export was made of.
void expectRoundTrip(const SampleExport &exporter, const std::string &what) {
    // The reader is told the format, so nothing here depends on a file name. The assertion below
    // leaves only this helper when the text cannot be read: a calling loop goes on with its next
    // model, and the label in the message tells which one failed.
    const Outcome<SampleTable> read = parseSamples(exported(exporter), exporter.format());
    ASSERT_TRUE(read.ok()) << what << ": " << read.error().toStdString();
    EXPECT_TRUE(tableMatches(read.value(), exporter)) << what;
}

// Splits at newlines without copying. The views point into the caller's text, so that string must
// be a named one that outlives them and stays unchanged. A final newline adds no empty line:
// "a\nb\n" gives two lines, "a\n\nb" gives three with an empty one in the middle, and empty text
// gives none.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without a newline the rest of the text is dropped. The case needs its own branch because
        // npos + 1 wraps round to 0, which would remove nothing and keep the loop running for
        // ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

// Every text goes to both lookups, so a row also shows that a bare name is no path and a path is
// no name. Names and extensions differ for two formats: "fsl" is the name but "txt" the extension,
// and "1d" matches the extension "1D" only because case is ignored.
TEST(SampleFormat, ByNameAndByExtensionInAnyCase) {
    const struct {
        const char *text;
        std::optional<SampleFormat> byName;
        std::optional<SampleFormat> byPath;
    } cases[] = {
        {"csv", SampleFormat::Csv, std::nullopt},
        {"out.csv", std::nullopt, SampleFormat::Csv},
        {"TSV", SampleFormat::Tsv, std::nullopt},
        {"dir.x/out.TSV", std::nullopt, SampleFormat::Tsv},
        {"1d", SampleFormat::Afni, std::nullopt},
        {"hrf.1D", std::nullopt, SampleFormat::Afni},
        {"FSL", SampleFormat::Fsl, std::nullopt},
        {"basis.txt", std::nullopt, SampleFormat::Fsl},
        {"fsl.json", std::nullopt, std::nullopt},
        {"params.hrf.json", std::nullopt, std::nullopt},
        {"csv.bak", std::nullopt, std::nullopt},
        // The file name's extension, as QFileInfo::suffix gives it.
        {".csv", std::nullopt, SampleFormat::Csv},
        {"dir.csv/", std::nullopt, std::nullopt},
        {"dir.csv/out", std::nullopt, std::nullopt},
        {"out.", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sampleFormatForName(c.text), c.byName) << c.text;
        EXPECT_EQ(sampleFormatForPath(c.text), c.byPath) << c.text;
    }
    // The name printed for a format has to lead back to that format. Only a pointer is passed on,
    // so the characters must end in a NUL for fromLatin1 to find their end.
    for (const SampleFormat format : kAllFormats)
        EXPECT_EQ(sampleFormatForName(QString::fromLatin1(sampleFormatName(format).data())), format);
}

TEST(SampleExport, LayoutOfEachFormat) {
    const HRF model;
    const SampleExport csv(model, SampleFormat::Csv);
    const std::string csvText = exported(csv);
    std::vector<std::string_view> lines = linesOf(csvText);
    // One header line and 16 samples: the default kernel of 32 s at one sample every 2 s. A fatal
    // check, because fixed lines are indexed below.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "time,response,undershoot,hrf");
    const ResponseSample &third = csv.samples()[2];
    EXPECT_EQ(lines[3], formatNumber(third.time) + "," + formatNumber(third.response) + "," +
                            formatNumber(third.undershoot) + "," + formatNumber(third.hrf));
    EXPECT_TRUE(csvText.ends_with('\n'));

    // The tab-separated text must equal the comma-separated one with its separators exchanged.
    // Replacing every comma is correct because neither the column names nor the numbers contain
    // one.
    std::string tabbed = csvText;
    std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
    EXPECT_EQ(exported(SampleExport(model, SampleFormat::Tsv)), tabbed);

    // Negative zero and NaN are awkward to print, so these two values show that the parameter
    // comments use the same number format as the samples.
    HRF odd = modelWith({{Parameter::Onset, -0.0f}, {Parameter::Ratio, kNaN}});
    const std::string afni = exported(SampleExport(odd, SampleFormat::Afni));
    lines = linesOf(afni);
    // Counts the leading '#' lines only. What remains must be the 16 data rows, so a comment
    // further down would be counted as a row and fail the check.
    std::size_t comments = 0;
    while (comments < lines.size() && lines[comments].starts_with('#')) ++comments;
    EXPECT_EQ(lines.size() - comments, 16u);
    for (const ParameterInfo &row : kParameters) {
        const std::string line = "# " + std::string(row.key) + " = " + formatNumber(odd.get(row.id));
        // The search ends where the comments end, and finding nothing returns that same end. The
        // whole line has to match, from "# " to the last digit.
        EXPECT_NE(std::find(lines.begin(), lines.begin() + comments, line), lines.begin() + comments) << line;
    }

    // FSL: every 0.05 s over the kernel, whatever the model's own TR; only values.
    const SampleExport fsl(model, SampleFormat::Fsl);
    EXPECT_EQ(fsl.samplingModel().tr(), 0.05f);
    EXPECT_EQ(fsl.samplingModel().kernelLength(), model.kernelLength());
    const std::string fslText = exported(fsl);
    lines = linesOf(fslText);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(fsl.samplingModel().sampleCount()));
    EXPECT_EQ(lines[120], formatNumber(fsl.samples()[120].hrf));
    // An exact comparison on purpose: the time is the index times the step, here 6 s, in single
    // precision. A time reached by adding the step 120 times could round differently.
    EXPECT_EQ(fsl.samples()[120].time, 120.0f * 0.05f);
}

// Every value comes back bit for bit (NaN as NaN), in every format, for models
// whose samples hold negative zeros, denormals, infinities and NaNs.
TEST(SampleExport, EveryFormatReadsBackBitForBit) {
    // The last two models mark the extremes of sampling. A kernel of 1e-41 s holds about 7136
    // steps of the smallest denormal, while an infinite step leaves nothing to sample, so that an
    // export without rows has to be read back too.
    const std::vector<HRF> models = {
        HRF(),
        modelWith({{Parameter::Onset, -3.5f}, {Parameter::Tr, 0.7f}}),
        // Densities decay through the denormals to zero; a negative ratio gives -0.
        modelWith({{Parameter::KernelLength, 400.0f}, {Parameter::Tr, 0.25f}, {Parameter::Ratio, -6.0f}}),
        modelWith({{Parameter::Ratio, 0.0f}, {Parameter::KernelLength, 300.0f}}),
        modelWith({{Parameter::ResponseDispersion, kNaN}}),
        modelWith({{Parameter::Onset, -kInf}}),
        modelWith({{Parameter::Tr, 1e-3f}, {Parameter::ResponseDelay, 1e30f}, {Parameter::Onset, -1e38f}}),
        modelWith({{Parameter::Tr, std::numeric_limits<float>::denorm_min()}, {Parameter::KernelLength, 1e-41f}}),
        modelWith({{Parameter::Tr, kInf}}), // no samples at all
    };
    // These flags collect which kinds of value really occurred. Should a change to the models or
    // to the formula make one kind disappear, the test fails instead of quietly checking less.
    bool sawNegativeZero = false, sawDenormal = false, sawNaN = false, sawInfinity = false, sawNegativeInfinity = false;
    for (std::size_t m = 0; m < models.size(); ++m) {
        for (const SampleFormat format : kAllFormats) {
            const SampleExport exporter(models[m], format);
            expectRoundTrip(exporter, "model " + std::to_string(m) + " as " + std::string(sampleFormatName(format)));
            for (const ResponseSample &sample : exporter.samples())
                for (const float value : {sample.time, sample.response, sample.undershoot, sample.hrf}) {
                    // Negative zero compares equal to zero, so the sign bit has to be asked for as
                    // well.
                    sawNegativeZero |= value == 0.0f && std::signbit(value);
                    sawDenormal |= std::fpclassify(value) == FP_SUBNORMAL;
                    sawNaN |= std::isnan(value);
                    sawInfinity |= value == kInf;
                    sawNegativeInfinity |= value == -kInf;
                }
        }
    }
    // The table exercises what it claims to.
    EXPECT_TRUE(sawNegativeZero);
    EXPECT_TRUE(sawDenormal);
    EXPECT_TRUE(sawNaN);
    EXPECT_TRUE(sawInfinity);
    EXPECT_TRUE(sawNegativeInfinity);
}

// An export beyond the limit is cut, not refused. The requested count keeps the full number while
// the samples stop at HRF::kMaxSamples, so a caller can tell how much is lacking.
TEST(SampleExport, CutAtTheSampleBoundAndSaysSo) {
    // FSL's 0.05 s sampling over 60000 s asks for 1.2 million samples.
    const HRF model = modelWith({{Parameter::KernelLength, 60000.0f}});
    const SampleExport exporter(model, SampleFormat::Fsl);
    EXPECT_TRUE(exporter.isTruncated());
    EXPECT_EQ(exporter.requestedCount(), exporter.samplingModel().sampleCount());
    EXPECT_GT(exporter.requestedCount(), HRF::kMaxSamples);
    EXPECT_EQ(exporter.samples().size(), static_cast<std::size_t>(HRF::kMaxSamples));
    // Formatted in blocks, possibly on several threads: every row in its place.
    expectRoundTrip(exporter, "cut");
    // The model's own sampling, every 2 s, is far from the bound.
    EXPECT_FALSE(SampleExport(model, SampleFormat::Csv).isTruncated());
}

// Long lists are sampled in parts on several threads: the same list as the
// model gives in one go, bit for bit, whether the parts come out even or not.
TEST(SampleExport, ListsSampledInPartsAreTheModelsBitForBit) {
    // At 0.05 s a step these kernels ask for about 1200000, 300001 and 131072 samples: one beyond
    // the bound, one odd number that cannot split evenly, and one power of two.
    for (const float kernel : {60000.0f, 15000.05f, 6553.6f}) {
        const SampleExport exporter(modelWith({{Parameter::KernelLength, kernel}}), SampleFormat::Fsl);
        // The reference comes from the export's own sampling model, not from the one passed in,
        // whose step differs. It must stop at the same bound, or the size check fails for the
        // longest kernel.
        const std::vector<ResponseSample> whole = exporter.samplingModel().calculateHRF();
        ASSERT_EQ(exporter.samples().size(), whole.size()) << kernel;
        // Differences are counted and reported once per kernel, since a check for each sample
        // could print a million failures.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const ResponseSample &a = exporter.samples()[i], &b = whole[i];
            // Comparing bits is stricter than == in one way and looser in another: 0 and -0 count
            // as different, while two NaNs with the same bits count as equal.
            differing += !(std::bit_cast<std::uint32_t>(a.time) == std::bit_cast<std::uint32_t>(b.time) &&
                           std::bit_cast<std::uint32_t>(a.response) == std::bit_cast<std::uint32_t>(b.response) &&
                           std::bit_cast<std::uint32_t>(a.undershoot) == std::bit_cast<std::uint32_t>(b.undershoot) &&
                           std::bit_cast<std::uint32_t>(a.hrf) == std::bit_cast<std::uint32_t>(b.hrf));
        }
        EXPECT_EQ(differing, 0u) << "kernel " << kernel << ", " << whole.size() << " samples";
    }
}

TEST(SampleExport, ExtraColumnsFollowTheModelsOwnInEveryFormat) {
    for (const SampleFormat format : kAllFormats) {
        SampleExport exporter(HRF(), format);
        const std::size_t rows = exporter.samples().size();
        std::vector<float> first(rows), second(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // Row 3 gets 1.5 here and -1 in the second column. Halves are short in decimal,
            // whereas most thirds need all the digits a float can hold, and row 0 of the second
            // column is a negative zero.
            first[i] = static_cast<float>(i) * 0.5f;
            second[i] = -static_cast<float>(i) / 3.0f;
        }
        ASSERT_TRUE(exporter.addColumn({"time_derivative", first}));
        ASSERT_TRUE(exporter.addColumn({"dispersion_derivative", second}));

        const std::string text = exported(exporter);
        const Outcome<SampleTable> read = parseSamples(text, format);
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        const SampleTable &table = read.value();
        EXPECT_TRUE(tableMatches(table, exporter));
        // These two formats have a header, so the names are read back in order. The others are
        // read by position: column 0 is the HRF and the added ones follow as 1 and 2, in the order
        // they were added.
        if (format == SampleFormat::Csv || format == SampleFormat::Tsv) {
            EXPECT_EQ(table.names, (std::vector<std::string>{"time", "response", "undershoot", "hrf", "time_derivative",
                                                             "dispersion_derivative"}));
        } else {
            ASSERT_EQ(table.columns.size(), 3u);
            EXPECT_EQ(table.columns[1], first);
            EXPECT_EQ(table.columns[2], second);
        }
        if (format == SampleFormat::Afni) {
            // The newlines at both ends make this match a whole line, so a longer list of columns
            // would not pass.
            EXPECT_NE(text.find("\n# columns: hrf time_derivative dispersion_derivative\n"), std::string::npos);
        }
        if (format == SampleFormat::Csv) {
            EXPECT_EQ(*table.column("time_derivative"), first);
            EXPECT_EQ(*table.column("dispersion_derivative"), second);
        }
    }
}

// A column fits when it has one value for each row and a name that is not empty, holds no comma,
// tab, space or newline, and does not start with '#'. The tab is refused although this export
// writes commas, so the rule is not tied to the format in use.
TEST(SampleExport, RefusesAColumnThatDoesNotFit) {
    SampleExport exporter(HRF(), SampleFormat::Csv);
    const std::string before = exported(exporter);
    const std::size_t rows = exporter.samples().size();
    const struct {
        const char *name;
        std::size_t size;
    } cases[] = {
        {"short", rows - 1}, {"long", rows + 1}, {"", rows},      {"a,b", rows},
        {"a\tb", rows},      {"a b", rows},      {"a\nb", rows}, {"#a", rows},
    };
    for (const auto &c : cases) EXPECT_FALSE(exporter.addColumn({c.name, std::vector<float>(c.size)})) << c.name;
    // A refusal leaves no trace: the text is the same as before the attempts.
    EXPECT_EQ(exported(exporter), before);
}

TEST(SampleExport, WritesAFileOrSaysWhyNot) {
    QTemporaryDir folder;
    const HRF model = modelWith({{Parameter::Tr, 0.5f}});
    const SampleExport exporter(model, SampleFormat::Afni);
    const QString path = folder.filePath("hrf.1D");
    // An empty string means success; otherwise the string is the message. Reading the file back
    // below relies on the extension "1D" to choose the format.
    ASSERT_EQ(exporter.writeFile(path), QString());
    const Outcome<SampleTable> read = readSamples(path);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_TRUE(tableMatches(read.value(), exporter));
    EXPECT_EQ(read.value().rowCount(), model.calculateHRF().size());

    // The folder "missing" does not exist and is not created by writing; the reason reaches the
    // caller in the message.
    const QString message = exporter.writeFile(folder.filePath("missing/hrf.1D"));
    EXPECT_TRUE(message.contains("No such file or directory")) << message.toStdString();
}

namespace {

// The numbers of each data line (header and '#' lines skipped), as doubles.
std::vector<std::vector<double>> dataRows(const std::string &text, SampleFormat format) {
    // Parsed here and not with the sample reader, because a SampleTable holds floats and would
    // round away the digits that the scaled values are tested for.
    std::vector<std::vector<double>> rows;
    bool header = format == SampleFormat::Csv || format == SampleFormat::Tsv;
    for (std::string_view line : linesOf(text)) {
        if (header || line.starts_with('#')) {
            // Cleared after the first line, so exactly one line is skipped as the header in the
            // formats that have one.
            header = false;
            continue;
        }
        std::vector<double> row;
        while (!line.empty()) {
            // Any of the three separators ends a number, so one loop serves all formats. Two in a
            // row would give an empty item, on which std::stod throws.
            const std::size_t end = line.find_first_of(",\t ");
            const std::string item(line.substr(0, end));
            row.push_back(std::stod(item));
            line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Scaled exports divide every value column (not the time) by the sum or the
// largest magnitude of the HRF samples, in double precision, and write each
// quotient so that it reads back as that very double.
TEST(SampleExport, NormalisedValuesReadBackAsTheirDoubles) {
    const HRF model = modelWith({{Parameter::Tr, 0.8f}, {Parameter::ResponseDispersion, 0.8f}});
    for (const SampleFormat format : kAllFormats) {
        for (const SampleNormalisation normalisation : {SampleNormalisation::Sum, SampleNormalisation::Peak}) {
            SampleExport exporter(model, format);
            // 0.25 is exact in binary, so the expected quotient further down can be written with
            // the literal.
            std::vector<float> extra(exporter.samples().size(), 0.25f);
            ASSERT_TRUE(exporter.addColumn({"time_derivative", extra}));
            // The call returns an error text or nothing, so false means the normalisation was
            // accepted.
            ASSERT_FALSE(exporter.setNormalisation(normalisation));
            // Added up in double precision and in row order, because the quotients are compared
            // exactly: another order or single precision could round to a slightly different
            // divisor. The sum keeps signs, while the peak takes magnitudes.
            double divisor = 0;
            for (const ResponseSample &s : exporter.samples())
                divisor = normalisation == SampleNormalisation::Sum ? divisor + s.hrf
                                                                    : std::max(divisor, std::abs(double(s.hrf)));
            const std::vector<std::vector<double>> rows = dataRows(exported(exporter), format);
            ASSERT_EQ(rows.size(), exporter.samples().size());
            double total = 0;
            // The time is written as the float it is, so read back as one.
            const bool hasTime = format == SampleFormat::Csv || format == SampleFormat::Tsv;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const ResponseSample &s = exporter.samples()[i];
                std::vector<double> expected;
                // Text such as 0.8 read as a double is not the float 0.8f widened to a double. If
                // the time matches as a float, the value read is therefore expected as it is; if
                // not, the sample's time is put in and the comparison fails.
                if (hasTime) expected = {static_cast<float>(rows[i][0]) == s.time ? rows[i][0] : s.time,
                                         s.response / divisor, s.undershoot / divisor};
                expected.push_back(s.hrf / divisor);
                expected.push_back(0.25 / divisor);
                EXPECT_EQ(rows[i], expected) << sampleFormatName(format) << " row " << i;
                total += s.hrf / divisor;
            }
            if (normalisation == SampleNormalisation::Sum) {
                // Each quotient is rounded, so the total only comes close to 1.
                EXPECT_NEAR(total, 1.0, 1e-12);
            }
        }
    }
    EXPECT_EQ(sampleNormalisationForName("peak"), SampleNormalisation::Peak);
    EXPECT_FALSE(sampleNormalisationForName("max"));
}

// Nothing to divide by: refused, and the export stays as it was.
// The exports refuse a file with a value that is not finite (an analysis
// would read it without a word): the first value as written, row by row and
// column by column, in words.
TEST(SampleExport, NamesTheFirstValueThatIsNotFinite) {
    const HRF defaults;
    // One value for each default sample, or the column would be refused. Index 2 is the sample at
    // 4 s, which the expected message names.
    std::vector<float> late(static_cast<std::size_t>(defaults.sampleCount()), 1.0f);
    late[2] = -kInf;
    // An empty extra list means that no column is added, and nullopt that all values are finite.
    // With a NaN ratio both the undershoot and the HRF are NaN at 2 s: the undershoot is named
    // where it is written, as it comes first in the row, and the HRF where it is the only column.
    // A NaN time cannot say where it is, so that message counts samples from 1.
    const struct {
        const char *name;
        HRF model;
        SampleFormat format;
        std::vector<float> extra;
        std::optional<std::string> expected;
    } cases[] = {
        {"the default model", defaults, SampleFormat::Csv, {}, std::nullopt},
        // The undershoot divided by NaN; at 0 s every column is 0.
        {"no ratio", modelWith({{Parameter::Ratio, kNaN}}), SampleFormat::Tsv, {}, "the undershoot sample at 2 s is nan"},
        {"no ratio, AFNI: its one column", modelWith({{Parameter::Ratio, kNaN}}), SampleFormat::Afni, {},
         "the hrf sample at 2 s is nan"},
        // The times themselves are shifted by the onset.
        {"no onset", modelWith({{Parameter::Onset, kNaN}}), SampleFormat::Csv, {}, "the time of sample 1 is nan"},
        {"an added column", defaults, SampleFormat::Csv, late, "the extra sample at 4 s is -inf"},
    };
    for (const auto &c : cases) {
        SampleExport exporter(c.model, c.format);
        if (!c.extra.empty()) {
            ASSERT_TRUE(exporter.addColumn({"extra", c.extra}));
        }
        EXPECT_EQ(exporter.firstNonFiniteValue(), c.expected) << c.name;
    }
}

// An onset of 100 s lies far beyond the 32 s kernel, so the HRF samples add up to 0. The refusal
// must leave the normalisation at None and the text unchanged.
TEST(SampleExport, NormalisationOfZeroSamplesIsRefused) {
    SampleExport exporter(modelWith({{Parameter::Onset, 100}}), SampleFormat::Csv);
    const std::string before = exported(exporter);
    const std::optional<std::string> error = exporter.setNormalisation(SampleNormalisation::Sum);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "cannot scale to the sum: the HRF samples' sum is 0");
    EXPECT_EQ(exporter.normalisation(), SampleNormalisation::None);
    EXPECT_EQ(exported(exporter), before);
}

// However the writing is arranged (blocks of rows, threads, when the disk is
// given the text), the files are the same bytes: the length and SHA-256 of
// each as written by the build of 2026-12-18 that formatted blocks on the
// threads and handed the disk everything at the end. The lists span many
// blocks and a batch that comes out uneven; the added column cycles through
// every kind of value the number writer treats apart, and scaled columns
// write doubles.
TEST(SampleExport, FilesAreTheSameBytesAsTheReferenceBuild) {
    // Row i gets entry i modulo 13, so even the 16 rows of the default model meet every entry
    // once, and the first three twice.
    constexpr float kSpecials[] = {kNaN,  kInf,   -kInf, -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                   0.1f, 123456792.0f, 1e10f, -2.5e-7f, 65536.0f};
    // Size and hash belong together and cover the whole file, so a change to the sampling
    // arithmetic, the number format, the column order or the comments shows up here. The first
    // case sets a step that fills the 32 s kernel with exactly HRF::kMaxSamples rows; the second
    // has about 32000 rows.
    const struct {
        const char *name;
        HRF model;
        SampleFormat format;
        bool specials;
        SampleNormalisation normalisation;
        qint64 size;
        const char *sha256;
    } cases[] = {
        {"2^20 rows", modelWith({{Parameter::Tr, 32.0f / static_cast<float>(HRF::kMaxSamples)}}), SampleFormat::Csv,
         false, SampleNormalisation::None, 50469824,
         "aa79e62d949e130a7f00e4c6208c529f06443a68dd67cf9cb234dacb05bb4b5e"},
        {"uneven, shifted, an added column, scaled to the sum",
         modelWith({{Parameter::Tr, 1e-3f},
                    {Parameter::Onset, 1.5f},
                    {Parameter::ResponseDispersion, 2.0f},
                    {Parameter::UndershootDispersion, 0.5f}}),
         SampleFormat::Tsv, true, SampleNormalisation::Sum, 2782021,
         "a8d3fe54c218e68ce3bc2bcef9e1e095251b80de1f8ad893cafd5b55b9a0acb9"},
        {"AFNI, an added column, scaled to the peak", modelWith({{Parameter::Tr, 0.01f}, {Parameter::Onset, -2.0f}}),
         SampleFormat::Afni, true, SampleNormalisation::Peak, 113022,
         "7bfb6380585274a3197802f83fa4842cca814f491c2ce33797ac8e2675550208"},
        {"FSL, beyond the bound", modelWith({{Parameter::KernelLength, 60000.0f}}), SampleFormat::Fsl, false,
         SampleNormalisation::None, 2132278,
         "117bce66f93d34f3d81cc85ee6a0815b54731572bcfce1a1cbe23c7050a1db76"},
        {"the defaults, added specials", HRF(), SampleFormat::Csv, true, SampleNormalisation::None, 749,
         "b90c2c29b877d64d68ea60271d15056337ea558466a20ccc72fea29fee703e34"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &c : cases) {
        SampleExport exporter(c.model, c.format);
        if (c.specials) {
            std::vector<float> values(exporter.samples().size());
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = kSpecials[i % std::size(kSpecials)];
            ASSERT_TRUE(exporter.addColumn({"extra", values})) << c.name;
        }
        if (c.normalisation != SampleNormalisation::None) {
            ASSERT_FALSE(exporter.setNormalisation(c.normalisation)) << c.name;
        }
        // All cases share one path, so each write also has to replace the longer or shorter file
        // before it. Bytes left over from the first, largest file would spoil the size of the
        // second.
        const QString path = folder.filePath(QStringLiteral("export"));
        ASSERT_EQ(exporter.writeFile(path), QString()) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(file.size(), c.size) << c.name;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Reads the open file to its end in pieces and returns false if that fails, so a partial
        // read is not mistaken for a different hash.
        ASSERT_TRUE(hash.addData(&file)) << c.name;
        EXPECT_EQ(hash.result().toHex().toStdString(), c.sha256) << c.name;
    }
}
