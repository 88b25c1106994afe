// The window as a document: parameter files, the title and its modified mark,
// closing with unsaved changes, sample exports, copies, SPM paste, pins and
// the shape panel, driven through the window as a user would.

#include "support/FloatBits.h"
#include "support/MessageBoxCatcher.h"
#include "app/window/AppSettings.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/files/FileActions.h"
#include "app/fit/CurveActions.h"
#include "app/files/ExportActions.h"
#include "app/files/ClipboardActions.h"
#include "app/packages/PackagePanel.h"
#include "conventions/PackageText.h"
#include "model/Parameter.h"
#include "io/ParameterFile.h"
#include "io/SampleExport.h"
#include "io/SampleReader.h"
#include "app/shape/ShapePanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QMenu>
#include <QMessageBox>
#include <QAbstractButton>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace {

class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
        // Every message box the window would show is answered by the test.
        window->files().setUnsavedChangesPrompt([this] {
            ++prompts;
            return answer;
        });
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
    ASSERT_TRUE(window->files().saveTo(path("my hrf ü.hrf.json")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("my hrf ü.hrf.json[*] — hrfplot"));

    window->view()->resetValues();
    change(Parameter::Tr, 3.0f);
    ASSERT_TRUE(window->files().openFile(path("my hrf ü.hrf.json")));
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
        EXPECT_FALSE(window->files().openFile(path(name))) << name;
        EXPECT_TRUE(sameParameters(model(), before)) << name;
    }
    EXPECT_EQ(window->undoHistory()->count(), steps);
    EXPECT_TRUE(window->files().currentFilePath().isEmpty());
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

    window->files().setCurrentFile(path("kept.hrf.json"));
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
    ASSERT_TRUE(window->exports().exportSamplesTo(path("plain.csv"), SampleFormat::Csv));
    Outcome<SampleTable> plain = readSamples(path("plain.csv"), SampleFormat::Csv);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().names, (std::vector<std::string>{"time", "response", "undershoot", "hrf"}));

    action("timeDerivativeAction")->trigger();
    action("dispersionDerivativeAction")->trigger();
    ASSERT_TRUE(window->exports().exportSamplesTo(path("both.tsv"), SampleFormat::Tsv));
    Outcome<SampleTable> both = readSamples(path("both.tsv"), SampleFormat::Tsv);
    ASSERT_TRUE(both.ok()) << both.error().toStdString();
    EXPECT_EQ(both.value().names, (std::vector<std::string>{"time", "response", "undershoot", "hrf", "time_derivative",
                                                           "dispersion_derivative"}));
    EXPECT_EQ(both.value().rowCount(), 16u);
    // At time 0 both HRFs are 0; at 4 s the later onset lags, so the time derivative is positive.
    const std::vector<float> *timeDerivative = both.value().column("time_derivative");
    ASSERT_NE(timeDerivative, nullptr);
    EXPECT_GT((*timeDerivative)[2], 0.0f);

    ASSERT_TRUE(window->exports().exportSamplesTo(path("basis.txt"), SampleFormat::Fsl));
    Outcome<SampleTable> basis = readSamples(path("basis.txt"), SampleFormat::Fsl);
    ASSERT_TRUE(basis.ok()) << basis.error().toStdString();
    EXPECT_EQ(basis.value().columns.size(), 3u) << "one column per basis function, HRF first";
    EXPECT_EQ(basis.value().rowCount(), 640u);
}

