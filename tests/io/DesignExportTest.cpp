#include "io/DesignExport.h"
#include "io/DesignJob.h"
#include "support/FileFixtures.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace {

DesignMatrix smallDesign() {
    DesignMatrix m;
    m.times = {0.0, 0.8, 1.6};
    m.columns = {{"faces", {0.0, 0.1 + 0.2, -1e-300}}, {"faces_derivative", {1.0 / 3.0, 2.5, -0.0}}};
    return m;
}

// The texts, byte for byte: header, separators, shortest round-trip numbers.
TEST(DesignExport, WritesEachTextFormat) {
    const DesignMatrix m = smallDesign();
    EXPECT_EQ(designText(m, SampleFormat::Csv),
              "time,faces,faces_derivative\n0,0,0.3333333333333333\n0.8,0.30000000000000004,2.5\n"
              "1.6,-1e-300,-0\n");
    EXPECT_EQ(designText(m, SampleFormat::Tsv),
              "time\tfaces\tfaces_derivative\n0\t0\t0.3333333333333333\n0.8\t0.30000000000000004\t2.5\n"
              "1.6\t-1e-300\t-0\n");
    EXPECT_EQ(designText(m, SampleFormat::Afni),
              "# column 0: faces\n# column 1: faces_derivative\n0 0.3333333333333333\n0.30000000000000004 2.5\n"
              "-1e-300 -0\n");
    EXPECT_EQ(designColumnText(m.columns[0]), "0\n0.30000000000000004\n-1e-300\n");
}

// Every value reads back as the same double.
TEST(DesignExport, ValuesRoundTrip) {
    DesignMatrix m;
    for (int i = 0; i < 200; ++i) m.times.push_back(i * 0.7);
    m.columns.push_back({"c", {}});
    for (int i = 0; i < 200; ++i) m.columns[0].values.push_back(std::sin(i * 1.234567) / 3.0);
    const std::string text = designColumnText(m.columns[0]);
    const char *at = text.data();
    for (double expected : m.columns[0].values) {
        double read = 0.0;
        const auto [end, error] = std::from_chars(at, text.data() + text.size(), read);
        ASSERT_EQ(error, std::errc());
        EXPECT_EQ(read, expected);
        at = end + 1;
    }
}

// A name with the separator or a quote stays one header field.
TEST(DesignExport, QuotesNamesThatWouldSplitTheHeader) {
    DesignMatrix m;
    m.times = {0.0};
    m.columns = {{"a,b", {1.0}}, {"say \"hi\"", {2.0}}, {"tab\there", {3.0}}};
    EXPECT_EQ(designText(m, SampleFormat::Csv), "time,\"a,b\",\"say \"\"hi\"\"\",tab\there\n0,1,2,3\n");
    EXPECT_EQ(designText(m, SampleFormat::Tsv), "time\ta,b\t\"say \"\"hi\"\"\"\t\"tab\there\"\n0\t1\t2\t3\n");
}

// FSL: a new folder appears whole, with one EV per regressor; in an existing
// folder other files are left alone.
TEST(DesignExport, WritesFslFolders) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const DesignMatrix m = smallDesign();
    const QString fresh = parent.filePath(QStringLiteral("evs"));
    ASSERT_EQ(writeDesign(m, SampleFormat::Fsl, fresh), QString());
    EXPECT_EQ(entriesOf(parent.path()), QStringList{QStringLiteral("evs")});
    EXPECT_EQ(treeOf(fresh), (QMap<QString, QByteArray>{{"faces.txt", "0\n0.30000000000000004\n-1e-300\n"},
                                                         {"faces_derivative.txt", "0.3333333333333333\n2.5\n-0\n"}}));

    ASSERT_TRUE(writeFile(parent.filePath(QStringLiteral("evs/notes.md")), "mine"));
    DesignMatrix changed = m;
    changed.columns[0].values = {1.0, 2.0, 3.0};
    ASSERT_EQ(writeDesign(changed, SampleFormat::Fsl, fresh), QString());
    EXPECT_EQ(contentOf(parent.filePath(QStringLiteral("evs/faces.txt"))), "1\n2\n3\n");
    EXPECT_EQ(contentOf(parent.filePath(QStringLiteral("evs/notes.md"))), "mine");
}

