#include "model/Parameter.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"
#include "widgets/FloatField.h"
#include "app/hrf/HRFView.h"
#include "app/hrf/ParameterControls.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowStart.h"
#include "app/design/DesignActions.h"
#include "design/DesignGenerator.h"
#include "app/files/FileActions.h"
#include "io/ParameterFile.h"
#include "support/FileFixtures.h"
#include "support/MessageBoxCatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

CommandLineRequest parse(const QStringList &arguments) {
    CommandLine commandLine;
    return commandLine.parse(QStringList{"hrfplot"} + arguments);
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

// Values on the command line (with a file or without: requestedParameters is
// tested on its own) reach the window's model and fields.
TEST(WindowStart, TheCommandLinesValuesReachTheWindow) {
    const CommandLineRequest request = parse({"--tr=1.5", "--onset=-0", "--ratio=inf", "--kernel-length=20"});
    ASSERT_EQ(request.action, CommandLineRequest::Action::OpenWindow) << request.error.toStdString();
    const Outcome<HRF> parameters = requestedParameters(request);
    ASSERT_TRUE(parameters.ok()) << parameters.error().toStdString();
    const std::unique_ptr<MainWindow> window = makeWindow(request, parameters);

    HRF expected;
    expected.set(Parameter::Tr, 1.5f);
    expected.set(Parameter::Onset, -0.0f);
    expected.set(Parameter::Ratio, std::numeric_limits<float>::infinity());
    expected.set(Parameter::KernelLength, 20.0f);
    for (const ParameterInfo &row : kParameters) {
        EXPECT_EQ(bits(window->view()->model().get(row.id)), bits(expected.get(row.id))) << row.key;
        const auto *field = window->findChild<FloatField *>(QString::fromLatin1(parameterControl(row.id).fieldName.data()));
        ASSERT_NE(field, nullptr) << parameterControl(row.id).fieldName;
        EXPECT_EQ(field->text(), FloatField::formatFloat(expected.get(row.id))) << row.key;
    }
    EXPECT_EQ(window->sampleCountText(), QStringLiteral("13 samples"));
}

// Nothing on the command line: the window is the one that starts by itself,
// whatever parameters are passed along.
TEST(WindowStart, WithoutParametersTheWindowStartsAsItsOwn) {
    HRF other;
    other.set(Parameter::Tr, 0.25f);
    const std::unique_ptr<MainWindow> window = makeWindow(parse({}), Outcome<HRF>::success(other));
    const MainWindow plain;
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(bits(window->view()->model().get(row.id)), bits(plain.view()->model().get(row.id))) << row.key;
    EXPECT_EQ(window->sampleCountText(), plain.sampleCountText());
}

// A parameter file on the command line is the window's document: its name in
// the title, Save writes to it, and it joins the recent files. Options beside
// it leave the document unsaved.
TEST(WindowStart, AFileOnTheCommandLineIsTheOpenDocument) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QFileInfo(folder.filePath(QStringLiteral("start.hrf.json"))).absoluteFilePath();
    HRF saved;
    saved.set(Parameter::Tr, 1.5f);
    ASSERT_EQ(ParameterFile::write(file, saved), QString());

    const CommandLineRequest request = parse({file});
    const std::unique_ptr<MainWindow> window = makeWindow(request, requestedParameters(request));
    EXPECT_EQ(window->view()->model().tr(), 1.5f);
    EXPECT_EQ(window->files().currentFilePath(), file);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("start.hrf.json[*] — hrfplot"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->files().recentFiles().contains(file));

    const CommandLineRequest overridden = parse({file, "--tr=3"});
    const std::unique_ptr<MainWindow> changed = makeWindow(overridden, requestedParameters(overridden));
    EXPECT_EQ(changed->view()->model().tr(), 3.0f);
    EXPECT_EQ(changed->files().currentFilePath(), file);
    EXPECT_TRUE(changed->isWindowModified());
}

// A file that cannot be used: the window opens as it does by itself and says
// why, as the command line does on stderr.
TEST(WindowStart, ABadFileOpensTheWindowThatSaysWhy) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("bad.hrf.json"));
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not JSON");
    bad.close();
    const CommandLineRequest request = parse({file});
    const Outcome<HRF> parameters = requestedParameters(request);
    ASSERT_FALSE(parameters.ok());

    MessageBoxCatcher catcher;
    const std::unique_ptr<MainWindow> window = makeWindow(request, parameters);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.texts().isEmpty(); }, 2000));
    ASSERT_EQ(catcher.texts().size(), 1);
    EXPECT_EQ(catcher.texts().first(), parameters.error());
    const MainWindow plain;
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(bits(window->view()->model().get(row.id)), bits(plain.view()->model().get(row.id))) << row.key;
    EXPECT_TRUE(window->files().currentFilePath().isEmpty());
}