TEST_F(DocumentTest, CopyPutsTheSamplesAndThePlotOnTheClipboard) {
    window->clipboard().copyPlot();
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
    window->clipboard().pasteSpmParameters();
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
        window->clipboard().pasteSpmParameters();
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
    window->clipboard().pasteSpmParameters();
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

    // A command line's --tr is kept out, as spm_hrf's RT is, and the status bar says so.
    QGuiApplication::clipboard()->setText(QStringLiteral("hrfplot --tr=1.5 --onset=1"));
    window->clipboard().pasteSpmParameters();
    EXPECT_EQ(model().onset(), 1.0f);
    EXPECT_EQ(model().tr(), 0.72f);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Pasted the parameters; the text's repetition time, 1.5 s, is not applied: the "
                             "repetition time stays 0.72 s"));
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
    // Long lines wrap at the panel's width: no box scrolls sideways, and each
    // shows every line it holds.
    for (const PackageInfo &package : kPackages) {
        const auto *text = panel->findChild<QPlainTextEdit *>(QStringLiteral("text-") + QLatin1String(package.key.data(), qsizetype(package.key.size())));
        ASSERT_NE(text, nullptr) << package.key;
        EXPECT_FALSE(text->horizontalScrollBar()->isVisible()) << package.key;
        if (text->document()->lineCount() <= 12) {
            EXPECT_FALSE(text->verticalScrollBar()->isVisible()) << package.key << " " << text->document()->lineCount();
        }
    }
    change(Parameter::ResponseDispersion, 0.8f);
    EXPECT_EQ(panel->packageText(Package::NeuroElf).toStdString(), packageText(Package::NeuroElf, model()).text);
    auto *copy = panel->findChild<QPushButton *>(QStringLiteral("copy-afni"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->packageText(Package::Afni));
    // What was copied pastes back as the same parameters.
    const HRF before = model();
    change(Parameter::ResponseDelay, 9.0f);
    window->clipboard().pasteSpmParameters();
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
    window->curves().pinCurrent();
    auto *panel = window->findChild<ShapePanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(window->findChild<QDockWidget *>(QStringLiteral("shapeDock"))->isVisible()) << "pinning shows the panel";
    EXPECT_EQ(panel->pinLabels(), QStringList{QStringLiteral("the current parameters")});
    change(Parameter::Tr, 1.0f);
    EXPECT_EQ(panel->pinLabels(), QStringList{QStringLiteral("TR 2 s")});
    for (const float tr : {0.5f, 0.25f, 0.125f, 4.0f, 8.0f}) {
        change(Parameter::Tr, tr);
        window->curves().pinCurrent();
    }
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
    EXPECT_EQ(panel->metricText("fwhm"), QStringLiteral("5.2596 s (2.8074 to 8.067 s)"));
    EXPECT_EQ(panel->metricText("undershoot"), QStringLiteral("15.7488 s (\u22120.0155986)"));
    EXPECT_EQ(panel->metricText("zeroCrossing"), QStringLiteral("12.0655 s"));
    EXPECT_EQ(panel->metricText("area"), QStringLiteral("0.833443"));
    EXPECT_EQ(panel->metricText("sampledPeak"), QStringLiteral("6 s, 1.0015 s after the peak; 8.5 % below it"));
    EXPECT_EQ(panel->spmText(), QStringLiteral("[6 16 1 1 6 0 32]"));

    change(Parameter::ResponseDispersion, 0.0f);
    EXPECT_EQ(panel->metricText("peak"), QStringLiteral("\u2014"));
    EXPECT_FALSE(panel->metricToolTip("peak").isEmpty()) << "the tooltip says why";
}

namespace {

// Drives the save dialog that the next action opens: types a name, accepts
// it, and answers every message box with reply where it has that button
// (else closes it), recording the texts the boxes showed.
class SaveDialogDriver : public QObject {
public:
    SaveDialogDriver(const QString &typed, QMessageBox::StandardButton reply) : reply_(reply) {
        QTimer::singleShot(0, this, [this, typed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            sawDialog_ = true;
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
            static_cast<QDialog *>(dialog)->accept();
            if (dialog->isVisible()) dialog->reject();  // the user said No to replacing
        });
        poll_.setInterval(5);
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            texts_ << box->text();
            if (QAbstractButton *button = box->button(reply_)) button->click();
            else box->close();
        });
        poll_.start();
    }
    const QStringList &texts() const { return texts_; }
    bool sawDialog() const { return sawDialog_; }

