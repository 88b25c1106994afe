// File ▸ Save Events… and File ▸ Open BIDS Run… (a run, or runs as one
// session) through the real window.

#include "app/design/DesignActions.h"
#include "app/design/GeneratorDialog.h"
#include "app/design/DesignPanel.h"
#include "app/design/efficiency/EfficiencyActions.h"
#include "app/design/efficiency/EfficiencyModel.h"
#include "cli/CommandLineDriver.h"
#include "app/window/MainWindow.h"
#include "document/HrfDocument.h"
#include "io/EventSet.h"
#include "io/EventWriter.h"
#include "support/CommandLineRun.h"
#include "support/EventChecks.h"
#include "support/FileFixtures.h"
#include "support/FloatBits.h"
#include "support/MessageBoxCatcher.h"
#include "support/NiftiFixtures.h"

#include <nifti1.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

class EventFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
    }
    QString write(const QString &name, const QByteArray &bytes) const {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    DesignActions &design() const { return window->design(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

// Answers the next list the window asks to choose from: records its label
// and items, then picks `choice` (nothing: cancels).
class ChoiceAnswerer : public QObject {
public:
    explicit ChoiceAnswerer(std::optional<QString> choice) : choice_(std::move(choice)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            label = dialog->labelText();
            items = dialog->comboBoxItems();
            if (choice_) {
                dialog->setTextValue(*choice_);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        poll_.start(5);
    }
    QString label;
    QStringList items;

private:
    std::optional<QString> choice_;
    QTimer poll_;
};

} // namespace

// Save Events is offered once there are events, and writes the window's
// design (from a file or a generator) in each format so that it reads back
// bit for bit; the dialog's .tsv makes FSL's and AFNI's folder its name.
TEST_F(EventFilesTest, SavesTheDesignsEventsToReadBack) {
    QAction *save = action("saveEventsAction");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    const QString opened = write("task_events.tsv", "onset\tduration\ttrial_type\tmodulation\n"
                                                    "0.1\t2\tgo\t1\n3.3333333333333335\t0\tstop\t-0.5\n7\t-0\tgo\t2\n");
    ASSERT_TRUE(design().openEvents({opened}));
    EXPECT_TRUE(save->isEnabled());
    const std::vector<DesignCondition> fromFile = design().model().conditions();

    GeneratorDialog generator(GeneratorDialog::Kind::EventRelated);
    generator.findChild<QLineEdit *>(QStringLiteral("seed"))->setText(QStringLiteral("99"));
    generator.findChild<QLineEdit *>(QStringLiteral("eventDuration"))->setText(QStringLiteral("0.3"));
    const std::vector<DesignCondition> generated{generator.generate().condition};

    for (const auto &[name, conditions, useDesign] :
         {std::tuple{"opened", fromFile, std::function<void()>([&] { ASSERT_TRUE(design().openEvents({opened})); })},
          std::tuple{"generated", generated,
                     std::function<void()>([&] { ASSERT_TRUE(design().useGenerated(generator)); })}}) {
        useDesign();
        for (const EventFormat format : {EventFormat::Bids, EventFormat::Fsl, EventFormat::Afni}) {
            SCOPED_TRACE(testing::Message() << name << " " << static_cast<int>(format));
            const QString path = DesignActions::saveEventsTarget(
                folder.filePath(QStringLiteral("%1_%2_events.tsv").arg(QLatin1String(name)).arg(static_cast<int>(format))),
                format);
            ASSERT_TRUE(design().saveEventsTo(path, format));
            EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QLatin1String("Saved the events to")));
            const Outcome<EventSet> back = readEventFiles(savedEventFiles(path, format, conditions), {});
            ASSERT_TRUE(back.ok()) << back.error().toStdString();
            expectSameEvents(back.value().conditions, conditions);
        }
    }
    struct Target {
        const char *typed;
        EventFormat format;
        const char *path;
    };
    const Target targets[] = {
        {"/d/events.tsv", EventFormat::Bids, "/d/events.tsv"},
        {"/d/events.tsv", EventFormat::Fsl, "/d/events"},
        {"/d/run1.TSV", EventFormat::Afni, "/d/run1"},
        {"/d/evs", EventFormat::Afni, "/d/evs"},
        {"/d/evs.txt", EventFormat::Fsl, "/d/evs.txt"},
    };
    for (const Target &t : targets)
        EXPECT_EQ(DesignActions::saveEventsTarget(QLatin1String(t.typed), t.format), QLatin1String(t.path)) << t.typed;
}

// Events that would not read back the same, and a failed write, are refused
// with a sentence naming the condition or the path; nothing is written.
TEST_F(EventFilesTest, RefusedSavesWriteNothing) {
    const QString out = folder.filePath(QStringLiteral("out"));
    {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().saveEventsTo(out, EventFormat::Bids));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().startsWith(QLatin1String("There are no events"))) << catcher.texts().front().toStdString();
    }
    ASSERT_TRUE(design().openEvents({write(QStringLiteral(" go.txt"), "1 1 1\n"), write(QStringLiteral("rest.1D"), "*\n")}));
    struct Case {
        EventFormat format;
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {EventFormat::Bids, out, "the condition \" go\" has spaces around it"},
        {EventFormat::Fsl, out, "the condition \"rest\" has no events"},
        {EventFormat::Afni, folder.filePath(QStringLiteral("missing/deeper")), "missing/deeper"},
    };
    const QStringList before = entriesOf(folder.path());
    for (const Case &c : cases) {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().saveEventsTo(c.path, c.format));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().contains(QLatin1String(c.reason))) << catcher.texts().front().toStdString();
        EXPECT_TRUE(catcher.texts().front().startsWith(QLatin1String("Cannot write"))) << catcher.texts().front().toStdString();
        EXPECT_EQ(entriesOf(folder.path()), before);
    }
    // AFNI keeps the condition without events as '*'.
    EXPECT_TRUE(design().saveEventsTo(out, EventFormat::Afni));
    EXPECT_EQ(contentOf(QDir(out).filePath(QStringLiteral("rest.1D"))), "*\n");
}

