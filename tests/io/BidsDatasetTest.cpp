#include "io/BidsDataset.h"
#include "io/DesignJob.h"
#include "support/FileFixtures.h"
#include "support/NiftiFixtures.h"

#include <nifti1.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

// Two subjects: sub-01 with two runs (a gzipped NIfTI-1 whose events start
// with a byte order mark, a plain NIfTI-2 in milliseconds), sub-02 with one
// run in a session (a gzipped NIfTI-2). The TR comes from the root's sidecar
// (2 s) for sub-01; for sub-02 the subject's sidecar says 3 s and the run's
// own 1.5 s, which is nearer and wins.
class BidsDataset : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString root;

    void SetUp() override {
        root = folder.filePath("ds");
        ASSERT_TRUE(QDir().mkpath(root + "/sub-01/func"));
        ASSERT_TRUE(QDir().mkpath(root + "/sub-02/ses-1/func"));
        ASSERT_TRUE(writeFile(root + "/dataset_description.json", R"({"Name": "t", "BIDSVersion": "1.8.0"})"));
        ASSERT_TRUE(writeFile(root + "/task-x_bold.json", R"({"RepetitionTime": 2.0, "TaskName": "x"})"));
        ASSERT_TRUE(writeFile(root + "/sub-02/sub-02_task-x_bold.json", R"({"RepetitionTime": 3.0})"));
        const QString s1 = root + "/sub-01/func/sub-01_task-x_run-";
        ASSERT_TRUE(writeFile(s1 + "1_events.tsv", "\xEF\xBB\xBFonset\tduration\ttrial_type\n2\t1\tgo\n10\t0\tstop\n"));
        ASSERT_TRUE(writeImage(s1 + "1_bold.nii.gz", niftiHeader(1, 20, 2.0, NIFTI_UNITS_SEC)));
        ASSERT_TRUE(writeFile(s1 + "2_events.tsv", "onset\tduration\ttrial_type\n4\t2\tgo\n"));
        ASSERT_TRUE(writeImage(s1 + "2_bold.nii", niftiHeader(2, 25, 2000.0, NIFTI_UNITS_MSEC)));
        const QString s2 = root + "/sub-02/ses-1/func/sub-02_ses-1_task-x_run-1";
        ASSERT_TRUE(writeFile(s2 + "_events.tsv", "onset\tduration\ttrial_type\n3\t0.5\tgo\n"));
        ASSERT_TRUE(writeImage(s2 + "_bold.nii.gz", niftiHeader(2, 30, 1.5, NIFTI_UNITS_SEC)));
        ASSERT_TRUE(writeFile(s2 + "_bold.json", R"({"RepetitionTime": 1.5})"));
    }
};

TEST_F(BidsDataset, FindsEachRunWithItsTrAndVolumes) {
    struct Expected {
        const char *name;
        double tr;
        std::size_t volumes;
    };
    const Expected all[] = {{"sub-01_task-x_run-1", 2.0, 20}, {"sub-01_task-x_run-2", 2.0, 25},
                            {"sub-02_ses-1_task-x_run-1", 1.5, 30}};
    struct Case {
        const char *name;
        QString path;
        BidsSelection selection;
        std::vector<int> expected; // indices into all
    };
    const Case cases[] = {
        {"the root", root, {}, {0, 1, 2}},
        {"a subject", root + "/sub-01", {}, {0, 1}},
        {"a session", root + "/sub-02/ses-1", {}, {2}},
        {"a func folder", root + "/sub-02/ses-1/func", {}, {2}},
        {"one image", root + "/sub-01/func/sub-01_task-x_run-2_bold.nii", {}, {1}},
        {"run 01 is run 1", root, {"x", "sub-01", "", "01"}, {0}},
        {"a session chosen", root, {"", "", "ses-1", ""}, {2}},
        {"a subject chosen", root, {"", "02", "", ""}, {2}},
    };
    for (const Case &c : cases) {
        const Outcome<std::vector<BidsRun>> runs = findBidsRuns(c.path, c.selection, std::nullopt);
        ASSERT_TRUE(runs.ok()) << c.name << ": " << runs.error().toStdString();
        ASSERT_EQ(runs.value().size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const BidsRun &run = runs.value()[i];
            const Expected &e = all[c.expected[i]];
            EXPECT_EQ(run.name.toStdString(), e.name) << c.name;
            EXPECT_EQ(run.tr, e.tr) << c.name << ", " << e.name;
            EXPECT_EQ(run.volumes, e.volumes) << c.name << ", " << e.name;
            EXPECT_TRUE(run.notes.isEmpty()) << c.name;
        }
    }
}