private:
    QMessageBox::StandardButton reply_;
    QTimer poll_;
    QStringList texts_;
    bool sawDialog_ = false;
};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A name typed without its extension gets the chosen filter's before the
// dialog asks about replacing, so the question is about the file written.
TEST_F(DocumentTest, ANameWithoutExtensionIsAskedAboutAsTheFileWritten) {
    writeFile(path("precious.csv"), "keep");
    {
        SaveDialogDriver driver(path("precious"), QMessageBox::No);
        action("exportSamplesAction")->trigger();
        ASSERT_TRUE(driver.sawDialog());
        ASSERT_EQ(driver.texts().size(), 1);
        EXPECT_TRUE(driver.texts().first().contains(QStringLiteral("precious.csv already exists")))
            << driver.texts().first().toStdString();
    }
    EXPECT_EQ(contents(path("precious.csv")), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(path("precious")));
    {
        SaveDialogDriver driver(path("precious"), QMessageBox::Yes);
        action("exportSamplesAction")->trigger();
        EXPECT_EQ(driver.texts().size(), 1);
    }
    EXPECT_TRUE(contents(path("precious.csv")).startsWith("time,")) << "replaced, as CSV";

    struct Case {
        const char *action;
        const char *typed;
        const char *written;
    };
    for (const Case &c : {Case{"saveAsAction", "params", "params.hrf.json"},
                          Case{"exportPlotAction", "picture", "picture.png"}}) {
        SCOPED_TRACE(c.action);
        writeFile(path(c.written), "keep");
        SaveDialogDriver driver(path(c.typed), QMessageBox::No);
        action(c.action)->trigger();
        ASSERT_EQ(driver.texts().size(), 1);
        EXPECT_TRUE(driver.texts().first().contains(QString::fromLatin1(c.written)))
            << driver.texts().first().toStdString();
        EXPECT_EQ(contents(path(c.written)), QByteArray("keep"));
        EXPECT_FALSE(QFile::exists(path(c.typed)));
    }
}

// A device named as it is (/dev/full) is the file the user means: asked
// about and written under that name, never turned into /dev/full.csv.
TEST_F(DocumentTest, ADeviceIsTakenAsNamed) {
    const QString device = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(device)) GTEST_SKIP() << "no /dev/full here";
    const QString renamed = device + QStringLiteral(".csv");
    ASSERT_FALSE(QFile::exists(renamed));
    SaveDialogDriver driver(device, QMessageBox::Yes);
    action("exportSamplesAction")->trigger();
    EXPECT_FALSE(QFile::exists(renamed));
    QFile::remove(renamed);  // should the test ever fail as root
    ASSERT_EQ(driver.texts().size(), 2) << driver.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(driver.texts().at(0).contains(QStringLiteral("full already exists")));
    EXPECT_TRUE(driver.texts().at(1).contains(QStringLiteral("Could not export the samples")));
}