// Open BIDS Run lists the runs under a folder, opens the one chosen with its
// events, its sidecar's TR and its image's volumes as one undo step, and
// refuses, naming it, a run --bids would refuse; cancelling changes nothing.
TEST_F(EventFilesTest, OpensTheBidsRunChosen) {
    QAction *open = action("openBidsRunAction");
    ASSERT_NE(open, nullptr);
    const QString root = folder.filePath(QStringLiteral("ds"));
    write(QStringLiteral("ds/dataset_description.json"), R"({"Name": "t", "BIDSVersion": "1.8.0"})");
    write(QStringLiteral("ds/task-x_bold.json"), R"({"RepetitionTime": 2.0})");
    write(QStringLiteral("ds/sub-01/func/sub-01_task-x_run-1_events.tsv"),
          "\xEF\xBB\xBFonset\tduration\ttrial_type\n2\t1\tgo\n10\t0\tstop\n");
    ASSERT_TRUE(writeImage(root + "/sub-01/func/sub-01_task-x_run-1_bold.nii.gz", niftiHeader(1, 20, 2.0, NIFTI_UNITS_SEC)));
    write(QStringLiteral("ds/sub-02/ses-1/func/sub-02_ses-1_task-x_run-1_events.tsv"),
          "onset\tduration\ttrial_type\n3\t0.5\tgo\n");
    write(QStringLiteral("ds/sub-02/ses-1/func/sub-02_ses-1_task-x_run-1_bold.json"), R"({"RepetitionTime": 0.8})");
    ASSERT_TRUE(writeImage(root + "/sub-02/ses-1/func/sub-02_ses-1_task-x_run-1_bold.nii",
                           niftiHeader(2, 37, 800.0, NIFTI_UNITS_MSEC)));
    // A run without an image: refused by name when chosen, harmless otherwise.
    write(QStringLiteral("ds/sub-03/func/sub-03_task-x_run-1_events.tsv"), "onset\tduration\n1\t1\n");

    QUndoStack &history = *window->undoHistory();
    const HRF parametersBefore = window->document().model();
    const int stepsBefore = history.count();
    {
        ChoiceAnswerer cancel(std::nullopt);
        EXPECT_FALSE(design().openBidsRun(root));
        EXPECT_EQ(cancel.items, (QStringList{"sub-01_task-x_run-1", "sub-02_ses-1_task-x_run-1", "sub-03_task-x_run-1"}));
        EXPECT_TRUE(cancel.label.contains(QLatin1String("3 runs")));
    }
    EXPECT_FALSE(design().model().hasEvents());
    EXPECT_EQ(history.count(), stepsBefore);

    {
        ChoiceAnswerer choose(QStringLiteral("sub-02_ses-1_task-x_run-1"));
        ASSERT_TRUE(design().openBidsRun(root));
    }
    EXPECT_EQ(window->document().model().tr(), 0.8f);
    EXPECT_EQ(design().model().settings().volumes, std::optional<std::size_t>(37));
    ASSERT_EQ(design().model().conditions().size(), 1u);
    EXPECT_EQ(design().model().conditions()[0].name, "go");
    EXPECT_EQ(design().model().conditions()[0].events[0].onset, 3.0);
    EXPECT_TRUE(design().dock()->isVisible());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QLatin1String("sub-02_ses-1_task-x_run-1: 37 volumes, TR 0.8 s")))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.undoText(), QLatin1String("Open BIDS Run"));
    design().model().waitForResult();
    EXPECT_EQ(design().model().result()->matrix.times.size(), 37u);

    // One undo takes back the TR and the design together; redo brings both.
    history.undo();
    EXPECT_TRUE(sameParameters(window->document().model(), parametersBefore));
    EXPECT_FALSE(design().model().hasEvents());
    history.redo();
    EXPECT_EQ(window->document().model().tr(), 0.8f);
    EXPECT_EQ(design().model().settings().volumes, std::optional<std::size_t>(37));

    // A folder of one run opens it without asking.
    ASSERT_TRUE(design().openBidsRun(root + "/sub-01"));
    EXPECT_EQ(window->document().model().tr(), 2.0f);
    EXPECT_EQ(design().model().conditions().size(), 2u);
    EXPECT_EQ(design().model().settings().volumes, std::optional<std::size_t>(20));

    // Refused, naming the run or the folder; the design and TR stay.
    const DesignModel::State shown = design().model().state();
    const int steps = history.count();
    write(QStringLiteral("empty/readme.txt"), "no runs here\n");
    struct Case {
        QString folder;
        const char *message;
    };
    const Case cases[] = {
        {root + "/sub-03", "Run sub-03_task-x_run-1: no image"},
        {folder.filePath(QStringLiteral("empty")), "No run under"},
    };
    for (const Case &c : cases) {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().openBidsRun(c.folder));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().startsWith(QLatin1String(c.message))) << catcher.texts().front().toStdString();
        EXPECT_EQ(design().model().state().conditions, shown.conditions);
        EXPECT_EQ(design().model().settings(), shown.settings);
        EXPECT_EQ(window->document().model().tr(), 2.0f);
        EXPECT_EQ(history.count(), steps);
    }
}

