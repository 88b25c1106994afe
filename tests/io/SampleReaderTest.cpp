/*
 * Checks how text becomes a SampleTable, using small literal inputs so that the reader is tested
 * apart from the exporter. The first test covers what is accepted, the second the exact message
 * for each kind of bad content, and the third what reading from a path adds. Results arrive as an
 * Outcome: ok() is checked first, then either the value or the error is used.
 */
#include "io/SampleReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(SampleReader, ReadsColumnsByNameAndHeaderlessRows) {
    // Numbers as read everywhere: white space around them is no part of them.
    const Outcome<SampleTable> csv = parseSamples("b,a\r\n1, -0\r\n\r\n2.5 ,nan\r\n", SampleFormat::Csv);
    // The text has CRLF line ends, a blank line and spaces beside numbers; none of them may add a
    // row or spoil a value.
    ASSERT_TRUE(csv.ok()) << csv.error().toStdString();
    EXPECT_EQ(*csv.value().column("b"), (std::vector<float>{1.0f, 2.5f}));
    // Checked before the pointer is used, as an unknown name gives null, which the lookup of "c"
    // below shows.
    ASSERT_NE(csv.value().column("a"), nullptr);
    // -0 equals 0 in a comparison, so only the sign bit proves that the minus survived.
    EXPECT_TRUE(std::signbit(csv.value().column("a")->at(0)));
    EXPECT_TRUE(std::isnan(csv.value().column("a")->at(1)));
    EXPECT_EQ(csv.value().column("c"), nullptr);

    const Outcome<SampleTable> afni = parseSamples("# a comment\n 1\t-2 \n\n3  4\n# end\n", SampleFormat::Afni);
    ASSERT_TRUE(afni.ok()) << afni.error().toStdString();
    EXPECT_TRUE(afni.value().names.empty());
    // Columns are stored one after another, not by rows: the lines "1 -2" and "3 4" become {1, 3}
    // and {-2, 4}. Leading blanks and the double space make no empty values.
    EXPECT_EQ(afni.value().columns, (std::vector<std::vector<float>>{{1.0f, 3.0f}, {-2.0f, 4.0f}}));

    // Quoted as RFC 4180 quotes fields: a separator or a doubled quote inside.
    const Outcome<SampleTable> quoted =
        parseSamples("\"time\",\"a, \"\"b\"\"\",c\n\"1\", 2 ,3\n", SampleFormat::Csv);
    ASSERT_TRUE(quoted.ok()) << quoted.error().toStdString();
    EXPECT_EQ(quoted.value().names, (std::vector<std::string>{"time", "a, \"b\"", "c"}));
    ASSERT_EQ(quoted.value().columns.size(), 3u);
    EXPECT_EQ(quoted.value().columns[0], std::vector<float>{1.0f});
    EXPECT_EQ(quoted.value().columns[1], std::vector<float>{2.0f});

    // Only a header, or only comments: no samples, which a model may give.
    const Outcome<SampleTable> headerOnly = parseSamples("time,hrf\n", SampleFormat::Csv);
    ASSERT_TRUE(headerOnly.ok());
    EXPECT_EQ(headerOnly.value().rowCount(), 0u);
    EXPECT_EQ(headerOnly.value().names.size(), 2u);
    const Outcome<SampleTable> empty = parseSamples("# nothing\n", SampleFormat::Fsl);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value().rowCount(), 0u);
}

TEST(SampleReader, RefusesBadContentNamingTheLine) {
    const struct {
        SampleFormat format;
        const char *text;
        const char *message;
    } cases[] = {
        {SampleFormat::Csv, "", "no header line: the file is empty"},
        {SampleFormat::Csv, "time,,hrf\n", "line 1: a column has no name"},
        // Only the first column may be unnamed (row names), and it counts in a row's length.
        {SampleFormat::Csv, ",\n", "line 1: a column has no name"},
        {SampleFormat::Csv, ",a\nx,1\ny\n", "line 3: 1 values, but the header names 2"},
        {SampleFormat::Tsv, "\na\tb\ta\n", "line 2: the column \"a\" is named twice"},
        {SampleFormat::Csv, "a,b\n1,2\n3\n", "line 3: 1 values, but the header names 2"},
        {SampleFormat::Tsv, "a\tb\n1,2\n", "line 2: 1 values, but the header names 2"},
        {SampleFormat::Csv, "a,b\n1,x\n", "line 2: \"x\" is not a number"},
        {SampleFormat::Csv, "a,b\n1, 2 x\n", "line 2: \" 2 x\" is not a number"},
        {SampleFormat::Csv, "a\n\"1\n", "line 2: a quoted field is not closed, or text follows its closing quote"},
        {SampleFormat::Csv, "\"a\"b\n1\n", "line 1: a quoted field is not closed, or text follows its closing quote"},
        {SampleFormat::Csv, "a\n\"x\"\n", "line 2: \"x\" is not a number"},
        {SampleFormat::Csv, "a\n1\n\n-1e39\n", "line 4: \"-1e39\" is beyond single precision's range"},
        {SampleFormat::Afni, "# c\n1\n2 3\n", "line 3: 2 values, but line 2 has 1"},
        {SampleFormat::Fsl, "1\nhrf\n", "line 2: \"hrf\" is not a number"},
        {SampleFormat::Afni, "1 # trailing comment\n", "line 1: \"#\" is not a number"},
    };
    for (const auto &c : cases) {
        const Outcome<SampleTable> read = parseSamples(c.text, c.format);
        // Fatal, because an error text can be expected only from a failed read.
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error().toStdString(), c.message) << c.text;
    }
}

TEST(SampleReader, FileMessagesNameThePath) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bad.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a\n1\nz\n");
    // Closing flushes the buffered text, so the reader opens a complete file.
    file.close();
    EXPECT_EQ(readSamples(path).error(), path + ": line 3: \"z\" is not a number");
    // The format given wins over the extension.
    EXPECT_TRUE(readSamples(path, SampleFormat::Fsl).error().endsWith("line 1: \"a\" is not a number"));
    // This file is never created, yet the message is about the format: the name is judged before
    // the file is opened.
    const QString unknown = folder.filePath("samples.dat");
    EXPECT_EQ(readSamples(unknown).error(), unknown + ": cannot tell the format from the file name");
}
