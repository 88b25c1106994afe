/*
 * Drives a shown main window through typing, keys and mouse clicks, and checks how its undo
 * history records, reverses and repeats parameter changes. Input goes to the window's own fields,
 * steppers and Reset button, found by object name; results are read from the view's model, the
 * widgets and the undo stack. Each test has a new window, which must be active before keys are
 * sent, since focus and shortcuts depend on it. One test checks the command line copied to the
 * clipboard instead of the history.
 */
#include "widgets/FloatField.h"
#include "app/hrf/HRFView.h"
#include "app/hrf/ParameterControls.h"
#include "app/window/MainWindow.h"
#include "app/files/ClipboardActions.h"
#include "model/Parameter.h"
#include "widgets/Stepper.h"
#include "support/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>

namespace {

// The window's undo history over parameter changes, driven as a user would.
class HistoryTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::setActiveWindow(window.get());
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to an
        // inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    FloatField *field(Parameter p) const {
        return window->findChild<FloatField *>(qstring(parameterControl(p).fieldName));
    }
    Stepper *stepper(Parameter p) const {
        return window->findChild<Stepper *>(qstring(parameterControl(p).stepperName));
    }
    const HRF &model() const { return window->view()->model(); }
    QUndoStack &history() const { return *window->undoHistory(); }

    // Replaces a field's text as a user would: Ctrl+A and Backspace empty it, so the new text is
    // not added to the old, and Return commits it. A commit that changes the value adds one undo
    // step.
    static void enter(FloatField *field, const QString &text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Builds the event by hand because QTest's key functions cannot set the auto-repeat flag.
    // sendEvent delivers it at once, so the key has been handled when this returns.
    static void sendKey(QWidget *target, QEvent::Type type, Qt::Key key, bool autoRepeat, unsigned long time = 0) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    }

    // Takes an array of exactly kParameterCount values, so a table of another length does not
    // compile. Both the model and the field's text are checked: an undo has to refresh the widget
    // too. The model is compared by bits, which tells -0 from 0 and lets a NaN match itself.
    void expectModel(const float (&values)[kParameterCount]) const {
        for (const ParameterInfo &row : kParameters) {
            const float expected = values[parameterIndex(row.id)];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(model().get(row.id)), std::bit_cast<std::uint32_t>(expected))
                << row.key;
            EXPECT_EQ(field(row.id)->text(), FloatField::formatFloat(expected)) << row.key;
        }
    }

    std::unique_ptr<MainWindow> window;
};

// Indexed by parameterIndex: TR 2, kernel length 32, onset 0, response delay 6 and dispersion 1,
// undershoot delay 16 and dispersion 1, ratio 6.
constexpr float kDefaults[] = {2, 32, 0, 6, 1, 16, 1, 6};

} // namespace

TEST_F(HistoryTest, UndoAndRedoWalkTypedValuesAndResetBitForBit) {
    const float negativeZero = -0.0f;
    enter(field(Parameter::Tr), QStringLiteral("1.5"));
    enter(field(Parameter::Onset), QStringLiteral("-0"));
    enter(field(Parameter::Ratio), QStringLiteral("nan"));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("resetButton")), Qt::LeftButton);
    // Three typed values and the Reset make four steps.
    ASSERT_EQ(history().count(), 4);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(history().undoText(), QStringLiteral("Reset"));

    history().undo();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edited[] = {1.5f, 32, negativeZero, 6, 1, 16, 1, nan};
    expectModel(edited);
    // Two more undos take back the ratio and the onset, which leaves the TR change as the next one
    // to undo.
    history().undo();
    history().undo();
    EXPECT_EQ(history().undoText(), QStringLiteral("Change Repetition time (TR)"));
    history().undo();
    expectModel(kDefaults);
    EXPECT_FALSE(window->isWindowModified()) << "back where it started";

    // The defaults stand both before the first step and after the last. The undo that follows
    // tells these apart: it brings the edited values back only if the redos reached Reset.
    for (int i = 0; i < 4; ++i) history().redo();
    expectModel(kDefaults);  // after Reset again
    history().undo();
    expectModel(edited);
}

TEST_F(HistoryTest, AnActionThatChangesNothingLeavesNothingToUndo) {
    // 2 is already the TR's default, and Reset then finds every parameter at its default.
    enter(field(Parameter::Tr), QStringLiteral("2"));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("resetButton")), Qt::LeftButton);
    EXPECT_EQ(history().count(), 0);
    EXPECT_FALSE(window->isWindowModified());
}

// Holding an arrow down, with the mouse or a key, steps many times and is
// undone in one step; a second press is a second step.
TEST_F(HistoryTest, AHeldStepperArrowIsOneUndoStep) {
    Stepper *arrows = stepper(Parameter::KernelLength);
    QTest::mousePress(arrows->upButton(), Qt::LeftButton);
    QTest::qWait(900);  // past the auto-repeat delay, several repeats
    QTest::mouseRelease(arrows->upButton(), Qt::LeftButton);
    const float held = model().kernelLength();
    // The length starts at 32 and an arrow moves it by 1, so the press alone gives 33; more than
    // 34 needs at least two repeats. The exact value depends on timing, so later checks are
    // relative to it.
    EXPECT_GT(held, 34.0f) << "the arrow repeated";
    EXPECT_EQ(history().count(), 1);

    arrows->setFocus();
    sendKey(arrows, QEvent::KeyPress, Qt::Key_Down, false);
    // One press and five repeats make six steps down, hence held - 6. The release without the
    // repeat flag ends the hold.
    for (int i = 0; i < 5; ++i) sendKey(arrows, QEvent::KeyPress, Qt::Key_Down, true);
    sendKey(arrows, QEvent::KeyRelease, Qt::Key_Down, false);
    EXPECT_EQ(model().kernelLength(), held - 6.0f);
    EXPECT_EQ(history().count(), 2);

    QTest::mouseClick(arrows->upButton(), Qt::LeftButton);
    EXPECT_EQ(history().count(), 3) << "a new press is a new step";

    // The three undos take back the click, the held key and the held mouse button, in that order.
    history().undo();
    EXPECT_EQ(model().kernelLength(), held - 6.0f);
    history().undo();
    EXPECT_EQ(model().kernelLength(), held);
    history().undo();
    EXPECT_EQ(model().kernelLength(), 32.0f);
    EXPECT_EQ(stepper(Parameter::KernelLength)->floatValue(), 32.0f);
}

