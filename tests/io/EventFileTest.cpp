/*
 * Checks how event files in the BIDS, FSL 3-column and AFNI stim-times formats become conditions
 * with events, and how unreadable ones are refused. Small texts in tables go through parseEvents,
 * while files written to a temporary folder go through readEventFile and readEventFiles, whose
 * errors start with the path. The describe helpers flatten results to short strings, so an
 * expected table is a list in which the order of conditions and events counts. Errors and notes
 * are compared as text, so wording changed in the reader must change here too.
 */
#include "io/EventFile.h"
#include "io/EventSet.h"
#include "support/FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One condition as a compact string: "name: onset/duration/amplitude …".
std::string describe(const DesignCondition &condition) {
    // A condition without events comes out as the bare "name:", with no space after the colon,
    // because each event brings its own leading space. The empty AFNI runs below expect exactly
    // "cond:".
    std::string text = condition.name + ":";
    for (const DesignEvent &e : condition.events) {
        char buffer[96];
        // %g keeps six significant digits and drops trailing zeros, so 30.0 prints as "30" and 1e1
        // as "10". Expected strings must be in that form, and values that differ only beyond the
        // sixth digit look the same here.
        std::snprintf(buffer, sizeof buffer, " %g/%g/%g", e.onset, e.duration, e.amplitude);
        text += buffer;
    }
    return text;
}

// A file written in the folder; its path.
QString fileIn(const QTemporaryDir &folder, const char *name, const QByteArray &content) {
    // The name may hold a subfolder, as in "other/faces.txt"; the test that uses one makes the
    // folder beforehand.
    const QString path = folder.filePath(QString::fromUtf8(name));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. After a failed write the path is still returned and
    // the test goes on.
    EXPECT_TRUE(writeFile(path, content)) << name;
    return path;
}

// Overload for a whole table: one string per condition, in the table's order, so comparing with an
// expected list also checks which condition came first.
std::vector<std::string> describe(const EventTable &table) {
    std::vector<std::string> out;
    for (const DesignCondition &c : table.conditions) out.push_back(describe(c));
    return out;
}

// One readable text and what must come out of it. The members are filled by position in the table
// below, so a new one in the middle shifts the values of each row.
struct Good {
    const char *name;
    std::string text;
    // Empty leaves the choice to the content; a value forces the format, as for "1 2 3", which is
    // read as three AFNI times because AFNI was asked for.
    std::optional<EventFormat> format;
    // Counted from 1. Rows for the other formats carry a 1 here as well.
    int afniRun;
    EventFormat expectedFormat;
    std::vector<std::string> expected;
    // Rows left out for an "n/a", not blank lines: the CRLF case has an empty line between its
    // rows and still expects 0.
    std::size_t skipped;
};