// Each run's design is the exact one of its events at its TR and volumes:
// the events read through the BOM and built again by hand.
TEST_F(BidsDataset, EachRunsDesignIsItsEventsAtItsTrAndVolumes) {
    const Outcome<std::vector<BidsRun>> runs = findBidsRuns(root, {}, std::nullopt);
    ASSERT_TRUE(runs.ok()) << runs.error().toStdString();
    const std::vector<std::vector<DesignCondition>> byHand = {
        {{"go", {{2, 1, 1}}}, {"stop", {{10, 0, 1}}}},
        {{"go", {{4, 2, 1}}}},
        {{"go", {{3, 0.5, 1}}}},
    };
    ASSERT_EQ(runs.value().size(), byHand.size());
    for (std::size_t i = 0; i < byHand.size(); ++i) {
        const BidsRun &run = runs.value()[i];
        ParameterValues values{};
        for (const ParameterInfo &row : kParameters) values[parameterIndex(row.id)] = row.defaultValue;
        values[parameterIndex(Parameter::Tr)] = run.tr;
        DesignJob job;
        job.eventPaths = QStringList{run.eventsPath};
        job.volumes = run.volumes;
        const DesignJobInput input = readDesignJob(values, job);
        ASSERT_TRUE(input.error.isEmpty()) << input.error.toStdString();
        DesignOptions options;
        options.volumes = run.volumes;
        const DesignBuild expected = buildDesignMatrix(values, byHand[i], options);
        ASSERT_TRUE(expected.ok());
        ASSERT_EQ(input.matrix.columns.size(), expected.matrix.columns.size()) << run.name.toStdString();
        EXPECT_EQ(input.matrix.times, expected.matrix.times);
        for (std::size_t k = 0; k < expected.matrix.columns.size(); ++k) {
            EXPECT_EQ(input.matrix.columns[k].name, expected.matrix.columns[k].name);
            EXPECT_EQ(input.matrix.columns[k].values, expected.matrix.columns[k].values) << run.name.toStdString();
        }
    }
}

TEST_F(BidsDataset, RefusesARunByNameOrUsesTheTrGiven) {
    const QString run1 = root + "/sub-01/func/sub-01_task-x_run-1";
    struct Case {
        const char *name;
        std::function<bool()> spoil;
        const char *message;
        const char *note; // with --tr=2
    };
    const Case cases[] = {
        {"no sidecar TR", [&] { return QFile::remove(root + "/task-x_bold.json"); },
         "run sub-01_task-x_run-1: no RepetitionTime in its sidecars",
         "run sub-01_task-x_run-1: no RepetitionTime in its sidecars (*_bold.json from the dataset's root down); --tr's "
         "2 s is used"},
        {"no image", [&] { return QFile::remove(run1 + "_bold.nii.gz"); }, "run sub-01_task-x_run-1: no image", nullptr},
        {"an image that is no NIfTI", [&] { return QFile::remove(run1 + "_bold.nii.gz") && writeFile(run1 + "_bold.nii", "not an image"); },
         "run sub-01_task-x_run-1: ", nullptr},
        {"the image's TR differs",
         [&] { return writeImage(run1 + "_bold.nii.gz", niftiHeader(1, 20, 2.5, NIFTI_UNITS_SEC)); },
         "run sub-01_task-x_run-1: the image's TR (2.5 s) differs from the sidecar's RepetitionTime (2 s)",
         "run sub-01_task-x_run-1: the image's TR (2.5 s) differs from the sidecar's RepetitionTime (2 s); --tr's 2 s "
         "is used"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.spoil()) << c.name;
        const Outcome<std::vector<BidsRun>> refused = findBidsRuns(root, {}, std::nullopt);
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_TRUE(refused.error().startsWith(QLatin1String(c.message))) << c.name << ": " << refused.error().toStdString();
        const Outcome<std::vector<BidsRun>> given = findBidsRuns(root, {}, 2.0);
        if (c.note) {
            ASSERT_TRUE(given.ok()) << c.name << ": " << given.error().toStdString();
            EXPECT_EQ(given.value()[0].tr, 2.0);
            EXPECT_EQ(given.value()[0].notes, QStringList{QString::fromUtf8(c.note)}) << c.name;
        } else {
            EXPECT_FALSE(given.ok()) << c.name << ": --tr cannot stand in for an image";
        }
        SetUp(); // the dataset whole again for the next case
    }
    // A --tr that differs from a sound run's sidecar is used with a note.
    const Outcome<std::vector<BidsRun>> other = findBidsRuns(root + "/sub-02", {}, 1.0);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.value()[0].notes,
              QStringList{"run sub-02_ses-1_task-x_run-1: --tr's 1 s is used over the sidecar's RepetitionTime (1.5 s)"});
    // No run chosen, and a path that is no dataset.
    EXPECT_TRUE(findBidsRuns(root, {"y", "", "", ""}, std::nullopt).error().startsWith(QLatin1String("--bids: no run")));
    EXPECT_FALSE(findBidsRuns(root + "/task-x_bold.json", {}, std::nullopt).ok());
}

} // namespace