TEST_F(HistoryTest, ShortcutsReachUndoAndRedo) {
    enter(field(Parameter::ResponseDelay), QStringLiteral("5"));
    // Focus leaves the field first, so that the shortcut is tested from the plot and not through
    // the field's own key handling.
    window->view()->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().responseDelay(), 6.0f);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model().responseDelay(), 5.0f);
}

TEST_F(HistoryTest, CopyParametersGivesACommandLineThatReadsBackExactly) {
    enter(field(Parameter::Tr), QStringLiteral("0.1"));
    enter(field(Parameter::Onset), QStringLiteral("-2"));
    enter(field(Parameter::Ratio), QStringLiteral("inf"));
    // Parameters left at their defaults are written out too, and 0.1 appears in its short form
    // although a float cannot hold it exactly.
    const QString expected = QStringLiteral(
        "hrfplot --tr=0.1 --kernel-length=32 --onset=-2 --response-delay=6 --response-dispersion=1 "
        "--undershoot-delay=16 --undershoot-dispersion=1 --ratio=inf");
    EXPECT_EQ(window->clipboard().commandLine(), expected);
    QAction *copy = nullptr;
    // The action is looked up by its menu text, in which the ampersand marks the mnemonic and has
    // to be matched as well.
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Copy &Parameters")) copy = action;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

// The focus stays in a field after Return: from there, once the value is
// committed, the history's keys (Ctrl+Y too) walk the window's history; while
// text is being typed they undo the typing and leave the history alone.
TEST_F(HistoryTest, HistoryKeysWalkTheHistoryFromACommittedField) {
    FloatField *delay = field(Parameter::ResponseDelay);
    enter(delay, QStringLiteral("5"));
    ASSERT_TRUE(delay->hasFocus());
    QTest::keyClick(delay, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().responseDelay(), 6.0f);
    EXPECT_EQ(delay->text(), QStringLiteral("6"));
    QTest::keyClick(delay, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model().responseDelay(), 5.0f);
    QTest::keyClick(delay, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(delay, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model().responseDelay(), 5.0f) << "Ctrl+Y redoes";

    // End puts the cursor behind the 5, so the typed 7 gives 57 and does not replace it.
    QTest::keyClick(delay, Qt::Key_End);
    QTest::keyClicks(delay, QStringLiteral("7"));
    ASSERT_EQ(delay->text(), QStringLiteral("57"));
    QTest::keyClick(delay, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(delay->text(), QStringLiteral("5")) << "the typing is undone";
    EXPECT_EQ(model().responseDelay(), 5.0f);
    // An index of 1 means the one committed change is still applied: neither the typing nor its
    // undo moved the history.
    EXPECT_EQ(history().index(), 1);

    window->view()->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model().responseDelay(), 5.0f) << "Ctrl+Y redoes from the plot";
}

// A held step key whose repeats come without the platform's repeat flag (as
// X reports some of them: a release and a press with one timestamp, the
// release taken for real) is still one step; a press after a real pause is a
// new one.
TEST_F(HistoryTest, AHeldStepKeyWithoutRepeatFlagsIsOneUndoStep) {
    Stepper *arrows = stepper(Parameter::KernelLength);
    arrows->setFocus();
    unsigned long time = 1000;
    // Four presses at 1040, 1080, 1120 and 1160 ms, with no release between them and no repeat
    // flag.
    for (int i = 0; i < 4; ++i) sendKey(arrows, QEvent::KeyPress, Qt::Key_Up, false, time += 40);
    for (int i = 0; i < 3; ++i) {
        // The release and press of a pair share one timestamp: 1200, 1240 and 1280. Only the
        // middle pair lacks the repeat flag, so its release looks like a real one and must still
        // not end the step.
        sendKey(arrows, QEvent::KeyRelease, Qt::Key_Up, i != 1, time += 40);
        sendKey(arrows, QEvent::KeyPress, Qt::Key_Up, i != 1, time);
    }
    sendKey(arrows, QEvent::KeyRelease, Qt::Key_Up, false, time += 40);
    // Four presses and three more from the pairs raise the length from 32 to 39.
    EXPECT_EQ(model().kernelLength(), 39.0f);
    EXPECT_EQ(history().count(), 1);
    // The last release came at 1320 and this press comes at 1620; the gap of 300 ms makes it a new
    // step.
    sendKey(arrows, QEvent::KeyPress, Qt::Key_Up, false, time += 300);
    sendKey(arrows, QEvent::KeyRelease, Qt::Key_Up, false, time += 80);
    EXPECT_EQ(history().count(), 2) << "a new press is a new step";
}
