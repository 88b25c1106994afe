#include "design/DesignCurves.h"
#include "design/DesignGenerator.h"
#include "design/DesignMatrix.h"
#include "model/NumberText.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

ParameterValues defaults() {
    ParameterValues v{};
    for (const ParameterInfo &row : kParameters) v[parameterIndex(row.id)] = row.defaultValue;
    return v;
}

double dot(const std::vector<double> &a, const std::vector<double> &b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

const std::vector<DesignCondition> kTwoConditions{
    {"faces", {{4, 2, 1}, {30, 0, 1}, {51.5, 1, 1}}},
    {"houses", {{12, 0.5, 1}, {40, 6, 2}}},
};

// Sample times are (n + f)·TR; columns are named as nilearn names them and
// come condition by condition.
TEST(DesignMatrix, TimesAndColumnNames) {
    ParameterValues values = defaults();
    values[parameterIndex(Parameter::Tr)] = 0.8;
    DesignOptions options;
    options.volumes = 5;
    options.sliceTimeReference = 0.5;
    options.derivatives = true;
    const DesignBuild build = buildDesignMatrix(values, kTwoConditions, options);
    ASSERT_TRUE(build.ok()) << build.error;
    const double expected[] = {0.4, 1.2, 2.0, 2.8, 3.6};
    ASSERT_EQ(build.matrix.times.size(), 5u);
    for (std::size_t n = 0; n < 5; ++n) EXPECT_DOUBLE_EQ(build.matrix.times[n], expected[n]);
    std::vector<std::string> names;
    for (const DesignColumn &column : build.matrix.columns) names.push_back(column.name);
    EXPECT_EQ(names, (std::vector<std::string>{"faces", "faces_derivative", "faces_dispersion", "houses",
                                               "houses_derivative", "houses_dispersion"}));
}

// Orthogonalised derivatives are orthogonal over the volumes to the columns of
// their condition before them, the main column is untouched, and each
// derivative is its raw self minus a combination of the earlier columns.
TEST(DesignMatrix, DerivativesAreOrthogonalisedPerConditionInOrder) {
    DesignOptions options;
    options.volumes = 60;
    options.derivatives = true;
    const DesignBuild orthogonal = buildDesignMatrix(defaults(), kTwoConditions, options);
    options.orthogonalise = false;
    const DesignBuild raw = buildDesignMatrix(defaults(), kTwoConditions, options);
    ASSERT_TRUE(orthogonal.ok() && raw.ok());
    const auto &o = orthogonal.matrix.columns;
    const auto &r = raw.matrix.columns;
    for (std::size_t c = 0; c < 6; c += 3) {
        EXPECT_EQ(o[c].values, r[c].values);
        const double scale = dot(r[c].values, r[c].values);
        EXPECT_NEAR(dot(o[c].values, o[c + 1].values), 0.0, 1e-12 * scale);
        EXPECT_NEAR(dot(o[c].values, o[c + 2].values), 0.0, 1e-12 * scale);
        EXPECT_NEAR(dot(o[c + 1].values, o[c + 2].values), 0.0, 1e-12 * scale);
        // The time derivative's residual is what least squares leaves.
        const double beta = dot(r[c + 1].values, r[c].values) / scale;
        for (std::size_t n = 0; n < r[c].values.size(); ++n)
            EXPECT_NEAR(o[c + 1].values[n], r[c + 1].values[n] - beta * r[c].values[n], 1e-13);
        EXPECT_NE(o[c + 2].values, r[c + 2].values);
    }
    // Conditions do not touch each other: the raw columns of one are the same
    // whether or not the other is there.
    const DesignBuild alone = buildDesignMatrix(defaults(), std::vector<DesignCondition>{kTwoConditions[1]}, options);
    ASSERT_TRUE(alone.ok());
    EXPECT_EQ(alone.matrix.columns[1].values, r[4].values);
}

// A column of zeros (a condition whose events all fall outside the run) stays
// zero and projects nothing.
TEST(DesignMatrix, ZeroColumnsAreLeftAlone) {
    std::vector<std::vector<double>> columns{{0, 0, 0}, {1, 2, 3}};
    orthogonaliseColumns(columns);
    EXPECT_EQ(columns[1], (std::vector<double>{1, 2, 3}));
}

// Each refusal is one line saying what is wrong; none gives a partial matrix.
TEST(DesignMatrix, RefusesWhatItCannotCompute) {
    struct Case {
        const char *name;
        Parameter parameter;
        double value;
        std::size_t volumes;
        double sliceTimeReference;
        HrfScale scale;
        const char *message;
    };
    const Case cases[] = {
        {"zero TR", Parameter::Tr, 0, 10, 0, HrfScale::Area, "repetition time"},
        {"NaN TR", Parameter::Tr, NAN, 10, 0, HrfScale::Area, "repetition time"},
        {"reference 1", Parameter::Tr, 2, 10, 1.0, HrfScale::Area, "slice-timing"},
        {"negative reference", Parameter::Tr, 2, 10, -0.1, HrfScale::Area, "slice-timing"},
        {"no volumes", Parameter::Tr, 2, 0, 0, HrfScale::Area, "at least one volume"},
        {"too many volumes", Parameter::Tr, 2, kMaxDesignVolumes + 1, 0, HrfScale::Area, "at most"},
        // An undershoot twice the response: the area is negative.
        {"negative area", Parameter::Ratio, 0.5, 10, 0, HrfScale::Area, "not a positive number"},
        {"no area at all", Parameter::ResponseDispersion, 0, 10, 0, HrfScale::Area, "not a positive number"},
        // Unscaled, the same models would give columns of NaN (from the first
        // volume after the first event, at 4 s).
        {"no HRF, unscaled", Parameter::ResponseDispersion, 0, 10, 0, HrfScale::None,
         "the regressor \"faces\" is nan at 6 s: the HRF is not a finite number there"},
        {"NaN delay, unscaled", Parameter::ResponseDelay, NAN, 10, 0, HrfScale::None, "is nan at"},
        // Every block's mass is NaN, found without a search through a million terms.
        {"NaN onset", Parameter::Onset, NAN, 10, 0, HrfScale::Area, "not a positive number"},
        {"NaN onset, unscaled", Parameter::Onset, NAN, 10, 0, HrfScale::None, "is nan at"},
    };
    for (const Case &c : cases) {
        ParameterValues values = defaults();
        values[parameterIndex(c.parameter)] = c.value;
        DesignOptions options;
        options.volumes = c.volumes;
        options.sliceTimeReference = c.sliceTimeReference;
        options.scale = c.scale;
        options.derivatives = true;
        const DesignBuild build = buildDesignMatrix(values, kTwoConditions, options);
        EXPECT_NE(build.error.find(c.message), std::string::npos) << c.name << ": " << build.error;
        EXPECT_TRUE(build.matrix.columns.empty() && build.matrix.times.empty()) << c.name;
        EXPECT_EQ(build.error.find('\n'), std::string::npos) << c.name;
    }
    // Without the area scale, the negative-area model is drawn as it is.
    ParameterValues negative = defaults();
    negative[parameterIndex(Parameter::Ratio)] = 0.5;
    DesignOptions options;
    options.volumes = 10;
    options.scale = HrfScale::None;
    EXPECT_TRUE(buildDesignMatrix(negative, kTwoConditions, options).ok());
}

// The FIR basis against a direct integration: the events' boxcar summed over
// each volume's window [t − d·TR, t − d·TR + TR) on a fine midpoint grid, an
// impulse counted where its onset lies in the window (start in, end out).
double firByIntegration(std::span<const DesignEvent> events, double t, double tr, int delay, double height) {
    constexpr int kSteps = 40'000;
    const double start = t - delay * tr;
    const double step = tr / kSteps;
    double sum = 0.0;
    for (const DesignEvent &event : events) {
        if (event.duration == 0.0) {
            if (event.onset >= start && event.onset < start + tr) sum += event.amplitude * height;
            continue;
        }
        double inside = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            const double u = start + (i + 0.5) * step;
            if (u >= event.onset && u < event.onset + event.duration) inside += step;
        }
        sum += event.amplitude * height * inside;
    }
    return sum;
}