// Events without --export-design open in the window once it runs, read and
// sampled with the command line's options (the AFNI run among them); a file
// that cannot be used is refused there, naming it, and the window has no design.
TEST(WindowStart, EventsWithoutAnExportOpenInTheWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString timing = folder.filePath(QStringLiteral("faces.1D"));
    ASSERT_TRUE(writeFile(timing, "10 20\n5:2 30\n"));
    const CommandLineRequest request = parse({"--tr=1", "--events=" + timing, "--afni-run=2", "--volumes=40",
                                              "--derivatives", "--slice-time-ref=0.5"});
    ASSERT_EQ(request.action, CommandLineRequest::Action::OpenWindow) << request.error.toStdString();
    const std::unique_ptr<MainWindow> window = makeWindow(request, requestedParameters(request));
    const DesignModel &model = window->design().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasEvents(); }, 2000));
    ASSERT_EQ(model.conditions().size(), 1u);
    const std::vector<DesignEvent> &events = model.conditions().front().events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].onset, 5.0);
    EXPECT_EQ(events[0].duration, 2.0);
    EXPECT_EQ(events[1].onset, 30.0);
    EXPECT_EQ(model.settings().volumes, std::optional<std::size_t>(40));
    EXPECT_TRUE(model.settings().options.derivatives);
    EXPECT_EQ(model.settings().options.sliceTimeReference, 0.5);
    // The window starts with it: nothing to undo, nothing unsaved.
    EXPECT_EQ(window->undoHistory()->count(), 0);
    EXPECT_TRUE(window->undoHistory()->isClean());

    const QString missing = folder.filePath(QStringLiteral("none.tsv"));
    MessageBoxCatcher catcher;
    const std::unique_ptr<MainWindow> refused = makeWindow(parse({"--events=" + missing}), Outcome<HRF>::success(HRF()));
    refused->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.texts().isEmpty(); }, 2000));
    EXPECT_TRUE(catcher.texts().first().contains(missing)) << catcher.texts().first().toStdString();
    EXPECT_FALSE(refused->design().model().hasEvents());
}

// --generate without an export opens the window with the generator's design,
// sampled as the command line says; one the generator refuses is refused
// there with its text and reason, and the window has no design.
TEST(WindowStart, AGeneratedDesignOpensInTheWindow) {
    const CommandLineRequest request =
        parse({"--generate=event:count=12,interval=3,jitter=1,seed=5", "--volumes=30", "--derivatives"});
    ASSERT_EQ(request.action, CommandLineRequest::Action::OpenWindow) << request.error.toStdString();
    const std::unique_ptr<MainWindow> window = makeWindow(request, requestedParameters(request));
    const DesignModel &model = window->design().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasEvents(); }, 2000));
    const GeneratedDesign expected = eventRelatedDesign(12, 3.0, 1.0, 0.0, 5);
    ASSERT_EQ(model.conditions().size(), 1u);
    ASSERT_EQ(model.conditions().front().events.size(), expected.condition.events.size());
    for (std::size_t i = 0; i < expected.condition.events.size(); ++i)
        EXPECT_EQ(model.conditions().front().events[i].onset, expected.condition.events[i].onset) << i;
    EXPECT_EQ(model.settings().volumes, std::optional<std::size_t>(30));
    EXPECT_TRUE(model.settings().options.derivatives);
    EXPECT_EQ(window->undoHistory()->count(), 0);

    MessageBoxCatcher catcher;
    const std::unique_ptr<MainWindow> refused =
        makeWindow(parse({"--generate=event:jitter=9"}), Outcome<HRF>::success(HRF()));
    refused->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.texts().isEmpty(); }, 2000));
    EXPECT_EQ(catcher.texts().first(), QStringLiteral("--generate=event:count=60,interval=4,jitter=9,duration=0,seed=1: "
                                                      "the jitter must be 0 or more and less than the mean interval"));
    EXPECT_FALSE(refused->design().model().hasEvents());
}