// Undoing an Open brings back the document that was open before it, by name
// and with its saved or unsaved mark; redoing it, the opened one.
TEST_F(DocumentTest, UndoingAnOpenBringsBackThePreviousDocument) {
    change(Parameter::Tr, 1.0f);
    ASSERT_TRUE(window->files().saveTo(path("first.hrf.json")));
    change(Parameter::Tr, 3.0f);
    ASSERT_TRUE(window->files().saveTo(path("second.hrf.json")));
    ASSERT_TRUE(window->files().openFile(path("first.hrf.json")));
    EXPECT_EQ(model().tr(), 1.0f);

    window->undoHistory()->undo();
    EXPECT_EQ(model().tr(), 3.0f);
    EXPECT_EQ(window->files().currentFilePath(), path("second.hrf.json"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("second.hrf.json[*] — hrfplot"));
    EXPECT_FALSE(window->isWindowModified());
    window->undoHistory()->redo();
    EXPECT_EQ(model().tr(), 1.0f);
    EXPECT_EQ(window->files().currentFilePath(), path("first.hrf.json"));
    EXPECT_FALSE(window->isWindowModified());

    // An unsaved document comes back unsaved, and Save then writes to it.
    change(Parameter::Tr, 4.0f);
    ASSERT_TRUE(window->files().openFile(path("second.hrf.json")));
    window->undoHistory()->undo();
    EXPECT_EQ(window->files().currentFilePath(), path("first.hrf.json"));
    EXPECT_TRUE(window->isWindowModified());
    ASSERT_TRUE(window->files().save());
    EXPECT_EQ(ParameterFile::read(path("first.hrf.json")).value().tr(), 4.0f);
    EXPECT_EQ(ParameterFile::read(path("second.hrf.json")).value().tr(), 3.0f);
}

// The history has one clean place, the current document's; undoing across an
// Open back to where the older document was saved clears the mark too, and
// redoing away sets it again. Once a step there has been replaced by another
// edit, that place no longer holds what was saved.
TEST_F(DocumentTest, UndoingBackToAnOlderDocumentsSaveClearsTheMark) {
    change(Parameter::Tr, 1.0f);
    ASSERT_TRUE(window->files().saveTo(path("first.hrf.json")));
    change(Parameter::Tr, 3.0f);
    ASSERT_TRUE(window->files().saveTo(path("second.hrf.json")));
    change(Parameter::Tr, 5.0f);
    ASSERT_TRUE(window->files().saveTo(path("first.hrf.json")));
    change(Parameter::Onset, 2.0f);
    ASSERT_TRUE(window->files().openFile(path("second.hrf.json")));
    EXPECT_FALSE(window->isWindowModified());

    QUndoStack &history = *window->undoHistory();
    struct Step { bool undo; QString file; float tr; bool modified; };
    const Step steps[] = {
        {true, "first.hrf.json", 5.0f, true},    // the Open undone: first, edited since its save
        {true, "first.hrf.json", 5.0f, false},   // first as it was saved
        {true, "first.hrf.json", 3.0f, true},
        {false, "first.hrf.json", 5.0f, false},
        {false, "first.hrf.json", 5.0f, true},
        {false, "second.hrf.json", 3.0f, false},
    };
    for (const Step &step : steps) {
        step.undo ? history.undo() : history.redo();
        EXPECT_EQ(QFileInfo(window->files().currentFilePath()).fileName(), step.file);
        EXPECT_EQ(model().tr(), step.tr);
        EXPECT_EQ(window->isWindowModified(), step.modified) << step.file.toStdString() << " at TR " << step.tr;
    }

    // Back to first's save, then one step further back and a new edit: the
    // place first was saved at now holds other parameters.
    history.undo();
    history.undo();
    history.undo();
    ASSERT_EQ(model().tr(), 3.0f);
    change(Parameter::Tr, 7.0f);
    EXPECT_TRUE(window->isWindowModified());
    history.undo();
    history.redo();
    EXPECT_TRUE(window->isWindowModified());
}

// A recent file that is gone is dropped from the list once the user is told;
// Clear Recent empties it.
TEST_F(DocumentTest, OpenRecentDropsAFileThatIsGoneAndCanBeCleared) {
    ASSERT_TRUE(window->files().saveTo(path("gone.hrf.json")));
    ASSERT_TRUE(window->files().saveTo(path("kept.hrf.json")));
    ASSERT_TRUE(QFile::remove(path("gone.hrf.json")));
    auto *recent = window->findChild<QMenu *>(QStringLiteral("recentMenu"));
    ASSERT_NE(recent, nullptr);
    auto entry = [&](const QString &file) -> QAction * {
        for (QAction *item : recent->actions())
            if (item->text() == QDir::toNativeSeparators(file)) return item;
        return nullptr;
    };
    ASSERT_NE(entry(path("gone.hrf.json")), nullptr);
    {
        MessageBoxCatcher catcher;
        entry(path("gone.hrf.json"))->trigger();
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().first().contains(QStringLiteral("gone.hrf.json")));
    }
    EXPECT_EQ(entry(path("gone.hrf.json")), nullptr);
    EXPECT_FALSE(window->files().recentFiles().contains(path("gone.hrf.json")));
    EXPECT_NE(entry(path("kept.hrf.json")), nullptr);

    action("clearRecentAction")->trigger();
    EXPECT_TRUE(window->files().recentFiles().isEmpty());
    EXPECT_EQ(entry(path("kept.hrf.json")), nullptr);
    EXPECT_FALSE(recent->isEnabled());
}