namespace {

// What the command line's --concatenate writes for the dataset under root,
// with the extra options.
QByteArray concatenatedByCommandLine(const QString &root, const QString &path, const QStringList &extra) {
    QStringList arguments{QStringLiteral("hrfplot"), QStringLiteral("--bids=") + root, QStringLiteral("--subject=01"),
                          QStringLiteral("--concatenate"), QStringLiteral("--export-design=") + path};
    arguments << extra;
    QString err;
    EXPECT_EQ(runCommandLineHere(arguments, &err), kExitSuccess) << err.toStdString();
    return contentOf(path);
}

} // namespace

// Open BIDS Run offers a subject's task of two runs or more as one session
// beside the runs. Chosen, the runs become one concatenated session as one
// undo step, with their TR: the Design view draws it, Export Design writes the
// bytes --concatenate writes (with the view's derivatives too), the Efficiency
// panel measures it with a constant per run, and Save Events declines it.
// Runs of two TRs are refused naming both, and a selection of no run names
// what was asked; either leaves the design, the TR and the history as they were.
TEST_F(EventFilesTest, OpensRunsAsOneSession) {
    const QString root = folder.filePath(QStringLiteral("ds"));
    const QString func = root + "/sub-01/func/sub-01_task-x_run-";
    write(QStringLiteral("ds/dataset_description.json"), R"({"Name": "t", "BIDSVersion": "1.8.0"})");
    write(QStringLiteral("ds/task-x_bold.json"), R"({"RepetitionTime": 0.72})");
    write(QStringLiteral("ds/sub-01/func/sub-01_task-x_run-1_events.tsv"), "onset\tduration\ttrial_type\n2\t6\tgo\n20\t0\tstop\n");
    ASSERT_TRUE(writeImage(func + "1_bold.nii.gz", niftiHeader(1, 30, 0.72, NIFTI_UNITS_SEC)));
    write(QStringLiteral("ds/sub-01/func/sub-01_task-x_run-2_events.tsv"), "onset\tduration\ttrial_type\n0\t3\tgo\n9\t1\tgo\n");
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 24, 0.72, NIFTI_UNITS_SEC)));
    write(QStringLiteral("ds/sub-02/func/sub-02_task-x_run-1_events.tsv"), "onset\tduration\ttrial_type\n1\t1\tgo\n");
    ASSERT_TRUE(writeImage(root + "/sub-02/func/sub-02_task-x_run-1_bold.nii", niftiHeader(1, 20, 0.72, NIFTI_UNITS_SEC)));

    QUndoStack &history = *window->undoHistory();
    const HRF parametersBefore = window->document().model();
    const int stepsBefore = history.count();
    const QString sessionItem = DesignActions::sessionItemText({QStringLiteral("x"), QStringLiteral("01"), {}, {}}, 2);
    {
        ChoiceAnswerer choose(sessionItem);
        ASSERT_TRUE(design().openBidsRun(root));
        EXPECT_EQ(choose.items, (QStringList{"sub-01_task-x_run-1", "sub-01_task-x_run-2", "sub-02_task-x_run-1",
                                             sessionItem}));
        EXPECT_TRUE(choose.label.contains(QLatin1String("runs concatenated"))) << choose.label.toStdString();
    }
    EXPECT_EQ(sessionItem, QLatin1String("sub-01 task-x: its 2 runs concatenated"));
    DesignModel &model = design().model();
    ASSERT_TRUE(model.session());
    EXPECT_EQ(model.session()->size(), 2u);
    EXPECT_EQ(model.volumeCount(), 54u);
    EXPECT_EQ(window->document().model().tr(), 0.72f);
    EXPECT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.undoText(), QLatin1String("Open Concatenated Runs"));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(
        QLatin1String("Opened 2 runs concatenated: 54 volumes, TR 0.72 s")))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(design().dock()->isVisible());
    auto *volumes = design().panel()->findChild<QLineEdit *>(QStringLiteral("designVolumes"));
    EXPECT_FALSE(volumes->isEnabled());
    EXPECT_EQ(volumes->text(), QLatin1String("54"));
    model.waitForResult();
    ASSERT_TRUE(model.result() && model.result()->ok());
    EXPECT_EQ(model.result()->curves.size(), 2u); // go and stop; the constants are in the matrix alone
    EXPECT_EQ(model.result()->events.size(), 2u);

    // The window's export is the command line's, byte for byte, and stays so
    // once the view's derivatives (one more step, the session kept) are on.
    const QString windowPath = folder.filePath(QStringLiteral("window.tsv"));
    ASSERT_TRUE(design().exportDesignTo(windowPath, SampleFormat::Tsv));
    const QByteArray exported = contentOf(windowPath);
    EXPECT_TRUE(exported.startsWith("time\tgo\tstop\trun1_constant\trun2_constant\n")) << exported.left(80).toStdString();
    EXPECT_EQ(exported, concatenatedByCommandLine(root, folder.filePath(QStringLiteral("cli.tsv")), {}));
    design().panel()->findChild<QCheckBox *>(QStringLiteral("designDerivatives"))->click();
    ASSERT_TRUE(model.session());
    ASSERT_TRUE(design().exportDesignTo(windowPath, SampleFormat::Tsv));
    EXPECT_EQ(contentOf(windowPath), concatenatedByCommandLine(root, folder.filePath(QStringLiteral("cli-derivatives.tsv")),
                                                               {QStringLiteral("--derivatives")}));
    history.undo();

    // The Efficiency panel's model: each run's constant, no constant of its own.
    EfficiencyModel &efficiency = design().efficiency().model();
    efficiency.setActive(true);
    efficiency.waitForResult();
    ASSERT_TRUE(efficiency.result());
    ASSERT_TRUE(efficiency.result()->ok()) << efficiency.result()->error;
    const std::vector<std::string> &columns = efficiency.result()->report.columns;
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "constant"), 0);
    EXPECT_EQ(columns.back(), "run2_constant");
    EXPECT_EQ(efficiency.result()->report.contrasts.size(), 2u);
    EXPECT_FALSE(efficiency.result()->map.contrasts.empty());
    efficiency.setActive(false);

    {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().saveEventsTo(folder.filePath(QStringLiteral("events.tsv")), EventFormat::Bids));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().startsWith(QLatin1String("A session's events are its runs'")))
            << catcher.texts().front().toStdString();
    }

    // One undo takes back the session and the TR together.
    history.undo();
    EXPECT_FALSE(model.session());
    EXPECT_FALSE(model.hasEvents());
    EXPECT_TRUE(sameParameters(window->document().model(), parametersBefore));
    history.redo();
    ASSERT_TRUE(model.session());
    EXPECT_EQ(window->document().model().tr(), 0.72f);

    write(QStringLiteral("ds/sub-01/func/sub-01_task-x_run-2_bold.json"), R"({"RepetitionTime": 2})");
    ASSERT_TRUE(writeImage(func + "2_bold.nii", niftiHeader(2, 24, 2, NIFTI_UNITS_SEC)));
    const DesignModel::State shown = model.state();
    const int steps = history.count();
    const struct {
        BidsSelection selection;
        const char *message;
    } refused[] = {
        {{QStringLiteral("x"), QStringLiteral("01"), {}, {}},
         "Run sub-01_task-x_run-1 has a TR of 0.72 s and run sub-01_task-x_run-2 one of 2 s; a concatenated session has "
         "one TR"},
        {{QStringLiteral("y"), QStringLiteral("01"), {}, {}}, "No run of sub-01 task-y under"},
    };
    for (const auto &c : refused) {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().openBidsSession(root, c.selection));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().startsWith(QLatin1String(c.message))) << catcher.texts().front().toStdString();
        EXPECT_EQ(model.state().session, shown.session);
        EXPECT_EQ(model.state().conditions, shown.conditions);
        EXPECT_EQ(window->document().model().tr(), 0.72f);
        EXPECT_EQ(history.count(), steps);
    }
}
