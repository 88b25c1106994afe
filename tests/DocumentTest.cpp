// The window as a document: parameter files, the title and its modified mark,
// closing with unsaved changes, sample exports, copies, SPM paste, pins and
// the shape panel, driven through the window as a user would.

#include "support/FloatBits.h"
#include "app/HRFView.h"
#include "app/MainWindow.h"
#include "app/PackagePanel.h"
#include "conventions/PackageText.h"
#include "model/Parameter.h"
#include "io/ParameterFile.h"
#include "io/SampleExport.h"
#include "io/SampleReader.h"
#include "app/ShapePanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>

namespace {

class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
        // Every message box the window would show is answered by the test.
        window->unsavedChangesPrompt = [this] {
            ++prompts;
            return answer;
        };
    }
    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }
    const HRF &model() const { return window->view()->model(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    void change(Parameter parameter, float value) {
        HRF values = model();
        values.set(parameter, value);
        window->applyParameters(values, QStringLiteral("test"));
    }
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    int prompts = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
};

} // namespace

TEST_F(DocumentTest, SaveAndOpenAreBitExactAndNameTheWindow) {
    const float nan = std::bit_cast<float>(0x7fc01234u);
    change(Parameter::Onset, -0.0f);
    change(Parameter::Ratio, nan);
    change(Parameter::Tr, 0.1f);
    const HRF saved = model();
    EXPECT_TRUE(window->isWindowModified());
    ASSERT_TRUE(window->saveTo(path("my hrf ü.hrf.json")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("my hrf ü.hrf.json[*] — hrfplot"));

    window->view()->resetValues();
    change(Parameter::Tr, 3.0f);
    ASSERT_TRUE(window->openFile(path("my hrf ü.hrf.json")));
    for (const ParameterInfo &row : kParameters) {
        if (row.id == Parameter::Ratio) {
            EXPECT_TRUE(std::isnan(model().get(row.id)));
            continue;
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(model().get(row.id)), std::bit_cast<std::uint32_t>(saved.get(row.id)))
            << row.key;
    }
    EXPECT_FALSE(window->isWindowModified());
    // Opening is one undoable change.
    window->undoHistory()->undo();
    EXPECT_EQ(model().tr(), 3.0f);
}

// A file that cannot be used is refused; the parameters stay exactly as they
// were and the window keeps its file.
TEST_F(DocumentTest, ABadFileChangesNothing) {
    change(Parameter::ResponseDelay, 5.5f);
    const HRF before = model();
    const int steps = window->undoHistory()->count();
    writeFile(path("not.hrf.json"), "this is not JSON");
    writeFile(path("partial.hrf.json"), R"({"format": "hrfplot-parameters", "version": 1, "tr": 1})");
    QFile::link(path("loop.hrf.json"), path("loop.hrf.json"));
    QTimer::singleShot(0, [] {});
    for (const char *name : {"not.hrf.json", "partial.hrf.json", "missing.hrf.json", "loop.hrf.json"}) {
        // The warning is modal: close it as soon as it shows.
        QTimer::singleShot(50, [] {
            if (QWidget *box = QApplication::activeModalWidget()) box->close();
        });
        EXPECT_FALSE(window->openFile(path(name))) << name;
        EXPECT_TRUE(sameParameters(model(), before)) << name;
    }
    EXPECT_EQ(window->undoHistory()->count(), steps);
    EXPECT_TRUE(window->currentFilePath().isEmpty());
}

TEST_F(DocumentTest, ClosingWithUnsavedChangesAsks) {
    QCloseEvent unchanged;
    QApplication::sendEvent(window.get(), &unchanged);
    EXPECT_TRUE(unchanged.isAccepted());
    EXPECT_EQ(prompts, 0) << "nothing to save, nothing asked";

    change(Parameter::Tr, 1.0f);
    answer = QMessageBox::Cancel;
    QCloseEvent cancelled;
    QApplication::sendEvent(window.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(prompts, 1);

    window->setCurrentFile(path("kept.hrf.json"));
    change(Parameter::Tr, 1.5f);
    answer = QMessageBox::Save;
    QCloseEvent saved;
    QApplication::sendEvent(window.get(), &saved);
    EXPECT_TRUE(saved.isAccepted());
    const Outcome<HRF> read = ParameterFile::read(path("kept.hrf.json"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value().tr(), 1.5f);

    change(Parameter::Tr, 2.5f);
    answer = QMessageBox::Discard;
    QCloseEvent discarded;
    QApplication::sendEvent(window.get(), &discarded);
    EXPECT_TRUE(discarded.isAccepted());
    EXPECT_EQ(ParameterFile::read(path("kept.hrf.json")).value().tr(), 1.5f);
}

// Shown derivatives become columns of the export, named and lined up with
// the samples; hidden ones do not.
TEST_F(DocumentTest, SampleExportsCarryTheShownDerivatives) {
    ASSERT_TRUE(window->exportSamplesTo(path("plain.csv"), SampleFormat::Csv));
    Outcome<SampleTable> plain = readSamples(path("plain.csv"), SampleFormat::Csv);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().names, (std::vector<std::string>{"time", "response", "undershoot", "hrf"}));

    action("timeDerivativeAction")->trigger();
    action("dispersionDerivativeAction")->trigger();
    ASSERT_TRUE(window->exportSamplesTo(path("both.tsv"), SampleFormat::Tsv));
    Outcome<SampleTable> both = readSamples(path("both.tsv"), SampleFormat::Tsv);
    ASSERT_TRUE(both.ok()) << both.error().toStdString();
    EXPECT_EQ(both.value().names, (std::vector<std::string>{"time", "response", "undershoot", "hrf", "time_derivative",
                                                           "dispersion_derivative"}));
    EXPECT_EQ(both.value().rowCount(), 16u);
    // At time 0 both HRFs are 0; at 4 s the later onset lags, so the time derivative is positive.
    const std::vector<float> *timeDerivative = both.value().column("time_derivative");
    ASSERT_NE(timeDerivative, nullptr);
    EXPECT_GT((*timeDerivative)[2], 0.0f);

    ASSERT_TRUE(window->exportSamplesTo(path("basis.txt"), SampleFormat::Fsl));
    Outcome<SampleTable> basis = readSamples(path("basis.txt"), SampleFormat::Fsl);
    ASSERT_TRUE(basis.ok()) << basis.error().toStdString();
    EXPECT_EQ(basis.value().columns.size(), 3u) << "one column per basis function, HRF first";
    EXPECT_EQ(basis.value().rowCount(), 640u);
}

TEST_F(DocumentTest, CopyPutsTheSamplesAndThePlotOnTheClipboard) {
    window->copyPlot();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QStringList lines = data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("time\tresponse\tundershoot\thrf"));
    EXPECT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.size(), window->view()->size() * window->view()->devicePixelRatioF());
}