// Files each format reads, the format found by content where none is given.
TEST(EventFile, ReadsGoodFiles) {
    const auto bids = EventFormat::Bids;
    const auto fsl = EventFormat::Fsl;
    const auto afni = EventFormat::Afni;
    // In the n/a case the first two rows lack an onset or a duration, giving 2 skipped, while the
    // third lacks just its trial type and is kept under "events". In the married AFNI case the
    // comment line is no run, so run 2 is the third line: 1*2 is amplitude 2 at time 1, 3:4 is
    // duration 4 at time 3, and the lone * adds no event. The minus sign literal is split before
    // its "1" because a hex escape would otherwise swallow that digit.
    const Good cases[] = {
        {"BIDS with trial types, in order of appearance", "onset\tduration\ttrial_type\n1\t2\tgo\n3.5\t0\tstop\n-4\t1\tgo\n",
         std::nullopt, 1, bids, {"go: 1/2/1 -4/1/1", "stop: 3.5/0/1"}, 0},
        {"BIDS, no trial_type, modulation, extra columns, CRLF, BOM",
         "\xEF\xBB\xBFonset\tduration\tresponse_time\tmodulation\r\n0.5\t1\t0.3\t2\r\n\r\n10\t0\tn/a\t-1\r\n",
         std::nullopt, 1, bids, {"events: 0.5/1/2 10/0/-1"}, 0},
        {"BIDS n/a rows left out and counted; n/a trial type", "onset\tduration\ttrial_type\nn/a\t1\ta\n2\tn/a\ta\n3\t1\tn/a\n",
         std::nullopt, 1, bids, {"events: 3/1/1"}, 2},
        {"BIDS quoted field with a tab", "onset\tduration\ttrial_type\n1\t1\t\"a\tb\"\n", std::nullopt, 1, bids,
         {"a\tb: 1/1/1"}, 0},
        {"BIDS named explicitly, columns in another order", "trial_type\tduration\tonset\nx\t2\t5\n", bids, 1, bids,
         {"x: 5/2/1"}, 0},
        {"FSL found by content", "0 30 1\n60 30 1\n", std::nullopt, 1, fsl, {"cond: 0/30/1 60/30/1"}, 0},
        {"FSL two events on a line, named", "0 30 1 60 30 0.5\n", fsl, 1, fsl, {"cond: 0/30/1 60/30/0.5"}, 0},
        {"FSL tabs, exponents, minus sign", "1e1\t2\t\xE2\x88\x92" "1\n", std::nullopt, 1, fsl, {"cond: 10/2/-1"}, 0},
        {"AFNI plain times, run 1", "10 30.5 50\n*\n", std::nullopt, 1, afni, {"cond: 10/0/1 30.5/0/1 50/0/1"}, 0},
        {"AFNI married amplitudes and durations, run 2", "5\n# a comment\n1*2 3:4 5*0.5:1.5 *\n", std::nullopt, 2, afni,
         {"cond: 1/0/2 3/4/1 5/1.5/0.5"}, 0},
        {"AFNI empty run", "*\n3 4\n", std::nullopt, 1, afni, {"cond:"}, 0},
        {"AFNI times before 0 and far after are kept", "-5 1000\n", afni, 1, afni, {"cond: -5/0/1 1000/0/1"}, 0},
        {"three numbers read as AFNI when asked", "1 2 3\n", afni, 1, afni, {"cond: 1/0/1 2/0/1 3/0/1"}, 0},
    };
    for (const Good &c : cases) {
        // Made anew for each case, so no setting carries over from the one before.
        EventReadOptions options;
        options.format = c.format;
        options.afniRun = c.afniRun;
        // "cond" names the condition of an FSL or AFNI text, which has no names of its own. BIDS
        // rows take theirs from trial_type, or "events" without one.
        const Outcome<EventTable> table = parseEvents(c.text, QStringLiteral("cond"), options);
        // The checks below read value(), so a refused text has to end the test here, with the
        // reader's message; the EXPECTs after it let the remaining cases run.
        ASSERT_TRUE(table.ok()) << c.name << ": " << table.error().toStdString();
        EXPECT_EQ(table.value().format, c.expectedFormat) << c.name;
        EXPECT_EQ(describe(table.value()), c.expected) << c.name;
        EXPECT_EQ(table.value().skippedRows, c.skipped) << c.name;
    }
}

// One text that must be refused, with the same choice of format and run as in Good.
struct Bad {
    const char *name;
    std::string text;
    std::optional<EventFormat> format;
    int afniRun;
    // A part of the error, not the whole of it: a format found by content adds what was guessed in
    // brackets at the end.
    const char *message;
};