// The last session is what the last run that changed the parameters left:
// a run that changes nothing (or changes them back) leaves it alone.
TEST_F(DocumentTest, ARunThatChangesNothingLeavesTheLastSession) {
    auto lastTr = [] {
        const Outcome<HRF> read =
            ParameterFile::fromJson(AppSettings::store().value(QStringLiteral("lastSession")).toByteArray());
        return read.ok() ? read.value().tr() : -1.0f;
    };
    answer = QMessageBox::Discard;
    change(Parameter::Tr, 0.5f);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(lastTr(), 0.5f);

    auto run = [&](const std::function<void(MainWindow &)> &work) {
        MainWindow next;
        next.files().setUnsavedChangesPrompt([] { return QMessageBox::Discard; });
        next.show();
        work(next);
        ASSERT_TRUE(next.close());
    };
    run([](MainWindow &) {});
    EXPECT_EQ(lastTr(), 0.5f) << "an idle run";
    run([](MainWindow &next) {
        HRF values = next.view()->model();
        values.set(Parameter::Tr, 0.25f);
        next.applyParameters(values, QStringLiteral("test"));
        next.undoHistory()->undo();
    });
    EXPECT_EQ(lastTr(), 0.5f) << "a change taken back";
    run([](MainWindow &next) {
        HRF values = next.view()->model();
        values.set(Parameter::Tr, 0.75f);
        next.applyParameters(values, QStringLiteral("test"));
    });
    EXPECT_EQ(lastTr(), 0.75f);
}

// The file dialogs start in a folder that exists, with the name box empty or
// holding the name offered: the folder last used while it is there, else the
// documents folder, else the home folder (many homes have no Documents; a
// dialog given a missing folder opens its parent with the folder's name typed
// in the name box).
TEST_F(DocumentTest, FileDialogsStartInAFolderThatExists) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString used = home.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("data")));
    struct Case {
        const char *what;
        QString remembered;
        bool documentsExist;
        QString expected;
    };
    const Case cases[] = {
        {"the folder last used", used, true, used},
        {"a folder last used that is gone", home.filePath(QStringLiteral("gone")), true, documents},
        {"nothing used, no Documents", QString(), false, home.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::store().setValue(QStringLiteral("lastFolder"), c.remembered);
        if (c.documentsExist) ASSERT_TRUE(QDir().mkpath(documents));
        else ASSERT_TRUE(QDir(documents).removeRecursively());
        struct Seen {
            QString folder;
            QString typed;
        };
        for (const char *name : {"openAction", "exportPlotAction"}) {
            SCOPED_TRACE(name);
            std::optional<Seen> seen;
            QTimer::singleShot(0, window.get(), [&seen] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog) return;
                seen = Seen{QDir::cleanPath(dialog->directory().absolutePath()),
                            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text()};
                dialog->reject();
            });
            action(name)->trigger();
            ASSERT_TRUE(seen.has_value());
            EXPECT_EQ(seen->folder, QDir::cleanPath(c.expected));
            EXPECT_EQ(seen->typed, std::string_view(name) == "openAction" ? QString() : QStringLiteral("hrf.png"));
        }
    }
    AppSettings::store().remove(QStringLiteral("lastFolder"));
    qputenv("HOME", savedHome);
}
