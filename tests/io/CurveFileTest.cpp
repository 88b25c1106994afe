#include "io/CurveFile.h"
#include "text/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Writes a fixture file into the folder and returns its path.
QString writeFile(const QTemporaryDir &folder, const char *name, const QByteArray &content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    file.write(content);
    return path;
}

QByteArray repeated(const char *line, int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

CurveReadOptions withColumn(const char *column) { return {column, std::nullopt}; }
CurveReadOptions withInterval(double interval) { return {std::nullopt, interval}; }

} // namespace

TEST(CurveFile, ReadsTablesAndOneValueALine) {
    const struct {
        const char *name;
        QByteArray content;
        CurveReadOptions options;
        bool hasHeader;
        std::vector<std::string> valueColumns;
        std::optional<std::string> chosenColumn;
        std::vector<double> times;
        std::vector<double> values;
    } cases[] = {
        // "hrf" wins over the other columns.
        {"export.csv", "time,response,hrf\n0,1,0\n0.5,2,1\n1,3,0.5\n1.5,4,-0.25\n", {}, true,
         {"response", "hrf"}, "hrf", {0, 0.5, 1, 1.5}, {0, 1, 0.5, -0.25}},
        // The only other column, after a spreadsheet's byte order mark, with CRLF lines.
        {"spm.tsv", "\xEF\xBB\xBFtime\tspm\r\n0\t0\r\n\r\n2\t0.125\r\n4\t-1e-3\r\n6\t0\r\n", {}, true, {"spm"}, "spm",
         {0, 2, 4, 6}, {0, 0.125, -1e-3, 0}},
        // R's write.csv(row.names = FALSE): names and fields quoted as RFC 4180 quotes them.
        {"r.csv", "\"time\",\"hrf\"\n0,\"0\"\n1,0.5\n2,\"1\"\n3 , \"0.25\" \n", {}, true, {"hrf"}, "hrf", {0, 1, 2, 3},
         {0, 0.5, 1, 0.25}},
        // R's write.csv with its row names, and pandas' to_csv with its index: the
        // column without a name is passed over, whatever it holds.
        {"rownames.csv", "\"\",\"time\",\"hrf\"\n\"1\",0,0\n\"b\",1,0.5\n\"3\",2,1\n\"4\",3,0.25\n", {}, true, {"hrf"},
         "hrf", {0, 1, 2, 3}, {0, 0.5, 1, 0.25}},
        {"index.tsv", "\ttime\tx\n0\t0\t1\n1\t1\t2\n2\t2\t3\n3\t3\t4\n", {}, true, {"x"}, "x", {0, 1, 2, 3},
         {1, 2, 3, 4}},
        // Several columns and no "hrf": the caller names one; times may start below 0.
        {"two.csv", "a,time,b\n9,-1,1\n8,0,2\n7,1,3\n6,2.5,4\n", withColumn("b"), true, {"a", "b"}, std::nullopt,
         {-1, 0, 1, 2.5}, {1, 2, 3, 4}},
        // A header in a file whose name does not say table: tabs, then commas.
        {"curve.dat", "time\thrf\n0\t1\n1\t2\n2\t3\n3\t4\n", withInterval(9), true, {"hrf"}, "hrf", {0, 1, 2, 3},
         {1, 2, 3, 4}},
        {"curve.txt", "time,x\n0,1\n1,2\n2,3\n3,4\n", {}, true, {"x"}, "x", {0, 1, 2, 3}, {1, 2, 3, 4}},
        // pandas' and R's capitals: "Time" is the time column, "HRF" the preferred one.
        {"pandas.csv", "Time,other,HRF\n0,9,1\n1,9,2\n2,9,3\n3,9,4\n", {}, true, {"other", "HRF"}, "HRF",
         {0, 1, 2, 3}, {1, 2, 3, 4}},
        // One value a line: comments and blank lines skipped, CRLF lines.
        {"afni.1D", "# from 3dDeconvolve\n0\n\n 0.5\n1\n# end\n0.25\n", withInterval(0.5), false, {}, std::nullopt,
         {0, 0.5, 1, 1.5}, {0, 0.5, 1, 0.25}},
        {"crlf.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n", withInterval(2), false, {}, std::nullopt, {0, 2, 4, 6, 8},
         {1, 2, 3, 4, 5}},
        // Not a header: the first field is a number, or the line a comment.
        {"noheader.txt", "# time,hrf\n1\n2\n3\n4\n", withInterval(0.1), false, {}, std::nullopt,
         {0, 0.1, 0.2, 0.30000000000000004}, {1, 2, 3, 4}},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const QString path = writeFile(folder, c.name, c.content);
        const Outcome<CurveFileShape> shape = inspectCurveFile(path);
        ASSERT_TRUE(shape.ok()) << c.name << ": " << shape.error().toStdString();
        EXPECT_EQ(shape.value().hasHeader, c.hasHeader) << c.name;
        EXPECT_EQ(shape.value().needsInterval, !c.hasHeader) << c.name;
        EXPECT_EQ(shape.value().valueColumns, c.valueColumns) << c.name;
        EXPECT_EQ(shape.value().chosenColumn, c.chosenColumn) << c.name;

        const Outcome<Curve> curve = readCurve(path, c.options);
        ASSERT_TRUE(curve.ok()) << c.name << ": " << curve.error().toStdString();
        EXPECT_EQ(curve.value().times, c.times) << c.name;
        EXPECT_EQ(curve.value().values, c.values) << c.name;
    }
}