// Each refusal says where and what; nothing of the file is kept.
TEST(EventFile, RefusesBadFilesNamingTheLine) {
    const auto bids = EventFormat::Bids;
    const auto fsl = EventFormat::Fsl;
    const auto afni = EventFormat::Afni;
    const Bad cases[] = {
        {"BIDS without duration", "onset\ttrial_type\n1\ta\n", bids, 1, "line 1: the header needs columns"},
        {"BIDS empty", "", bids, 1, "no header row"},
        {"BIDS header only", "onset\tduration\n", std::nullopt, 1, "no events below the header"},
        {"BIDS all n/a", "onset\tduration\nn/a\t1\n", std::nullopt, 1, "no events: every row"},
        {"BIDS short row", "onset\tduration\ttrial_type\n1\t2\ta\n3\t4\n", std::nullopt, 1, "line 3: 2 fields; the header has 3"},
        {"BIDS bad onset", "onset\tduration\n1\t2\n1,5\t2\n", std::nullopt, 1, "line 3: the onset \"1,5\" is not a finite number"},
        {"BIDS infinite duration", "onset\tduration\n1\tinf\n", std::nullopt, 1, "line 2: the duration \"inf\" is not a finite number"},
        {"BIDS negative duration", "onset\tduration\n1\t-2\n", std::nullopt, 1, "line 2: the duration \"-2\" is negative"},
        {"BIDS bad modulation", "onset\tduration\tmodulation\n1\t2\thigh\n", std::nullopt, 1,
         "line 2: the modulation \"high\" is not a finite number"},
        {"FSL header", "onset duration weight\n1 2 3\n", fsl, 1, "line 1: the onset \"onset\" is not a finite number"},
        {"FSL bad token mid-file", "0 1 1\n10 1 1\n20 x 1\n30 1 1\n", std::nullopt, 1, "line 3: the duration \"x\" is not a finite number"},
        {"FSL weight beyond the bound", "1 0 -1e300\n-13 0 -1\n", fsl, 1,
         "line 1: the weight \"-1e300\" is beyond \u00B11e+15"},
        {"BIDS onset beyond the bound", "onset\tduration\n2e15\t1\n", std::nullopt, 1,
         "line 2: the onset \"2e15\" is beyond \u00B11e+15"},
        {"FSL two columns", "0 1\n10 1\n20 1\n", fsl, 1, "line 1: 2 numbers; each line holds onset, duration and weight"},
        {"FSL a stray number", "0 1 1\n2\n", fsl, 1, "line 2: 1 number;"},
        {"FSL negative duration", "0 -1 1\n", fsl, 1, "line 1: the duration \"-1\" is negative"},
        {"FSL empty", "\n\n", fsl, 1, "no events"},
        {"AFNI bad time", "1 2\n3 4x\n", afni, 1, "line 2: \"4x\" is not a time"},
        {"AFNI two amplitudes", "1*2*3\n", afni, 1, "line 1: \"1*2*3\" has more than one amplitude"},
        {"AFNI negative duration", "1:-2\n", afni, 1, "line 1: \"1:-2\" has a negative duration"},
        {"AFNI run past the last", "1 2\n*\n", afni, 3, "2 runs; run 3 was asked for"},
        {"AFNI run 0", "1 2\n", afni, 0, "1 run; run 0 was asked for"},
        {"AFNI no runs", "# only a comment\n", afni, 1, "no runs"},
        {"binary", std::string("onset\tduration\n1\t\0\n", 19), std::nullopt, 1, "a binary file"},
        {"not UTF-8", "onset\tduration\ttrial_type\n1\t1\t\xFF\xFE\n", std::nullopt, 1, "not UTF-8"},
        // Found by content, a file that fits no format cleanly is refused,
        // saying what was expected, rather than read the wrong way.
        {"a CSV header", "Onset,Duration,Type\n1,2,go\n", std::nullopt, 1,
         "not an events file hrfplot can tell: line 1: \"Onset,Duration,Type\" is no BIDS header, which is a "
         "tab-separated line naming \"onset\" and \"duration\" in lower case"},
        {"a header in capitals after a comment", "# run 1\nONSET\tDURATION\n1\t2\n", std::nullopt, 1,
         "line 2: \"ONSET\" is no BIDS header"},
        {"three numbers a line mixed with two", "0 2 1\n10 2\n", std::nullopt, 1,
         "line 1 holds three numbers, as an FSL 3-column file's onset, duration and weight, but line 2 holds 2"},
        {"a guess that fails says what was guessed", "0 1 1\n20 x 1\n", std::nullopt, 1,
         "line 2: the duration \"x\" is not a finite number (read as FSL 3-column: three numbers a line"},
        {"control characters quoted on one line", "onset\tduration\n1\t2\x1b[31m\n", std::nullopt, 1,
         "the duration \"2\\u001B[31m\" is not a finite number"},
    };
    for (const Bad &c : cases) {
        EventReadOptions options;
        options.format = c.format;
        options.afniRun = c.afniRun;
        const Outcome<EventTable> table = parseEvents(c.text, QStringLiteral("cond"), options);
        // error() is read next and has a meaning only for a refused text, so an accepted one ends
        // the test.
        ASSERT_FALSE(table.ok()) << c.name;
        // The expected part is decoded as UTF-8 because some messages hold a ± sign.
        EXPECT_TRUE(table.error().contains(QString::fromUtf8(c.message))) << c.name << ": " << table.error().toStdString();
    }
}