TEST_F(DocumentTest, PastingAnSpmVectorSetsSevenParametersAndKeepsTheTr) {
    change(Parameter::Tr, 0.72f);
    QGuiApplication::clipboard()->setText(QStringLiteral("[5 12, 2 0.5 4 1 30]"));
    window->pasteSpmParameters();
    // p1 = delay / d^2 with d = 1/p3: d_r = 0.5, delay = 5 * 0.25.
    EXPECT_EQ(model().responseDispersion(), 0.5f);
    EXPECT_EQ(model().responseDelay(), 1.25f);
    EXPECT_EQ(model().undershootDispersion(), 2.0f);
    EXPECT_EQ(model().undershootDelay(), 48.0f);
    EXPECT_EQ(model().responseUndershootRatio(), 4.0f);
    EXPECT_EQ(model().onset(), 1.0f);
    EXPECT_EQ(model().kernelLength(), 30.0f);
    EXPECT_EQ(model().tr(), 0.72f);
    EXPECT_EQ(window->undoHistory()->undoText(), QStringLiteral("Paste Parameters"));

    const HRF before = model();
    for (const char *bad : {"[6 16 1 1 6 0]", "[6 16 0 1 6 0 32]", "six sixteen", ""}) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(bad));
        QTimer::singleShot(50, [] {
            if (QWidget *box = QApplication::activeModalWidget()) box->close();
        });
        window->pasteSpmParameters();
        EXPECT_TRUE(sameParameters(model(), before)) << bad;
    }
}

// Other packages' texts paste too (here AFNI's TWOGAM, which holds neither
// onset nor kernel length), and each preset is one step that keeps the TR.
TEST_F(DocumentTest, PastesAnyPackagesTextAndAppliesPresets) {
    change(Parameter::Tr, 0.72f);
    change(Parameter::Onset, 2.0f);
    change(Parameter::ResponseDelay, 9.0f);
    QGuiApplication::clipboard()->setText(QStringLiteral("-stim_times 1 stim.1D 'TWOGAM(5,1,0.097298116,15,1)'"));
    window->pasteSpmParameters();
    EXPECT_EQ(model().responseDelay(), 6.0f);
    EXPECT_NEAR(model().responseUndershootRatio(), 6.0f, 1e-5f);
    EXPECT_EQ(model().onset(), 2.0f);
    EXPECT_EQ(window->undoHistory()->undoText(), QStringLiteral("Paste Parameters"));

    const int steps = window->undoHistory()->count();
    action("preset-glover")->trigger();
    EXPECT_EQ(window->undoHistory()->count(), steps + 1);
    EXPECT_EQ(window->undoHistory()->undoText(), QStringLiteral("Preset Glover (1999)"));
    EXPECT_FLOAT_EQ(model().responseDelay(), 7 / 0.9f);
    EXPECT_EQ(model().onset(), 0.0f);
    EXPECT_EQ(model().tr(), 0.72f);
    window->undoHistory()->undo();
    EXPECT_EQ(model().onset(), 2.0f);
}