// Every refusal starts with the path and names the line where there is one.
// Those that do not depend on the options are refused by inspectCurveFile too,
// with the same message.
TEST(CurveFile, RefusesBadFilesSayingWhy) {
    enum class Kind { Text, Sparse, Missing, Folder };
    const QByteArray fourValues = "1\n2\n3\n4\n";
    const QByteArray twoColumns = "time,a,b\n0,1,2\n1,1,2\n2,1,2\n3,1,2\n";
    const struct {
        const char *name;
        QByteArray content;
        CurveReadOptions options;
        bool inspectRefuses;
        const char *message;
        Kind kind = Kind::Text;
    } cases[] = {
        {"word.csv", "time,hrf\n0,1\n1,abc\n2,3\n3,4\n", {}, true, "line 3: \"abc\" is not a number"},
        {"short.csv", "time,hrf\n0,1\n1\n2,3\n3,4\n", {}, true, "line 3: 1 values, but the header names 2"},
        {"word.1D", "# c\n1\n\n2\nx\n", withInterval(1), true, "line 5: \"x\" is not a number"},
        {"pairs.txt", "0,1\n1,2\n2,3\n3,4\n", withInterval(1), true, "line 1: \"0,1\" is not a number"},
        {"rows.1D", "# c\n\n1 2\n3 4\n", withInterval(1), true,
         "line 3: 2 values; the file should hold one value a line"},
        {"ragged.1D", "1\n2\n3 4\n", withInterval(1), true, "line 3: 2 values, but line 1 has 1"},
        // The blank line is counted: the message names the line in the file.
        {"back.csv", "time,hrf\n0,1\n1,2\n\n1,3\n2,4\n", {}, true,
         "line 5: the time 1 is not after the time before it, 1; times must increase"},
        {"down.tsv", "time\thrf\n0\t1\n2\t2\n1\t3\n3\t4\n", {}, true,
         "line 4: the time 1 is not after the time before it, 2; times must increase"},
        {"nantime.csv", "time,hrf\n0,1\nnan,2\n2,3\n3,4\n", {}, true, "line 3: the time nan is not a finite number"},
        {"infvalue.csv", "time,hrf\n0,1\n1,2\n\n2,-inf\n3,4\n", {}, false,
         "line 5: the value -inf is not a finite number"},
        {"nanvalue.1D", "1\n2\n3\nNaN\n", withInterval(1), false, "line 4: the value nan is not a finite number"},
        {"three.1D", "1\n2\n3\n", withInterval(1), true, "3 values; a curve needs at least 4"},
        {"three.csv", "time,hrf\n0,1\n1,2\n2,3\n", {}, true, "3 values; a curve needs at least 4"},
        {"many.1D", repeated("0\n", (1 << 20) + 1), withInterval(1), true,
         "1048577 values; a curve may have at most 1048576"},
        {"empty.csv", "", {}, true, "no header line: the file is empty"},
        {"notime.csv", "t,hrf\n0,1\n", {}, true, "no \"time\" column; the columns are \"t\", \"hrf\""},
        {"twotimes.csv", "time,TIME,hrf\n0,0,1\n1,1,2\n2,2,3\n3,3,4\n", {}, true,
         "\"time\", \"TIME\" are all the time column; name only one \"time\""},
        // Bytes that are no text are not quoted back as mojibake.
        {"picture.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}, true, "a binary file, not text"},
        {"latin1.1D", "# \xb5s\n1\n2\n3\n4\n", withInterval(1), true, "not UTF-8 text"},
        {"onlytime.csv", "time\n0\n1\n2\n3\n", {}, true, "no column of values besides \"time\""},
        {"choose.csv", twoColumns, {}, false, "several columns of values (\"a\", \"b\"); choose one"},
        {"unknown.csv", twoColumns, withColumn("c"), false,
         "no column of values named \"c\"; the columns of values are \"a\", \"b\""},
        {"timecol.csv", twoColumns, withColumn("time"), false,
         "no column of values named \"time\"; the columns of values are \"a\", \"b\""},
        {"nointerval.1D", fourValues, withColumn("hrf"), false,
         "one value a line: the sampling interval (seconds between values) is needed"},
        {"zero.1D", fourValues, withInterval(0), false,
         "the sampling interval must be a finite number of seconds above 0, not 0"},
        {"negative.1D", fourValues, withInterval(-0.5), false,
         "the sampling interval must be a finite number of seconds above 0, not -0.5"},
        {"nan.1D", fourValues, withInterval(kNan), false,
         "the sampling interval must be a finite number of seconds above 0, not nan"},
        {"inf.1D", fourValues, withInterval(kInf), false,
         "the sampling interval must be a finite number of seconds above 0, not inf"},
        // The last time would overflow.
        {"huge.1D", fourValues, withInterval(std::numeric_limits<double>::max() / 2), false,
         "the sampling interval must be a finite number of seconds above 0, not 8.9884656743115785e+307"},
        {"big.1D", {}, withInterval(1), true, "larger than 64 MB; not read", Kind::Sparse},
        {"missing.csv", {}, {}, true, "No such file or directory", Kind::Missing},
        {"folder.csv", {}, {}, true, "it is a folder", Kind::Folder},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        QString path = folder.filePath(c.name);
        switch (c.kind) {
        case Kind::Text:
            path = writeFile(folder, c.name, c.content);
            break;
        case Kind::Sparse: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kMaxCurveFileSize + (std::int64_t{1} << 20)));
            break;
        }
        case Kind::Missing:
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir(folder.path()).mkdir(c.name));
            break;
        }
        const QString message = path + ": " + c.message;
        const Outcome<Curve> curve = readCurve(path, c.options);
        ASSERT_FALSE(curve.ok()) << c.name;
        EXPECT_EQ(curve.error(), message) << c.name;
        const Outcome<CurveFileShape> shape = inspectCurveFile(path);
        EXPECT_EQ(shape.ok(), !c.inspectRefuses) << c.name;
        if (c.inspectRefuses && !shape.ok()) {
            EXPECT_EQ(shape.error(), message) << c.name;
        }
    }
}

// Whether a file is UTF-8 text is decided without Qt, so that the command
// line's front reads a curve file as the file layer does; the verdict is Qt's
// decoder's, which reads a whole file and so lets a sequence cut short at the
// very end pass while it waits for the rest.
TEST(CurveFile, TextProblemGivesQtDecodersVerdict) {
    const std::string_view texts[] = {
        "plain", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBF\xBE", "a\xEF\xBB\xBFz",
        // Overlong forms, surrogates, past U+10FFFF, stray continuation bytes.
        "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF", "\xF8\x88\x80\x80\x80",
        // Cut short at the end, whatever the missing bytes would have made.
        "a\xC2", "\xE0\x80", "\xED\xA0", "\xF4\x90", "\xF0\x9F\x98",
        // Cut short before the end, or by a lead byte no sequence starts with.
        "\xC2" "a", "\xC2\xC2", "\xE0\x41", "a\xC0", "\xC1", "\xF5",
    };
    for (const std::string_view text : texts) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        EXPECT_EQ(textProblem(text).has_value(), decoder.hasError()) << QByteArray(text.data(), text.size()).toHex().toStdString();
    }
    EXPECT_EQ(textProblem(std::string_view("a\0b", 3)), "a binary file, not text");
}