// What the user is told of a file that was read: the format the content
// chose and why (not when the format was given), a chosen AFNI run without
// events, and trial types whose spaces around them were dropped.
TEST(EventFile, TellsHowAFileWasRead) {
    const std::string bidsGuess = "read as a BIDS events.tsv: its header names onset and duration";
    // The notes are compared whole and in order, so an extra note fails as much as an absent one.
    // In the spaces case "go " and "  stop" are the 2 rows counted, the note quotes the first of
    // them, and "go " joins the later "go" in one condition. In the field count case the first
    // line holds four numbers, so the text cannot be FSL and each line is a run; run 1 is the four
    // times.
    const struct {
        const char *name;
        std::string text;
        std::optional<EventFormat> format;
        int afniRun;
        std::vector<std::string> expected;
        std::vector<std::string> notes;
    } cases[] = {
        {"BIDS", "onset\tduration\n1\t2\n", std::nullopt, 1, {"events: 1/2/1"}, {bidsGuess}},
        {"BIDS, columns in another order", "trial_type\tduration\tonset\nx\t2\t5\n", std::nullopt, 1, {"x: 5/2/1"},
         {bidsGuess}},
        {"BIDS trial types with spaces around them", "onset\tduration\ttrial_type\n1\t2\tgo \n3\t1\tgo\n5\t1\t  stop\n",
         std::nullopt, 1, {"go: 1/2/1 3/1/1", "stop: 5/1/1"},
         {bidsGuess, "2 rows have a trial_type with spaces around it, read without them (\"go \" as \"go\")"}},
        {"FSL", "0 30 1\n", std::nullopt, 1, {"cond: 0/30/1"},
         {"read as FSL 3-column: three numbers a line, onset, duration and weight"}},
        {"FSL given: nothing to say", "0 30 1\n", EventFormat::Fsl, 1, {"cond: 0/30/1"}, {}},
        {"AFNI by its field counts", "10 30 50 70\n5\n", std::nullopt, 1, {"cond: 10/0/1 30/0/1 50/0/1 70/0/1"},
         {"read as AFNI stim-times, run 1: its lines hold other than three numbers, one run a line"}},
        {"AFNI run without events", "1 2\n*\n", std::nullopt, 2, {"cond:"},
         {"read as AFNI stim-times, run 2: its times carry '*' or ':'",
          "run 2 has no events ('*'), so its regressors are 0 throughout"}},
        {"AFNI given, run without events", "*\n", EventFormat::Afni, 1, {"cond:"},
         {"run 1 has no events ('*'), so its regressors are 0 throughout"}},
    };
    for (const auto &c : cases) {
        EventReadOptions options;
        options.format = c.format;
        options.afniRun = c.afniRun;
        const Outcome<EventTable> table = parseEvents(c.text, QStringLiteral("cond"), options);
        ASSERT_TRUE(table.ok()) << c.name << ": " << table.error().toStdString();
        EXPECT_EQ(describe(table.value()), c.expected) << c.name;
        // Converted to std::string, the type the expected notes have, so the two lists can be
        // compared directly.
        std::vector<std::string> notes;
        for (const QString &note : table.value().notes) notes.push_back(note.toStdString());
        EXPECT_EQ(notes, c.notes) << c.name;
    }
}

