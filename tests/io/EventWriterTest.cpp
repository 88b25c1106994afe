#include "io/EventSet.h"
#include "io/EventWriter.h"
#include "support/EventChecks.h"
#include "support/FileFixtures.h"
#include "support/FloatBits.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr EventFormat kFormats[] = {EventFormat::Bids, EventFormat::Fsl, EventFormat::Afni};

const char *formatName(EventFormat format) {
    switch (format) {
    case EventFormat::Bids: return "bids";
    case EventFormat::Fsl: return "fsl";
    case EventFormat::Afni: return "afni";
    }
    return "";
}

const double kThird = 1.0 / 3.0;
const double kTiny = std::numeric_limits<double>::denorm_min();
const double kJustBelowOne = std::nextafter(1.0, 0.0);

} // namespace

// Saved in each format and read back, with the format given and with the
// content left to tell it: the same conditions, in the same order, with the
// same bits, awkward numbers included (a third, -0, a denormal, the largest
// magnitude a file may hold, one bit below 1 as an amplitude).
TEST(EventWriterTest, EveryFormatReadsBackBitForBit) {
    struct Case {
        const char *name;
        std::vector<DesignCondition> conditions;
    };
    const Case cases[] = {
        {"awkward numbers",
         {{"cue", {{kThird, 0.1, 1.0}, {-0.0, 0.0, kJustBelowOne}, {1e15, kTiny, -2.5}, {-7.25, 1e-7, 0.0}}}}},
        {"interleaved conditions with a dot in a name",
         {{"go.left", {{0.0, 2.0, 1.0}, {10.5, 2.0, 1.0}}}, {"stop", {{4.0, 0.0, 1.0}, {12.0, 0.0, 1.0}}}}},
        {"impulses of unit amplitude", {{"beep", {{1.0, 0.0, 1.0}, {2.0, 0.0, 1.0}}}}},
        {"a condition whose events are not in time order",
         {{"late", {{30.0, 1.0, 1.0}, {5.0, 1.0, 1.0}}}, {"early", {{1.0, 1.0, 1.0}}}}},
        {"conditions first met out of order", {{"b", {{20.0, 1.0, 1.0}}}, {"a", {{3.0, 1.0, 2.0}}}}},
        {"a -0 duration among durations", {{"box", {{1.0, -0.0, 1.0}, {2.0, 3.0, 1.0}}}}},
        {"a lone -0 duration", {{"box", {{1.0, -0.0, 1.0}}}}},
    };
    for (const Case &c : cases)
        for (EventFormat format : kFormats) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << formatName(format));
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            const QString path = folder.filePath(format == EventFormat::Bids ? QStringLiteral("saved_events.tsv")
                                                                             : QStringLiteral("saved"));
            ASSERT_EQ(writeEvents(c.conditions, format, path), QString());
            for (const std::optional<EventFormat> given : {std::optional<EventFormat>(format), std::optional<EventFormat>()}) {
                SCOPED_TRACE(given ? "format given" : "format from the content");
                EventReadOptions options;
                options.format = given;
                const Outcome<EventSet> read = readEventFiles(savedEventFiles(path, format, c.conditions), options);
                ASSERT_TRUE(read.ok()) << read.error().toStdString();
                expectSameEvents(read.value().conditions, c.conditions);
            }
        }
}

// What each format's file holds: BIDS rows by onset (a modulation column only
// where an amplitude is not 1), FSL's triplets, AFNI's one run with only the
// parts its events need, and '*' for a condition without events.
TEST(EventWriterTest, WritesEachFormatsOwnLayout) {
    const std::vector<DesignCondition> design{{"go", {{0.0, 2.0, 1.0}, {10.0, 2.0, 1.0}}},
                                              {"stop", {{4.5, 0.0, 0.5}}}};
    const Outcome<std::string> bids = bidsEventsText(design);
    ASSERT_TRUE(bids.ok());
    EXPECT_EQ(bids.value(), "onset\tduration\ttrial_type\tmodulation\n0\t2\tgo\t1\n4.5\t0\tstop\t0.5\n10\t2\tgo\t1\n");
    const Outcome<std::string> plain = bidsEventsText({design[0]});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value(), "onset\tduration\ttrial_type\n0\t2\tgo\n10\t2\tgo\n");

    struct Case {
        DesignCondition condition;
        EventFormat format;
        const char *text;
    };
    const Case cases[] = {
        {design[0], EventFormat::Fsl, "0\t2\t1\n10\t2\t1\n"},
        {design[1], EventFormat::Fsl, "4.5\t0\t0.5\n"},
        {design[0], EventFormat::Afni, "0:2 10:2\n"},
        {design[1], EventFormat::Afni, "4.5*0.5\n"},
        {{"both", {{1.0, 0.0, 2.0}, {3.0, 1.5, 1.0}}}, EventFormat::Afni, "1*2:0 3*1:1.5\n"},
        {{"impulses", {{1.0, 0.0, 1.0}, {3.0, 0.0, 1.0}}}, EventFormat::Afni, "1 3\n"},
        {{"none", {}}, EventFormat::Afni, "*\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.condition.name << ", " << formatName(c.format));
        const Outcome<std::string> text = conditionEventsText(c.condition, c.format);
        ASSERT_TRUE(text.ok()) << text.error().toStdString();
        EXPECT_EQ(text.value(), c.text);
    }
    EXPECT_EQ(conditionEventsFileName(design[0], EventFormat::Fsl), QStringLiteral("go.txt"));
    EXPECT_EQ(conditionEventsFileName(design[0], EventFormat::Afni), QStringLiteral("go.1D"));
}