// The package panel starts hidden; shown, it writes each package's text for
// the current parameters, follows them, and Copy puts the text on the clipboard.
TEST_F(DocumentTest, PackagePanelWritesAndCopiesEachPackagesText) {
    QAction *toggle = action("packagePanelAction");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    auto *panel = window->findChild<PackagePanel *>(QStringLiteral("packagePanel"));
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(panel->packageText(Package::Spm).toStdString(), packageText(Package::Spm, model()).text);
    change(Parameter::ResponseDispersion, 0.8f);
    EXPECT_EQ(panel->packageText(Package::NeuroElf).toStdString(), packageText(Package::NeuroElf, model()).text);
    auto *copy = panel->findChild<QPushButton *>(QStringLiteral("copy-afni"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->packageText(Package::Afni));
    // What was copied pastes back as the same parameters.
    const HRF before = model();
    change(Parameter::ResponseDelay, 9.0f);
    window->pasteSpmParameters();
    EXPECT_EQ(model().responseDelay(), before.responseDelay());
}

// The view's switches start off; each turns its layer on in the picture.
TEST_F(DocumentTest, ViewSwitchesStartOffAndReachThePlot) {
    HRFView *view = window->view();
    struct Switch {
        const char *action;
        bool (HRFView::*shown)() const;
    };
    const Switch switches[] = {{"continuousAction", &HRFView::showsContinuous},
                               {"timeDerivativeAction", &HRFView::showsTimeDerivative},
                               {"dispersionDerivativeAction", &HRFView::showsDispersionDerivative},
                               {"markSampleAction", &HRFView::marksSample}};
    for (const Switch &s : switches) {
        QAction *toggle = action(s.action);
        ASSERT_NE(toggle, nullptr) << s.action;
        EXPECT_FALSE(toggle->isChecked()) << s.action;
        EXPECT_FALSE((view->*s.shown)()) << s.action;
        toggle->trigger();
        EXPECT_TRUE((view->*s.shown)()) << s.action;
    }
    EXPECT_FALSE(window->findChild<QDockWidget *>(QStringLiteral("shapeDock"))->isVisible());
}

// Pinning keeps the current HRF and lists how it differs from the parameters
// as they change; at most four pins.
TEST_F(DocumentTest, PinsListHowTheyDifferAndStopAtFour) {
    window->pinCurrent();
    auto *panel = window->findChild<ShapePanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(window->findChild<QDockWidget *>(QStringLiteral("shapeDock"))->isVisible()) << "pinning shows the panel";
    EXPECT_EQ(panel->pinLabels(), QStringList{QStringLiteral("the current parameters")});
    change(Parameter::Tr, 1.0f);
    EXPECT_EQ(panel->pinLabels(), QStringList{QStringLiteral("TR 2 s")});
    for (int i = 0; i < 5; ++i) window->pinCurrent();
    EXPECT_EQ(window->view()->document().pins().size(), HrfDocument::kMaxPins);
    action("clearPinsAction")->trigger();
    EXPECT_TRUE(window->view()->document().pins().empty());
    EXPECT_TRUE(panel->pinLabels().isEmpty());
}

TEST_F(DocumentTest, TheShapePanelShowsTheMetricsOrSaysWhyNot) {
    action("shapePanelAction")->trigger();
    auto *panel = window->findChild<ShapePanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->metricText("peak"), QStringLiteral("4.9985 s (0.175441)"));
    EXPECT_EQ(panel->metricText("fwhm"), QStringLiteral("5.2596 s (2.8074 to 8.0670 s)"));
    EXPECT_EQ(panel->metricText("undershoot"), QStringLiteral("15.7488 s (\u22120.015599)"));
    EXPECT_EQ(panel->metricText("zeroCrossing"), QStringLiteral("12.0655 s"));
    EXPECT_EQ(panel->metricText("area"), QStringLiteral("0.83344"));
    EXPECT_EQ(panel->metricText("sampledPeak"), QStringLiteral("6.00 s, 1.00 s after the peak; 8.5 % below it"));
    EXPECT_EQ(panel->spmText(), QStringLiteral("[6 16 1 1 6 0 32]"));

    change(Parameter::ResponseDispersion, 0.0f);
    EXPECT_EQ(panel->metricText("peak"), QStringLiteral("\u2014"));
    EXPECT_FALSE(panel->metricToolTip("peak").isEmpty()) << "the tooltip says why";
}