// The event limit is per file, counted as the rows are read.
TEST(EventFile, RefusesMoreThanTheEventLimit) {
    std::string fsl;
    for (std::size_t i = 0; i <= kMaxEventsPerFile; ++i) fsl += "1 0 1\n";
    const Outcome<EventTable> table = parseEvents(fsl, QStringLiteral("x"), {});
    ASSERT_FALSE(table.ok());
    // The message spells the limit out, so a change of kMaxEventsPerFile needs new numbers here
    // and in the BIDS check below.
    EXPECT_TRUE(table.error().contains(QStringLiteral("line 100001: more than 100000 events"))) << table.error().toStdString();
    // A BIDS file's limit holds whatever columns its events are read from.
    std::string bids = "onset\tduration\trt\n";
    for (std::size_t i = 0; i <= kMaxEventsPerFile; ++i) bids += "1\t0\t0.5\n";
    EventReadOptions modulated;
    // Asking for a modulator makes the reader take values from a further column, and the limit
    // must hold there too.
    modulated.modulatorColumns = {"rt"};
    const Outcome<EventTable> many = parseEvents(bids, QStringLiteral("x"), modulated);
    ASSERT_FALSE(many.ok());
    EXPECT_TRUE(many.error().contains(QStringLiteral("line 100002: more than 100000 events"))) << many.error().toStdString();
}

// From a file: the name gives FSL's and AFNI's condition and marks .1D files
// as AFNI; refusals start with the path; the size limit is checked unread.
TEST(EventFile, ReadsFilesByPath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fsl = fileIn(folder, "faces.txt", "0 10 1\n");
    // The same content as faces.txt, so a different result can come only from the name.
    const QString afni = fileIn(folder, "houses.1D", "0 10 1\n");
    const QString bad = fileIn(folder, "bad events.tsv", "onset\tduration\n1\tx\n");
    // A spreadsheet's UTF-8 export starts with a byte order mark.
    const QString marked = fileIn(folder, "marked.tsv", "\xEF\xBB\xBFonset\tduration\ttrial_type\n1\t2\tgo\n");
    const QString large = folder.filePath(QStringLiteral("large.tsv"));
    QFile big(large);
    // Resizing extends the file to one byte over the limit without writing 64 MB from memory. The
    // constant sets the size, while the message checked below has the 64 MB written out.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(kMaxEventFileSize + 1));
    big.close();

    const Outcome<EventTable> faces = readEventFile(fsl, {});
    ASSERT_TRUE(faces.ok()) << faces.error().toStdString();
    // The condition is the file name without its ending: "faces.txt" gives "faces".
    EXPECT_EQ(describe(faces.value()), std::vector<std::string>{"faces: 0/10/1"});
    const Outcome<EventTable> houses = readEventFile(afni, {});
    ASSERT_TRUE(houses.ok()) << houses.error().toStdString();
    // Read as AFNI, the three numbers are three times in run 1, each with duration 0 and amplitude
    // 1. They stay in file order, so 1 comes after 10.
    EXPECT_EQ(describe(houses.value()), std::vector<std::string>{"houses: 0/0/1 10/0/1 1/0/1"});
    EXPECT_EQ(houses.value().notes, QStringList{"read as AFNI stim-times, run 1: its name ends in .1D"});
    const Outcome<EventTable> bom = readEventFile(marked, {});
    ASSERT_TRUE(bom.ok()) << bom.error().toStdString();
    EXPECT_EQ(describe(bom.value()), std::vector<std::string>{"go: 1/2/1"});

    const Outcome<EventTable> refused = readEventFile(bad, {});
    ASSERT_FALSE(refused.ok());
    // Compared whole to fix the order of the parts: path, line, reason, then the guessed format in
    // brackets.
    EXPECT_EQ(refused.error(), bad + QStringLiteral(": line 2: the duration \"x\" is not a finite number (read as a "
                                                    "BIDS events.tsv: its header names onset and duration)"));
    const Outcome<EventTable> tooLarge = readEventFile(large, {});
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_TRUE(tooLarge.error().startsWith(large + QStringLiteral(": larger than 64 MB"))) << tooLarge.error().toStdString();
    EXPECT_FALSE(readEventFile(folder.filePath(QStringLiteral("missing.tsv")), {}).ok());

    // With no rows left out there is no note. QString's comparison treats null and empty as equal,
    // so either would pass.
    EXPECT_EQ(skippedRowsNote(bad, 0), QString());
    // The count comes from the argument: this file has a single data row, yet the note says 2.
    EXPECT_EQ(skippedRowsNote(bad, 2), bad + QStringLiteral(": 2 rows with \"n/a\" in the onset, duration or modulation left out"));
}