// A failure part way leaves nothing changed: the files written before it get
// their old content back, new ones are removed, and a new folder never
// appears; the message names the file and the reason.
TEST(DesignExport, FailedWritesChangeNothing) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString existing = parent.filePath(QStringLiteral("evs"));
    ASSERT_TRUE(QDir().mkdir(existing));
    ASSERT_TRUE(writeFile(existing + QStringLiteral("/faces.txt"), "old"));
    // The second EV's name is taken by a folder.
    ASSERT_TRUE(QDir().mkdir(existing + QStringLiteral("/faces_derivative.txt")));
    const auto before = treeOf(parent.path());
    const QString problem = writeDesign(smallDesign(), SampleFormat::Fsl, existing);
    EXPECT_TRUE(problem.contains(QStringLiteral("faces_derivative.txt: it is a folder"))) << problem.toStdString();
    EXPECT_EQ(treeOf(parent.path()), before);

    const QString fresh = parent.filePath(QStringLiteral("new"));
    {
        const FileSizeLimit fullDisk(8);
        const QString full = writeDesign(smallDesign(), SampleFormat::Fsl, fresh);
        EXPECT_TRUE(full.startsWith(QStringLiteral("cannot write ") + fresh + QStringLiteral("/faces.txt: ")))
            << full.toStdString();
        const QString csv = writeDesign(smallDesign(), SampleFormat::Csv, parent.filePath(QStringLiteral("d.csv")));
        EXPECT_TRUE(csv.contains(QStringLiteral("File too large"))) << csv.toStdString();
    }
    EXPECT_EQ(treeOf(parent.path()), before);

    DesignMatrix slash = smallDesign();
    slash.columns[0].name = "a/b";
    EXPECT_TRUE(writeDesign(slash, SampleFormat::Fsl, fresh).contains(QStringLiteral("\"a/b\" cannot be a file name")));
    ASSERT_TRUE(writeFile(parent.filePath(QStringLiteral("plain")), "x"));
    EXPECT_TRUE(writeDesign(smallDesign(), SampleFormat::Fsl, parent.filePath(QStringLiteral("plain")))
                    .contains(QStringLiteral("this is a file")));
    EXPECT_TRUE(writeDesign(smallDesign(), SampleFormat::Csv, existing).contains(QStringLiteral("it is a folder")));
}

ParameterValues defaultValues() {
    ParameterValues v{};
    for (const ParameterInfo &row : kParameters) v[parameterIndex(row.id)] = row.defaultValue;
    return v;
}

// From events files to a written design: the run long enough for the last
// event and the kernel unless given; a bad file or a design the parameters
// cannot make writes nothing; a failed write says so as such.
TEST(DesignJob, ReadsBuildsAndWrites) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString events = folder.filePath(QStringLiteral("events.tsv"));
    ASSERT_TRUE(writeFile(events, "onset\tduration\ttrial_type\n0\t10\tgo\nn/a\t1\tgo\n20\t0\tstop\n"));
    DesignJob job;
    job.eventPaths = {events};
    job.exportPath = folder.filePath(QStringLiteral("design.tsv"));
    job.format = SampleFormat::Tsv;
    job.design.derivatives = true;
    const DesignJobResult done = runDesignJob(defaultValues(), job);
    ASSERT_EQ(done.status, DesignJobResult::Status::Written) << done.error.toStdString();
    // How the file was read, and the row left out.
    EXPECT_EQ(done.notes.size(), 2);
    const QList<QByteArray> lines = contentOf(job.exportPath).split('\n');
    EXPECT_EQ(lines[0], "time\tgo\tgo_derivative\tgo_dispersion\tstop\tstop_derivative\tstop_dispersion");
    EXPECT_EQ(lines.size(), 26 + 2); // ceil((20 + 32) / 2) rows, the header and the final line break

    job.volumes = 5;
    ASSERT_EQ(runDesignJob(defaultValues(), job).status, DesignJobResult::Status::Written);
    EXPECT_EQ(contentOf(job.exportPath).count('\n'), 6);

    const auto before = treeOf(folder.path());
    DesignJob bad = job;
    bad.eventPaths = {folder.filePath(QStringLiteral("missing.tsv"))};
    EXPECT_EQ(runDesignJob(defaultValues(), bad).status, DesignJobResult::Status::BadInput);
    ParameterValues negative = defaultValues();
    negative[parameterIndex(Parameter::Ratio)] = 0.5;
    const DesignJobResult refused = runDesignJob(negative, job);
    EXPECT_EQ(refused.status, DesignJobResult::Status::BadInput);
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("cannot make the design: the area of the HRF"))) << refused.error.toStdString();
    DesignJob unwritable = job;
    unwritable.exportPath = folder.path();
    EXPECT_EQ(runDesignJob(defaultValues(), unwritable).status, DesignJobResult::Status::WriteFailed);
    EXPECT_EQ(treeOf(folder.path()), before);
}

} // namespace