TEST(DesignMatrix, FirColumnsAreBoxesOfOneTrPerDelay) {
    struct Case {
        const char *name;
        double tr;
        double sliceTimeReference;
        HrfScale scale;
        std::vector<int> delays;
        std::vector<DesignEvent> events;
        std::size_t volumes;
    };
    const Case cases[] = {
        {"one block, three delays", 2.0, 0.0, HrfScale::Area, {0, 1, 2}, {{3, 5, 1}}, 10},
        // Delays in any order; a block before the run, a long one of negative
        // amplitude and a short one inside a volume, sampled mid-volume.
        {"mixed blocks", 0.7, 0.5, HrfScale::Area, {3, 0}, {{-1.2, 1.7, 2}, {4, 10, -1}, {9.05, 0.1, 1}}, 30},
        // Impulses: at a volume's start (inside its window) and inside one;
        // unscaled boxes have height 1.
        {"impulses", 2.0, 0.0, HrfScale::None, {0, 1}, {{4, 0, 1}, {5.3, 0, 3}}, 8},
        {"impulses on the window's end", 1.5, 0.0, HrfScale::Area, {2}, {{3, 0, 1}, {6, 0, 1}}, 8},
        // Overlapping events add.
        {"overlaps", 2.0, 0.25, HrfScale::Area, {0, 4}, {{1, 6, 1}, {2, 3, 0.5}, {2, 0, 1}}, 12},
    };
    for (const Case &c : cases) {
        ParameterValues values = defaults();
        values[parameterIndex(Parameter::Tr)] = c.tr;
        DesignOptions options;
        options.volumes = c.volumes;
        options.sliceTimeReference = c.sliceTimeReference;
        options.scale = c.scale;
        options.basis = DesignBasis::Fir;
        options.firDelays = c.delays;
        const std::vector<DesignCondition> conditions{{"go", c.events}, {"stop", {{7, 2, 1}}}};
        const DesignBuild build = buildDesignMatrix(values, conditions, options);
        ASSERT_TRUE(build.ok()) << c.name << ": " << build.error;
        ASSERT_EQ(build.matrix.columns.size(), 2 * c.delays.size()) << c.name;
        EXPECT_TRUE(build.combinations.empty()) << c.name << ": FIR columns stay raw";
        const double height = c.scale == HrfScale::Area ? 1.0 / c.tr : 1.0;
        double largest = 0.0;
        for (std::size_t k = 0; k < c.delays.size(); ++k) {
            const DesignColumn &column = build.matrix.columns[k];
            EXPECT_EQ(column.name, "go_delay_" + std::to_string(c.delays[k])) << c.name;
            EXPECT_EQ(build.matrix.columns[c.delays.size() + k].name, "stop_delay_" + std::to_string(c.delays[k]));
            for (std::size_t n = 0; n < c.volumes; ++n) {
                const double expected =
                    firByIntegration(c.events, build.matrix.times[n], c.tr, c.delays[k], height);
                // The grid's error: a box edge falls in at most one step.
                EXPECT_NEAR(column.values[n], expected, 8 * height * c.tr / 40'000)
                    << c.name << ", " << column.name << " at volume " << n;
                largest = std::max(largest, std::fabs(column.values[n]));
            }
        }
        EXPECT_GT(largest, 0.0) << c.name << ": the events reach the run";
    }
}

TEST(DesignMatrix, RefusesFirBasesNilearnWouldNot) {
    struct Case {
        const char *name;
        std::vector<int> delays;
        bool derivatives;
        const char *message;
    };
    const Case cases[] = {
        {"no delay", {}, false, "at least one delay"},
        {"negative delay", {0, -1}, false, "the FIR delay -1 is not"},
        {"delay twice", {0, 2, 2}, false, "the FIR delay 2 is given twice"},
        {"derivatives", {0}, true, "no derivatives"},
    };
    for (const Case &c : cases) {
        DesignOptions options;
        options.volumes = 10;
        options.basis = DesignBasis::Fir;
        options.firDelays = c.delays;
        options.derivatives = c.derivatives;
        const DesignBuild build = buildDesignMatrix(defaults(), kTwoConditions, options);
        EXPECT_NE(build.error.find(c.message), std::string::npos) << c.name << ": " << build.error;
    }
    // Two columns of one name are refused, each named by its delay.
    DesignOptions options;
    options.volumes = 10;
    options.basis = DesignBasis::Fir;
    options.firDelays = {0};
    const std::vector<DesignCondition> clash{{"a", {{1, 1, 1}}}, {"a", {{2, 1, 1}}}};
    EXPECT_NE(buildDesignMatrix(defaults(), clash, options).error.find("delay 0 of \"a\""), std::string::npos);
    // The default run holds the last FIR window after the last event.
    options.firDelays = {0, 5};
    EXPECT_DOUBLE_EQ(designKernelLength(defaults(), options), 6 * 2.0);
}

// The default run holds the last event's end and the kernel after it. A run
// longer than a design may have is counted all the same, and refused: cut to
// the limit, it would drop the later events without a word.
TEST(DesignMatrix, DefaultVolumeCount) {
    EXPECT_EQ(defaultVolumeCount(kTwoConditions, 2.0, 32.0), 43u); // ceil((52.5 + 32) / 2)
    EXPECT_EQ(defaultVolumeCount(kTwoConditions, 0.7, 32.0), 121u); // ceil(84.5 / 0.7)
    EXPECT_EQ(defaultVolumeCount({}, 2.0, 32.0), 16u);
    EXPECT_EQ(defaultVolumeCount({}, 0.0, 32.0), kMaxCountedVolumes);
    EXPECT_EQ(defaultVolumeCount({}, NAN, 32.0), 1u);

    const struct {
        const char *name;
        std::vector<DesignCondition> conditions;
        double tr;
        std::size_t volumes;
    } tooLong[] = {
        {"an event at 5,000,000 s", {{"late", {{5e6, 0, 1}}}}, 2.0, 2'500'016},
        {"a TR of a microsecond", kTwoConditions, 1e-6, 84'500'000},
    };
    for (const auto &c : tooLong) {
        const std::size_t volumes = defaultVolumeCount(c.conditions, c.tr, 32.0);
        EXPECT_EQ(volumes, c.volumes) << c.name;
        ParameterValues values = defaults();
        values[parameterIndex(Parameter::Tr)] = c.tr;
        DesignOptions options;
        options.volumes = volumes;
        const DesignBuild build = buildDesignMatrix(values, c.conditions, options);
        EXPECT_EQ(build.error, "the run would have " + std::to_string(c.volumes) + " volumes of " + formatNumber(c.tr) +
                                   " s, and a design may have at most 1000000")
            << c.name;
    }
}

// A run given a length may leave events out: they are named, with the run's
// span, since their regressors lose them whole.
TEST(DesignMatrix, NamesTheEventsOutsideTheRun) {
    const std::vector<DesignCondition> conditions{
        {"go", {{-40, 2, 1}, {-31, 0, 1}, {10, 0, 1}, {95, 0, 1}}},
        {"stop", {{80, 1, 1}, {79.5, 5, 1}, {100, 0, 1}, {120, 0, 1}, {130, 0, 1}}},
    };
    const struct {
        std::size_t volumes;
        std::string note;
    } cases[] = {
        {200, "1 event lies outside the run (0 to 400 s) and adds nothing to the design: \"go\" at -40 s"},
        {40, "6 events lie outside the run (0 to 80 s) and add nothing to the design: \"go\" at -40 s, \"go\" at 95 s, "
             "\"stop\" at 80 s and 3 more"},
        {48, "4 events lie outside the run (0 to 96 s) and add nothing to the design: \"go\" at -40 s, \"stop\" at 100 s, "
             "\"stop\" at 120 s and 1 more"},
    };
    for (const auto &c : cases) EXPECT_EQ(eventsOutsideRun(conditions, 2.0, 32.0, c.volumes), c.note) << c.volumes;
    EXPECT_EQ(eventsOutsideRun(kTwoConditions, 2.0, 32.0, 43), "");
}

// Regressors of one name could not be told apart in an export: refused,
// saying where each comes from.
TEST(DesignMatrix, RefusesRegressorsOfOneName) {
    const struct {
        std::vector<DesignCondition> conditions;
        bool derivatives;
        const char *error;
    } cases[] = {
        {{{"go", {{1, 0, 1}}}, {"go_derivative", {{5, 0, 1}}}}, true,
         "two regressors would be named \"go_derivative\": the time derivative of \"go\" and the condition "
         "\"go_derivative\"; rename one"},
        {{{"a_dispersion", {{1, 0, 1}}}, {"a", {{5, 0, 1}}}}, true,
         "two regressors would be named \"a_dispersion\": the condition \"a_dispersion\" and the dispersion derivative "
         "of \"a\"; rename one"},
        {{{"go", {{1, 0, 1}}}, {"go", {{5, 0, 1}}}}, false,
         "two regressors would be named \"go\": the condition \"go\" and the condition \"go\"; rename one"},
        {{{"time", {{1, 0, 1}}}}, false, "the condition \"time\" would take the name of the time column; rename it"},
    };
    for (const auto &c : cases) {
        DesignOptions options;
        options.volumes = 10;
        options.derivatives = c.derivatives;
        const DesignBuild build = buildDesignMatrix(defaults(), c.conditions, options);
        EXPECT_EQ(build.error, c.error);
        EXPECT_TRUE(build.matrix.columns.empty());
    }
    // Without derivatives, "go" and "go_derivative" are two plain regressors.
    DesignOptions plain;
    plain.volumes = 10;
    EXPECT_TRUE(buildDesignMatrix(defaults(), cases[0].conditions, plain).ok());
}

// The volumes' times are n × TR for the TR as it is written, in double
// precision: a TR of 0.7 (a float, as every parameter) gives 0.7, 1.4,
// 2.1, as nilearn's np.arange(n) * t_r, not 0.699999988079071.
TEST(DesignMatrix, VolumeTimesUseTheTrAsWritten) {
    for (const float tr : {0.7f, 0.8f, 2.0f, 1.1f, 0.001f, 3e-7f}) {
        ParameterValues values = defaults();
        values[parameterIndex(Parameter::Tr)] = tr;
        DesignOptions options;
        options.volumes = 1000;
        const DesignBuild build = buildDesignMatrix(values, kTwoConditions, options);
        ASSERT_TRUE(build.ok()) << tr << ": " << build.error;
        const double written = readDouble(formatNumber(tr)).value;
        EXPECT_EQ(designRepetitionTime(tr), written) << tr;
        for (std::size_t n = 0; n < 1000; ++n)
            ASSERT_EQ(build.matrix.times[n], static_cast<double>(n) * written) << tr << " volume " << n;
    }
    EXPECT_EQ(formatNumber(designRepetitionTime(0.7f)), "0.7");
    // A double that is no float is used as it is.
    EXPECT_EQ(designRepetitionTime(0.1), 0.1);
    EXPECT_EQ(designRepetitionTime(1e300), 1e300);
}

// The teaching designs: blocks after rests; jittered intervals within their
// bounds, the same for the same seed, different for another.
TEST(DesignGenerator, MakesBlockAndEventRelatedDesigns) {
    const GeneratedDesign blocks = blockDesign(20, 10, 3);
    ASSERT_TRUE(blocks.ok()) << blocks.error;
    ASSERT_EQ(blocks.condition.events.size(), 3u);
    EXPECT_EQ(blocks.condition.events[0].onset, 10.0);
    EXPECT_EQ(blocks.condition.events[2].onset, 70.0);
    EXPECT_EQ(blocks.condition.events[2].duration, 20.0);

    const GeneratedDesign events = eventRelatedDesign(500, 4, 1.5, 0.5, 7);
    ASSERT_TRUE(events.ok()) << events.error;
    double previous = 0.0, sum = 0.0;
    for (const DesignEvent &e : events.condition.events) {
        EXPECT_GE(e.onset - previous, 2.5);
        EXPECT_LE(e.onset - previous, 5.5);
        EXPECT_EQ(e.duration, 0.5);
        sum += e.onset - previous;
        previous = e.onset;
    }
    EXPECT_NEAR(sum / 500, 4.0, 0.1);
    EXPECT_EQ(eventRelatedDesign(500, 4, 1.5, 0.5, 7).condition.events.back().onset, previous);
    EXPECT_NE(eventRelatedDesign(500, 4, 1.5, 0.5, 8).condition.events.back().onset, previous);

    EXPECT_NE(blockDesign(0, 10, 3).error.find("block length"), std::string::npos);
    EXPECT_NE(blockDesign(20, -1, 3).error.find("rest length"), std::string::npos);
    EXPECT_NE(blockDesign(20, 10, 0).error.find("count"), std::string::npos);
    EXPECT_NE(eventRelatedDesign(10, 4, 4, 0, 1).error.find("jitter"), std::string::npos);
    EXPECT_NE(eventRelatedDesign(10, NAN, 0, 0, 1).error.find("mean interval"), std::string::npos);
    EXPECT_NE(eventRelatedDesign(10, 4, 0, -1, 1).error.find("duration"), std::string::npos);
    // Beyond the bound the events files keep to, nothing is made.
    for (const GeneratedDesign &far : {blockDesign(1e12, 1e12, 1000), blockDesign(1e300, 0, 2),
                                       eventRelatedDesign(10000, 1e12, 0, 0, 1)}) {
        EXPECT_NE(far.error.find("beyond the 1e+15 s an events file may hold"), std::string::npos) << far.error;
        EXPECT_TRUE(far.condition.events.empty());
    }
    EXPECT_NE(eventRelatedDesign(kMaxGeneratedEvents + 1, 4, 0, 0, 1).error.find("count"), std::string::npos);
}

// The curves pass through the matrix's samples: at the volumes' own times
// they are the columns, orthogonalised or raw, whether the curve's times are
// worked out at once or in pieces joined afterwards (as the window splits them
// across threads).
// The generators' text: what is read, with the defaults where a setting is
// left out, makes the design the generator functions make; and the text
// written for a request reads back as it, awkward numbers included.
TEST(DesignGenerator, ReadsTheGeneratorText) {
    struct Good {
        const char *text;
        GeneratorKind kind;
        std::vector<double> values;
    };
    const Good good[] = {
        {"block", GeneratorKind::Block, {20, 20, 8}},
        {"block:", GeneratorKind::Block, {20, 20, 8}},
        {"block:count=3,length=12.5", GeneratorKind::Block, {12.5, 20, 3}},
        {"block:rest=0", GeneratorKind::Block, {20, 0, 8}},
        {"event", GeneratorKind::EventRelated, {60, 4, 2, 0, 1}},
        {"event:seed=42,count=25,interval=3,jitter=1.5,duration=0.5", GeneratorKind::EventRelated, {25, 3, 1.5, 0.5, 42}},
        {"event:seed=2147483647", GeneratorKind::EventRelated, {60, 4, 2, 0, 2147483647}},
        {"event:interval=0.1", GeneratorKind::EventRelated, {60, 0.1, 2, 0, 1}},
    };
    for (const Good &c : good) {
        SCOPED_TRACE(c.text);
        const GeneratorRead read = readGeneratorText(c.text);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.request.kind, c.kind);
        EXPECT_EQ(read.request.values, c.values);
        // Written out whole and read again: the same request.
        const GeneratorRead again = readGeneratorText(generatorText(read.request));
        ASSERT_TRUE(again.ok()) << again.error;
        EXPECT_EQ(again.request, read.request);
    }
    const GeneratorRead events = readGeneratorText("event:count=25,interval=3,jitter=1.5,duration=0.5,seed=42");
    const GeneratedDesign made = generateDesign(events.request);
    const GeneratedDesign expected = eventRelatedDesign(25, 3.0, 1.5, 0.5, 42);
    ASSERT_EQ(made.condition.events.size(), expected.condition.events.size());
    for (std::size_t i = 0; i < made.condition.events.size(); ++i)
        EXPECT_EQ(made.condition.events[i].onset, expected.condition.events[i].onset) << i;
    EXPECT_EQ(generatorText(defaultGeneratorRequest(GeneratorKind::Block)), "block:length=20,rest=20,count=8");
    const GeneratorRequest awkward{GeneratorKind::EventRelated, {7, 1.0 / 3.0, 0.1, 1e-7, 5}};
    EXPECT_EQ(readGeneratorText(generatorText(awkward)).request, awkward);

    struct Bad {
        const char *text;
        const char *error;
    };
    const Bad bad[] = {
        {"", "\"\" is no generator; use block:SETTINGS or event:SETTINGS"},
        {"blocks:count=3", "\"blocks\" is no generator"},
        {"block:seed=3", "block has no setting \"seed\"; its settings are length, rest, count"},
        {"event:count", "count: give a value, count=VALUE"},
        {"event:count=3,count=4", "count is given twice"},
        {"event:count=2.5", "count: \"2.5\" is not a whole number from 0 to 2147483647"},
        {"event:seed=-1", "seed: \"-1\" is not a whole number"},
        {"event:seed=2147483648", "seed: \"2147483648\" is not a whole number"},
        {"block:length=abc", "length: \"abc\" "},
        {"block:length=20,", "block has no setting \"\""},
        {"event:jitter=1,,seed=2", "event has no setting \"\""},
    };
    for (const Bad &c : bad) {
        SCOPED_TRACE(c.text);
        const GeneratorRead read = readGeneratorText(c.text);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
    // Read, but refused by the generator with its reason.
    EXPECT_NE(generateDesign(readGeneratorText("event:jitter=4").request).error.find("jitter"), std::string::npos);
    EXPECT_NE(generateDesign(readGeneratorText("block:count=0").request).error.find("count"), std::string::npos);
}

TEST(DesignCurves, PassThroughTheColumnsAtTheVolumes) {
    ParameterValues values = defaults();
    values[parameterIndex(Parameter::Tr)] = 1.5;
    // 241 points over [0, 60] put a point on every volume's time, n · 1.5 s.
    const std::vector<double> times = evenlySpacedTimes(0.0, 60.0, 241);
    ASSERT_EQ(times.size(), 241u);
    const std::span<const double> all(times);
    for (bool orthogonalise : {true, false}) {
        DesignOptions options;
        options.volumes = 41;
        options.derivatives = true;
        options.orthogonalise = orthogonalise;
        const DesignBuild matrix = buildDesignMatrix(values, kTwoConditions, options);
        RawDesignCurves whole = rawDesignCurves(values, kTwoConditions, options, all);
        for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{97}, std::size_t{241}}) {
            RawDesignCurves pieces = rawDesignCurves(values, kTwoConditions, options, all.first(split));
            appendCurvePoints(pieces, rawDesignCurves(values, kTwoConditions, options, all.subspan(split)));
            EXPECT_EQ(pieces.columns, whole.columns) << "split at " << split;
        }
        combineAsMatrix(matrix, whole.columns);
        ASSERT_TRUE(matrix.ok() && whole.error.empty());
        ASSERT_EQ(whole.columns.size(), matrix.matrix.columns.size());
        for (std::size_t c = 0; c < whole.columns.size(); ++c)
            for (std::size_t n = 0; n < 41; ++n) {
                ASSERT_DOUBLE_EQ(times[n * 6], matrix.matrix.times[n]);
                EXPECT_NEAR(whole.columns[c][n * 6], matrix.matrix.columns[c].values[n], 1e-13)
                    << matrix.matrix.columns[c].name << " volume " << n << (orthogonalise ? "" : " raw");
            }
    }
    EXPECT_TRUE(evenlySpacedTimes(0.0, 10.0, 1).empty());
    EXPECT_TRUE(evenlySpacedTimes(10.0, 10.0, 5).empty());
}

} // namespace