// Several files: conditions in file order, notes per file that left rows out,
// all or nothing, and no two conditions of one name.
TEST(EventFile, ReadsSeveralFilesTogether) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Needed before the second faces.txt can be written into it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("other")));
    const QString bids = fileIn(folder, "events.tsv", "onset\tduration\ttrial_type\n1\t1\tgo\nn/a\t1\tgo\n");
    const QString faces = fileIn(folder, "faces.txt", "0 10 1\n");
    // The same file name in another folder, so both files give a condition called "faces".
    const QString again = fileIn(folder, "other/faces.txt", "5 10 1\n");
    const QString bad = fileIn(folder, "bad.txt", "0 x 1\n");

    const Outcome<EventSet> set = readEventFiles({bids, faces}, {});
    ASSERT_TRUE(set.ok()) << set.error().toStdString();
    // Ends the test on a wrong count, since the next lines index both conditions.
    ASSERT_EQ(set.value().conditions.size(), 2u);
    EXPECT_EQ(describe(set.value().conditions[0]), "go: 1/1/1");
    EXPECT_EQ(describe(set.value().conditions[1]), "faces: 0/10/1");
    // Each note starts with its file's path. They follow the order of the files, and within a file
    // the format note comes before the one on rows left out.
    EXPECT_EQ(set.value().notes,
              (QStringList{bids + ": read as a BIDS events.tsv: its header names onset and duration",
                           skippedRowsNote(bids, 1),
                           faces + ": read as FSL 3-column: three numbers a line, onset, duration and weight"}));

    const Outcome<EventSet> twice = readEventFiles({faces, again}, {});
    ASSERT_FALSE(twice.ok());
    // The error names the second file, where the clash shows up, not the first.
    EXPECT_EQ(twice.error(), again + QStringLiteral(": the condition \"faces\" comes from an earlier file too; rename one of the files"));
    // faces.txt is good and comes first, but the bad file after it still turns the whole result
    // into an error.
    const Outcome<EventSet> broken = readEventFiles({faces, bad}, {});
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().startsWith(bad + QStringLiteral(": line 1:"))) << broken.error().toStdString();
    // An empty list of files is an error, not an empty set.
    EXPECT_FALSE(readEventFiles({}, {}).ok());
}

} // namespace