// A trial_type with a tab, quotes or other letters is quoted so that the
// reader gives it back; an AFNI condition without events comes back empty.
TEST(EventWriterTest, NamesAndEmptyConditionsReadBack) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<DesignCondition> named{{"left\tright", {{1.0, 1.0, 1.0}}},
                                             {"\"quoted\" cue", {{2.0, 1.0, 1.0}}},
                                             {"mid\"quote", {{3.0, 1.0, 1.0}}},
                                             {"Gesicht ☺", {{4.0, 1.0, 1.0}}}};
    const QString bids = folder.filePath(QStringLiteral("named_events.tsv"));
    ASSERT_EQ(writeEvents(named, EventFormat::Bids, bids), QString());
    const Outcome<EventSet> read = readEventFiles({bids}, {});
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    expectSameEvents(read.value().conditions, named);

    const std::vector<DesignCondition> withEmpty{{"faces", {{1.0, 0.0, 1.0}}}, {"houses", {}}};
    const QString afni = folder.filePath(QStringLiteral("afni"));
    ASSERT_EQ(writeEvents(withEmpty, EventFormat::Afni, afni), QString());
    const Outcome<EventSet> back = readEventFiles(savedEventFiles(afni, EventFormat::Afni, withEmpty), {});
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    expectSameEvents(back.value().conditions, withEmpty);
}

// What cannot be saved so as to read back the same is refused, naming the
// condition and the path, and nothing is written.
TEST(EventWriterTest, RefusesWhatWouldNotReadBackAndWritesNothing) {
    const DesignEvent one{1.0, 1.0, 1.0};
    const std::vector<DesignCondition> tooMany{{"many", std::vector<DesignEvent>(kMaxEventsPerFile + 1, one)}};
    struct Case {
        const char *name;
        std::vector<DesignCondition> conditions;
        EventFormat format;
        const char *reason;
    };
    const Case cases[] = {
        {"nothing", {}, EventFormat::Bids, "there are no events to save"},
        {"nothing in folders", {}, EventFormat::Fsl, "there are no events to save"},
        {"BIDS without events", {{"a", {one}}, {"rest", {}}}, EventFormat::Bids, "\"rest\" has no events"},
        {"FSL without events", {{"rest", {}}}, EventFormat::Fsl, "\"rest\" has no events"},
        {"n/a", {{"n/a", {one}}}, EventFormat::Bids, "would read back as \"events\""},
        {"empty name", {{"", {one}}}, EventFormat::Bids, "would read back as \"events\""},
        {"spaces around", {{" go", {one}}}, EventFormat::Bids, "spaces around"},
        {"line break", {{"go\nstop", {one}}}, EventFormat::Bids, "line break"},
        {"NUL", {{std::string("go\0stop", 7), {one}}}, EventFormat::Bids, "a NUL"},
        {"a slash", {{"a/b", {one}}}, EventFormat::Fsl, "cannot be a file's name"},
        {"dot dot", {{"..", {one}}}, EventFormat::Afni, "cannot be a file's name"},
        {"too many", tooMany, EventFormat::Bids, "more than the 100000"},
        {"too many in one file", tooMany, EventFormat::Afni, "more than the 100000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("out"));
        const QString problem = writeEvents(c.conditions, c.format, path);
        EXPECT_TRUE(problem.startsWith(QStringLiteral("cannot write ") + path + QStringLiteral(": "))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
        EXPECT_FALSE(problem.contains(QLatin1Char('\n')));
        EXPECT_TRUE(entriesOf(folder.path()).isEmpty()) << entriesOf(folder.path()).join(QLatin1Char(' ')).toStdString();
    }
}

// A folder's files go in all together or not at all; a file where the folder
// should be, or a folder that cannot be made, is refused and left as it was.
TEST(EventWriterTest, AFailedWriteLosesNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<DesignCondition> design{{"go", {{1.0, 1.0, 1.0}}}, {"stop", {{2.0, 0.0, 1.0}}}};
    const QString file = folder.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(writeFile(file, "keep me\n"));
    for (EventFormat format : {EventFormat::Fsl, EventFormat::Afni}) {
        const QString problem = writeEvents(design, format, file);
        EXPECT_TRUE(problem.contains(QLatin1String("this is a file"))) << problem.toStdString();
        EXPECT_EQ(contentOf(file), "keep me\n");
    }
    const QString nowhere = folder.filePath(QStringLiteral("missing/deeper/events.tsv"));
    EXPECT_TRUE(writeEvents(design, EventFormat::Bids, nowhere).startsWith(QStringLiteral("cannot write ")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));

    // Saved again over an existing folder: its files replaced, others kept.
    const QString evs = folder.filePath(QStringLiteral("evs"));
    ASSERT_TRUE(QDir().mkpath(evs));
    ASSERT_TRUE(writeFile(QDir(evs).filePath(QStringLiteral("other.txt")), "1 1 1\n"));
    ASSERT_EQ(writeEvents(design, EventFormat::Fsl, evs), QString());
    EXPECT_EQ(entriesOf(evs), (QStringList{QStringLiteral("go.txt"), QStringLiteral("other.txt"), QStringLiteral("stop.txt")}));
}