namespace {

// A condition with its modulators: "name: onset/duration … | rt=0.5,0.7".
std::string describeModulated(const DesignCondition &condition) {
    // Starts from describe's text, so a condition without modulators gives the same string from
    // both helpers.
    std::string text = describe(condition);
    for (const DesignModulator &modulator : condition.modulators) {
        text += " | " + modulator.name + "=";
        for (std::size_t i = 0; i < modulator.values.size(); ++i) {
            char buffer[32];
            // The comma goes before each value but the first, giving "rt=0.5,0.7" with none at the
            // end.
            std::snprintf(buffer, sizeof buffer, "%s%g", i ? "," : "", modulator.values[i]);
            text += buffer;
        }
    }
    return text;
}

} // namespace

// Modulators and durations from other columns of a BIDS file: each
// condition's values in its events' order; rows the onset or the chosen
// duration column leave out take their modulator values with them.
TEST(EventFile, ReadsModulatorsAndDurationsFromColumns) {
    // The third row has no onset, so its 0.9 and 3 must go with it: "go" keeps two events and the
    // values 0.61 and 0.45. Were the 0.9 to stay, the values would no longer line up with the
    // events.
    const std::string text = "onset\tduration\ttrial_type\tresponse_time\tload\n"
                             "1\t0.5\tgo\t0.61\t2\n"
                             "4\t0.5\tstop\t0.4\t1\n"
                             "n/a\t0.5\tgo\t0.9\t3\n"
                             "9\t0.5\tgo\t0.45\t-1e-3\n";
    const struct {
        const char *name;
        std::vector<std::string> modulators;
        // Empty means the durations come from the usual "duration" column.
        std::string durationColumn;
        // Modulators stand in the order asked for, not that of the header: "load" comes first in
        // the second case though response_time is the earlier column.
        std::vector<std::string> expected;
    } cases[] = {
        {"one modulator", {"response_time"}, "",
         {"go: 1/0.5/1 9/0.5/1 | response_time=0.61,0.45", "stop: 4/0.5/1 | response_time=0.4"}},
        {"two, in the order asked", {"load", "response_time"}, "",
         {"go: 1/0.5/1 9/0.5/1 | load=2,-0.001 | response_time=0.61,0.45",
          "stop: 4/0.5/1 | load=1 | response_time=0.4"}},
        {"durations from the response time", {}, "response_time", {"go: 1/0.61/1 9/0.45/1", "stop: 4/0.4/1"}},
        {"both", {"load"}, "response_time", {"go: 1/0.61/1 9/0.45/1 | load=2,-0.001", "stop: 4/0.4/1 | load=1"}},
    };
    for (const auto &c : cases) {
        EventReadOptions options;
        options.modulatorColumns = c.modulators;
        options.durationColumn = c.durationColumn;
        const Outcome<EventTable> table = parseEvents(text, QStringLiteral("cond"), options);
        ASSERT_TRUE(table.ok()) << c.name << ": " << table.error().toStdString();
        std::vector<std::string> got;
        for (const DesignCondition &condition : table.value().conditions) got.push_back(describeModulated(condition));
        EXPECT_EQ(got, c.expected) << c.name;
        // The n/a onset is left out once, whichever columns are asked for.
        EXPECT_EQ(table.value().skippedRows, 1u) << c.name;
    }
    // A condition without a number in the column for any event is not
    // modulated by it; the others are.
    EventReadOptions modulated;
    // Both "stop" rows are n/a in rt, so that condition loses the rt modulator but keeps its two
    // events and its load values. A condition with numbers for just some of its events is refused
    // instead, as the next test shows.
    modulated.modulatorColumns = {"rt", "load"};
    const Outcome<EventTable> stops = parseEvents("onset\tduration\ttrial_type\trt\tload\n1\t0\tgo\t0.5\t1\n"
                                                  "2\t0\tstop\tn/a\t2\n3\t0\tgo\t0.7\t1\n4\t0\tstop\tn/a\t1\n",
                                                  QStringLiteral("c"), modulated);
    ASSERT_TRUE(stops.ok()) << stops.error().toStdString();
    ASSERT_EQ(stops.value().conditions.size(), 2u);
    EXPECT_EQ(describeModulated(stops.value().conditions[0]), "go: 1/0/1 3/0/1 | rt=0.5,0.7 | load=1,1");
    EXPECT_EQ(describeModulated(stops.value().conditions[1]), "stop: 2/0/1 4/0/1 | load=2,1");
    // A QStringList's contains looks for an equal entry, so the sentence must match in full; other
    // notes may stand beside it.
    EXPECT_TRUE(stops.value().notes.contains(
        QStringLiteral("no event of \"stop\" has a number in \"rt\": it has no modulator of that column")))
        << stops.value().notes.join(QLatin1Char('\n')).toStdString();
    // An n/a in the duration column leaves its row out, as one in "duration" does.
    EventReadOptions fromResponse;
    // The rt column replaces "duration" altogether: the first event lasts 0.5 though its duration
    // says 1, and the second row is left out for its n/a although its duration is a number.
    fromResponse.durationColumn = "rt";
    const Outcome<EventTable> missed = parseEvents("onset\tduration\trt\n1\t1\t0.5\n3\t1\tn/a\n", QStringLiteral("c"), fromResponse);
    ASSERT_TRUE(missed.ok()) << missed.error().toStdString();
    EXPECT_EQ(describe(missed.value()), std::vector<std::string>{"events: 1/0.5/1"});
    EXPECT_EQ(missed.value().skippedRows, 1u);
}

TEST(EventFile, RefusesModulatorsItCannotRead) {
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> modulators;
        std::string durationColumn;
        // Given for the FSL and AFNI rows, whose texts have no header to look a column up in; the
        // error must then name the format.
        std::optional<EventFormat> format;
        const char *message;
    } cases[] = {
        {"no such column", "onset\tduration\trt\n1\t1\t0.5\n", {"reaction"}, "", std::nullopt,
         "line 1: the header has no column \"reaction\" for a modulator"},
        {"no such duration column", "onset\tduration\n1\t1\n", {}, "rt", std::nullopt,
         "line 1: the header has no column \"rt\" for the durations"},
        {"n/a for some events of a condition", "onset\tduration\ttrial_type\trt\n1\t1\tgo\t0.5\n2\t1\tstop\tn/a\n3\t1\tgo\tn/a\n4\t1\tgo\tn/a\n",
         {"rt"}, "", std::nullopt,
         "line 4: the modulator \"rt\" is \"n/a\" for an event of \"go\" whose other events have numbers"},
        {"a word in a modulator", "onset\tduration\trt\n1\t1\tfast\n", {"rt"}, "", std::nullopt,
         "line 2: the modulator \"rt\" \"fast\" is not a finite number"},
        {"a negative duration column", "onset\tduration\trt\n1\t1\t-0.5\n", {}, "rt", std::nullopt,
         "line 2: the duration \"-0.5\" is negative"},
        {"an FSL file", "0 1 1\n", {"rt"}, "", EventFormat::Fsl,
         "read from a BIDS events.tsv's columns; this file is FSL 3-column"},
        {"an AFNI file", "1 2 3\n", {}, "rt", EventFormat::Afni,
         "read from a BIDS events.tsv's columns; this file is AFNI stim-times, run 1"},
    };
    for (const auto &c : cases) {
        // afniRun is left at its default, which the AFNI row's message shows to be run 1.
        EventReadOptions options;
        options.format = c.format;
        options.modulatorColumns = c.modulators;
        options.durationColumn = c.durationColumn;
        const Outcome<EventTable> table = parseEvents(c.text, QStringLiteral("cond"), options);
        ASSERT_FALSE(table.ok()) << c.name;
        EXPECT_TRUE(table.error().contains(QString::fromUtf8(c.message))) << c.name << ": " << table.error().toStdString();
    }
}
