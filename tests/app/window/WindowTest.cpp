/*
 * Drives a real MainWindow with simulated mouse and keyboard input and checks that the model, the
 * paired fields and steppers, the check boxes, the status text and the layout agree afterwards.
 * The fixture builds a fresh window for a test, finds the controls by object name and watches the
 * view through a paint counter and a signal spy. A test calls startCounting() before the action,
 * then reads the spy and paintsAfterFlush(). Expected values are literal arrays parallel to the
 * parameter table, so its row order matters. Sizes are read after flushPaints(), because layout
 * changes travel through the event queue. One test at the end checks the control table without a
 * window.
 */
#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "app/hrf/HRFView.h"
#include "app/hrf/ParameterControls.h"
#include "app/window/MainWindow.h"
#include "app/window/AppSettings.h"
#include "app/design/DesignActions.h"
#include "app/shape/ShapePanel.h"
#include "app/fit/CurveActions.h"
#include "model/Parameter.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"
#include "support/FileFixtures.h"
#include "support/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window's parameter rows are the parameter table's: each row's field and
// stepper carry the table's object names and show the model parameter it names.
using Row = ParameterInfo;
// A reference, not a copy, so index i here is the position in kParameters. The eight-entry arrays
// in the tests follow that order: reordering the table means reordering them too, and snapshot()
// needs the table to stay within eight rows.
constexpr const auto &kRows = kParameters;

// Counts the paint events a widget receives, so that a test can tell whether
// a redraw was asked for.
class PaintCounter : public QObject {
public:
    // As a child of the watched widget the counter is deleted together with it, so nobody else
    // owns it.
    explicit PaintCounter(QWidget *watched) : QObject(watched) { watched->installEventFilter(this); }
    int count() const { return count_; }
    void reset() { count_ = 0; }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Counts paints delivered, not updates requested. Qt merges several update() calls into
        // one paint event, which is why the tests compare the count with zero and not with an
        // exact number.
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        // False passes the event on to the widget; returning true would swallow the paint and
        // leave the widget undrawn.
        return false;
    }

private:
    int count_ = 0;
};

// Everything the sixteen parameter controls show.
struct ControlsSnapshot {
    // Text and value are kept apart because they can disagree: a field may show text that has not
    // been committed. The three arrays share the row index of kRows.
    std::array<QString, 8> texts;
    std::array<float, 8> fieldValues{};
    std::array<float, 8> stepperValues{};
    // Compares the floats exactly. A NaN would make a snapshot differ from itself, so the tests
    // that compare snapshots enter finite numbers.
    friend bool operator==(const ControlsSnapshot &, const ControlsSnapshot &) = default;
};

// GoogleTest builds a new fixture object for each test, so parameters, check boxes and window size
// changed in one test do not reach the next through the window.
class WindowTest : public testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running. The checks below therefore let
    // the tests use the controls they cover without testing for null again.
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        window->show();
        // Key presses and focusWidget() depend on the window being active, so the test waits for
        // activation instead of assuming that show() is enough.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        flushPaints();
        for (const Row &row : kRows) {
            ASSERT_NE(field(row), nullptr) << parameterControl(row.id).fieldName;
            ASSERT_NE(stepper(row), nullptr) << parameterControl(row.id).stepperName;
        }
        for (const char *name : {"linesEnable", "responseEnable", "undershootEnable", "hrfEnable"}) {
            ASSERT_NE(checkBox(name), nullptr) << name;
        }
        for (const char *name : {"timeCoord", "responseCoord", "undershootCoord", "hrfCoord"}) {
            ASSERT_NE(readout(name), nullptr) << name;
        }
        ASSERT_NE(resetButton(), nullptr);
        // Created after the first flush, so the paints of the window's start are not counted.
        paints = new PaintCounter(view());
        parametersChanged = std::make_unique<QSignalSpy>(view(), &HRFView::parametersChanged);
    }

    HRFView *view() const { return window->view(); }
    const HRF &model() const { return view()->model(); }
    // Searches the whole widget tree and gives null if the name is missing or belongs to a widget
    // of another type, so the SetUp() checks cover both the name table and the class.
    FloatField *field(const Row &row) const { return window->findChild<FloatField *>(qstring(parameterControl(row.id).fieldName)); }
    Stepper *stepper(const Row &row) const { return window->findChild<Stepper *>(qstring(parameterControl(row.id).stepperName)); }
    CheckBox *checkBox(const char *name) const { return window->findChild<CheckBox *>(name); }
    ReadoutField *readout(const char *name) const { return window->findChild<ReadoutField *>(name); }
    QPushButton *resetButton() const { return window->findChild<QPushButton *>("resetButton"); }
    // "Lines" comes first, then the three curves; "Lines" has no colour of its own.
    std::array<CheckBox *, 4> checkBoxes() const {
        return {checkBox("linesEnable"), checkBox("responseEnable"), checkBox("undershootEnable"),
                checkBox("hrfEnable")};
    }
    std::array<ReadoutField *, 4> readouts() const {
        return {readout("timeCoord"), readout("responseCoord"), readout("undershootCoord"), readout("hrfCoord")};
    }

    // Delivers the pending update requests, so that every widget marked dirty is painted.
    static void flushPaints() { QApplication::processEvents(); }

    // Gives the paints of the view since the last startCounting(). Without the flush a redraw
    // already asked for would still wait in the queue and read as zero.
    int paintsAfterFlush() {
        flushPaints();
        return paints->count();
    }

    // The flush must come first: updates left over from earlier steps would otherwise be painted
    // after the reset and be counted as the work of the action under test.
    void startCounting() {
        flushPaints();
        paints->reset();
        parametersChanged->clear();
    }

    // Clicks a check box where a user would: on its box, not on the empty
    // part of its layout cell.
    static void click(CheckBox *box) {
        // The indicator's place depends on the style and the box's size, so the style is asked for
        // it. The option has to be filled from the box first, since the style works from the
        // option's rectangle and state.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    // Types the text into the field as a user would, replacing what it held, and presses Return.
    static void enter(FloatField *field, const QString &text) {
        field->setFocus();
        // Select all and Backspace empty the field before typing. That also makes an empty text a
        // real entry: keyClicks() then types nothing and Return commits an empty field.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        // Key clicks are delivered before the call returns, so callers can compare the model and
        // the controls right after enter().
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Reads the widgets and not the model, so a comparison notices a control that was left behind.
    ControlsSnapshot snapshot() const {
        ControlsSnapshot shot;
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            shot.texts[i] = field(kRows[i])->text();
            shot.fieldValues[i] = field(kRows[i])->floatValue();
            shot.stepperValues[i] = stepper(kRows[i])->floatValue();
        }
        return shot;
    }

    // Checks the four places a value lives: model, field text, field value and stepper. The
    // comparison is exact, so it cannot be used for NaN, which equals nothing.
    void expectRowShows(const Row &row, float value, const QString &text) const {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(model().get(row.id), value);
        EXPECT_EQ(field(row)->text(), text);
        EXPECT_EQ(field(row)->floatValue(), value);
        EXPECT_EQ(stepper(row)->floatValue(), value);
    }

    // Takes the expected values from a default-constructed HRF, so it follows a change of the
    // defaults. The literal numbers are held by the start-up test below.
    void expectDefaults() const {
        const HRF defaults;
        for (const Row &row : kRows) {
            const float value = defaults.get(row.id);
            expectRowShows(row, value, FloatField::formatFloat(value));
        }
    }

    // Declared before the spy and so destroyed after it: the spy goes while the view it listens to
    // still exists.
    std::unique_ptr<MainWindow> window;
    PaintCounter *paints = nullptr; // child of the view
    std::unique_ptr<QSignalSpy> parametersChanged;
};

TEST_F(WindowTest, StartsWithTheDefaultParametersInAllSixteenControls) {
    // Written out instead of read from HRF, so that a changed default is noticed here. The text is
    // checked too: a whole number is shown as "2", not "2.0".
    const char *const texts[] = {"2", "32", "0", "6", "1", "16", "1", "6"};
    const float values[] = {2, 32, 0, 6, 1, 16, 1, 6};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        expectRowShows(kRows[i], values[i], QString::fromLatin1(texts[i]));
    }
    for (CheckBox *box : checkBoxes()) {
        EXPECT_EQ(box->state(), CheckBox::kOn) << box->objectName().toStdString();
    }
    // "[*]" is where the window shows its modified mark; nothing is modified yet.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("hrfplot — haemodynamic response[*]"));
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(WindowTest, ReadoutsUseCourierTen) {
    for (ReadoutField *readout : readouts()) {
        SCOPED_TRACE(readout->objectName().toStdString());
        const QFont font = readout->font();
        EXPECT_EQ(font.pointSize(), 10);
        // Either the family or the fixed-pitch flag will do. A QFont holds what was asked for, not
        // the face the system found, so this does not depend on which fonts are installed.
        EXPECT_TRUE(font.family() == QStringLiteral("Courier") || font.fixedPitch());
        EXPECT_TRUE(font.fixedPitch() || font.styleHint() == QFont::TypeWriter);
        EXPECT_TRUE(readout->isReadOnly());
        EXPECT_EQ(readout->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

TEST_F(WindowTest, ATypedValueReachesTheModelAndEveryControlOfItsRow) {
    // Each row gets a value of its own, so a field wired to the wrong action shows.
    const char *const typed[] = {"2.5", "40", "-1.5", "5.5", "0.9", "12", "1.2", "4"};
    const float values[] = {2.5f, 40.0f, -1.5f, 5.5f, 0.9f, 12.0f, 1.2f, 4.0f};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        SCOPED_TRACE(kRows[i].key);
        // Taken anew for each row, because the earlier entries stay: when row 1 gets 40, row 0
        // already holds 2.5. Only entry i is then replaced, so a change in another row makes the
        // comparison fail.
        ControlsSnapshot expected = snapshot();
        expected.texts[i] = QString::fromLatin1(typed[i]);
        expected.fieldValues[i] = values[i];
        expected.stepperValues[i] = values[i];
        startCounting();

        enter(field(kRows[i]), QString::fromLatin1(typed[i]));

        EXPECT_EQ(model().get(kRows[i].id), values[i]);
        EXPECT_TRUE(snapshot() == expected) << "only this row changes";
        // One signal for one entry. A second would mean that bringing the stepper into line was
        // itself reported as a change.
        EXPECT_EQ(parametersChanged->count(), 1);
        EXPECT_GT(paintsAfterFlush(), 0) << "a redraw is requested";
    }
}

TEST_F(WindowTest, AStepperClickStepsTheModelAndTheFieldFollows) {
    // Stepping each row both ways from its default by its increment.
    const char *const up[] = {"2.1", "33", "0.5", "6.5", "1.1", "16.5", "1.1", "6.5"};
    const char *const down[] = {"1.9", "31", "-0.5", "5.5", "0.9", "15.5", "0.9", "5.5"};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        SCOPED_TRACE(kRows[i].key);
        Stepper *const arrows = stepper(kRows[i]);
        const float start = model().get(kRows[i].id);
        startCounting();
        QTest::mouseClick(arrows->upButton(), Qt::LeftButton);
        // The expected number is parsed from the expected text, so stepping 2 by 0.1 has to end on
        // the very float that "2.1" stands for, with no rounding residue in the model or the
        // field.
        expectRowShows(kRows[i], FloatField::parseFloat(QString::fromLatin1(up[i])).value(), up[i]);
        EXPECT_EQ(parametersChanged->count(), 1);
        EXPECT_GT(paintsAfterFlush(), 0);

        // One step down has to land exactly on the start value, and a second goes below it: 2.1,
        // 2, 1.9 for the first row.
        QTest::mouseClick(arrows->downButton(), Qt::LeftButton);
        expectRowShows(kRows[i], start, FloatField::formatFloat(start));
        QTest::mouseClick(arrows->downButton(), Qt::LeftButton);
        expectRowShows(kRows[i], FloatField::parseFloat(QString::fromLatin1(down[i])).value(), down[i]);
    }
}

TEST_F(WindowTest, AStepperStepsFromTheTypedValue) {
    struct Case {
        Parameter row;
        const char *typed;
        bool up;
        const char *shown;
    };
    // Steps add the increment to what was typed and do not snap to a multiple of it: -3.25 goes up
    // by 0.5 to -2.75, not to -3. The first parameter appears twice and is typed again, so the
    // second case starts from 7.3 and not from the 7.4 of the first.
    const Case cases[] = {
        {Parameter::Tr, "7.3", true, "7.4"},
        {Parameter::Tr, "7.3", false, "7.2"},
        {Parameter::KernelLength, "50", false, "49"},
        {Parameter::Onset, "-3.25", true, "-2.75"},
        {Parameter::ResponseDelay, "5.5", true, "6"},
        {Parameter::Ratio, "2.5", false, "2"},
    };
    for (const Case &c : cases) {
        const Row &row = parameterInfo(c.row);
        SCOPED_TRACE(std::string(row.key) + " " + c.typed);
        enter(field(row), QString::fromLatin1(c.typed));
        // Both arrows belong to the same stepper; the flag picks the direction, so that 7.3 is
        // seen to go to 7.4 as well as to 7.2.
        QToolButton *arrow = c.up ? stepper(row)->upButton() : stepper(row)->downButton();
        QTest::mouseClick(arrow, Qt::LeftButton);
        expectRowShows(row, FloatField::parseFloat(QString::fromLatin1(c.shown)).value(), c.shown);
    }
}

TEST_F(WindowTest, ATypedValueBeyondTheStepperLimitsIsKeptUntilAStep) {
    const Row &tr = parameterInfo(Parameter::Tr);
    Stepper *const arrows = stepper(tr);
    enter(field(tr), QStringLiteral("50"));
    // Holds the test's premise: if the table's maximum rose to 50 or more, the entry would no
    // longer lie beyond it and the checks below would prove nothing.
    ASSERT_GT(50.0, arrows->maximum());
    expectRowShows(tr, 50.0f, QStringLiteral("50"));

    // The next step starts from 50 and is brought back within the limits.
    QTest::mouseClick(arrows->upButton(), Qt::LeftButton);
    // Cast to float because the model and the field hold floats; the comparison in
    // expectRowShows() is exact.
    const float maximum = static_cast<float>(arrows->maximum());
    expectRowShows(tr, maximum, FloatField::formatFloat(maximum));

    // Values no stepper would give reach the model as they are.
    const Row &onset = parameterInfo(Parameter::Onset);
    // A huge finite number, an infinity and a NaN: all three are accepted as numbers by
    // parseFloat(), unlike the texts in the next test.
    for (const char *text : {"-1e30", "inf", "nan"}) {
        SCOPED_TRACE(text);
        enter(field(onset), QString::fromLatin1(text));
        const float value = FloatField::parseFloat(QString::fromLatin1(text)).value();
        EXPECT_EQ(field(onset)->text(), FloatField::formatFloat(value));
        // NaN differs from itself, so the test asks whether both sides are NaN and compares values
        // only for the other two texts.
        EXPECT_EQ(std::isnan(model().onset()), std::isnan(value));
        if (!std::isnan(value)) {
            EXPECT_EQ(model().onset(), value);
            EXPECT_EQ(stepper(onset)->floatValue(), value);
        }
    }
}

TEST_F(WindowTest, TextThatIsNoNumberChangesNothing) {
    const Row &delay = parameterInfo(Parameter::ResponseDelay);
    // Starts from 5.5 and not from the default 6, so that falling back to the default would be
    // told apart from keeping the last good value.
    enter(field(delay), QStringLiteral("5.5"));
    const ControlsSnapshot before = snapshot();
    for (const char *text : {"abc", "", "1.2.3", "5x", "--"}) {
        SCOPED_TRACE(text);
        startCounting();
        enter(field(delay), QString::fromLatin1(text));
        EXPECT_EQ(model().responseDelay(), 5.5f);
        // The snapshot holds the field's text, so the rejected text must also have been replaced
        // by "5.5" once Return is pressed.
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(parametersChanged->count(), 0);
        // The counter watches the plot, so the field's own repainting while it is typed in does
        // not count.
        EXPECT_EQ(paintsAfterFlush(), 0) << "no redraw for nothing";
    }
}

TEST_F(WindowTest, ResetBringsBackTheDefaultsAndLeavesTheCheckBoxes) {
    // Changes reach the model by both routes, typed and stepped, so reset is tested on values from
    // fields and from steppers. The kernel length goes from 32 to 33 and the undershoot delay from
    // 16 to 15.5.
    enter(field(parameterInfo(Parameter::Tr)), QStringLiteral("0.5"));
    enter(field(parameterInfo(Parameter::ResponseDelay)), QStringLiteral("5.5"));
    enter(field(parameterInfo(Parameter::Ratio)), QStringLiteral("100"));
    QTest::mouseClick(stepper(parameterInfo(Parameter::KernelLength))->upButton(), Qt::LeftButton);
    QTest::mouseClick(stepper(parameterInfo(Parameter::UndershootDelay))->downButton(), Qt::LeftButton);
    click(checkBox("responseEnable"));
    click(checkBox("hrfEnable"));
    // Makes sure there is something to reset and a check box to leave alone; otherwise the checks
    // after the click could pass on a window that ignored the input.
    ASSERT_EQ(model().tr(), 0.5f);
    ASSERT_EQ(checkBox("responseEnable")->state(), CheckBox::kOff);

    startCounting();
    QTest::mouseClick(resetButton(), Qt::LeftButton);

    expectDefaults();
    EXPECT_EQ(checkBox("linesEnable")->state(), CheckBox::kOn);
    EXPECT_EQ(checkBox("responseEnable")->state(), CheckBox::kOff);
    EXPECT_EQ(checkBox("undershootEnable")->state(), CheckBox::kOn);
    EXPECT_EQ(checkBox("hrfEnable")->state(), CheckBox::kOff);
    // Several parameters change, but as one step: a signal for each parameter would show listeners
    // mixtures of old and new values.
    EXPECT_EQ(parametersChanged->count(), 1);
    EXPECT_GT(paintsAfterFlush(), 0);
    // The defaults give 32 / 2 = 16 samples; an entry of 0.5 with length 33 would have given 66,
    // so the status text must have followed the reset.
    EXPECT_EQ(window->sampleCountText(), QStringLiteral("16 samples"));
}

TEST_F(WindowTest, ACheckBoxClickRedrawsButLeavesParametersAlone) {
    // A value away from the default, so that a check box which wrongly reset the parameters would
    // be noticed.
    enter(field(parameterInfo(Parameter::ResponseDispersion)), QStringLiteral("0.8"));
    for (CheckBox *box : checkBoxes()) {
        SCOPED_TRACE(box->objectName().toStdString());
        const ControlsSnapshot before = snapshot();
        // Compared with the state before the click, so the test needs no assumption about how the
        // box starts.
        const int state = box->state();
        startCounting();

        click(box);

        EXPECT_NE(box->state(), state);
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(model().responseDispersion(), 0.8f);
        EXPECT_EQ(model().tr(), 2.0f);
        EXPECT_GT(paintsAfterFlush(), 0);
    }
}

TEST_F(WindowTest, TheSameValueAgainStillRefreshesTheControls) {
    // A stepper that has drifted from the model is brought back by a field
    // entry of the value the model already has.
    const Row &delay = parameterInfo(Parameter::ResponseDelay);
    stepper(delay)->setFloatValue(9.0f);
    startCounting();
    // The model already holds 6. If equal values were dropped early, the stepper would go on
    // showing 9, so the entry has to run the whole way through and report one change.
    enter(field(delay), QStringLiteral("6"));
    expectRowShows(delay, 6.0f, QStringLiteral("6"));
    EXPECT_EQ(parametersChanged->count(), 1);
    EXPECT_GT(paintsAfterFlush(), 0);

    // A stepper at its limit gives the model's value again; the field, showing
    // other text meanwhile, is rewritten.
    const Row &tr = parameterInfo(Parameter::Tr);
    // QString::number() writes six significant digits, so the value that arrived is read back from
    // the model on the next line instead of being taken to equal maximum().
    enter(field(tr), QString::number(stepper(tr)->maximum()));
    const float atMaximum = model().tr();
    // Sets the text without Return, so the field shows "stale" while the model keeps its value.
    field(tr)->setText(QStringLiteral("stale"));
    startCounting();
    // Stepping up at the maximum yields the same number again, yet it must count as a change,
    // since that is what rewrites the field.
    QTest::mouseClick(stepper(tr)->upButton(), Qt::LeftButton);
    expectRowShows(tr, atMaximum, FloatField::formatFloat(atMaximum));
    EXPECT_EQ(parametersChanged->count(), 1);
    EXPECT_GT(paintsAfterFlush(), 0);
}

TEST_F(WindowTest, TabGoesThroughThePlotTheRowsTheCheckBoxesAndReset) {
    // The order a keyboard user meets: plot, then field and stepper row by row, then the check
    // boxes and Reset. With the plot again at the end that is 23 entries, or 22 presses of Tab.
    std::vector<QWidget *> expected = {view()};
    for (const Row &row : kRows) {
        expected.push_back(field(row));
        expected.push_back(stepper(row));
    }
    // The casts give the braced list one element type; check boxes and a push button together
    // would leave nothing to deduce.
    for (QWidget *widget : {static_cast<QWidget *>(checkBox("linesEnable")), static_cast<QWidget *>(checkBox("responseEnable")),
                            static_cast<QWidget *>(checkBox("undershootEnable")), static_cast<QWidget *>(checkBox("hrfEnable")),
                            static_cast<QWidget *>(resetButton())}) {
        expected.push_back(widget);
    }
    expected.push_back(view()); // and round again

    view()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view());
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so one wrong step would shift all
        // that follow. The assertion stops at the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected[i])
            << "step " << i << ": " << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(WindowTest, ThePlotShowsAFocusFrameOutsideItsPictureWhenReachedByKeyboard) {
    const QRect plot = view()->geometry();
    // Three pixels more on each side, in the coordinates of the plot's parent. The picture is
    // grabbed from that parent because a frame outside the plot is not part of the plot's own
    // image.
    const QRect around = plot.adjusted(-3, -3, 3, 3);
    auto picture = [&] {
        flushPaints();
        return view()->parentWidget()->grab(around).toImage();
    };
    // Cuts the margin off again: the grab begins 3 pixels left of and above the plot, so the plot
    // starts at (3, 3) in the image.
    auto plotPart = [&](const QImage &image) { return image.copy(QRect(QPoint(3, 3), plot.size())); };

    // At start the plot has the focus, set by the program: no frame.
    ASSERT_EQ(QApplication::focusWidget(), view());
    const QImage atStart = picture();

    // Shift+Tab from the first field reaches the plot from the keyboard.
    field(kRows[0])->setFocus(Qt::MouseFocusReason);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, and the plot gets the focus
    // with a keyboard reason, unlike the start.
    QTest::keyClick(field(kRows[0]), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), view());
    const QImage framed = picture();
    EXPECT_NE(framed, atStart) << "a frame is drawn";
    EXPECT_EQ(plotPart(framed), plotPart(atStart)) << "the frame lies outside the plot's picture";
    EXPECT_EQ(view()->geometry(), plot) << "the plot keeps its size";

    // The focus moves on: the frame goes.
    QTest::keyClick(view(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field(kRows[0]));
    // Compares the margin as well, so no trace of the frame may stay behind in the parent.
    EXPECT_EQ(picture(), atStart);
}

TEST_F(WindowTest, LabelsLeadToTheirFieldsAndEveryControlSaysWhatItDoes) {
    // What a screen reader announces and a tooltip shows must describe what
    // the control does: "Lines" switches joined lines and dots, not the axes.
    struct Texts {
        const char *object;
        const char *accessibleName;
        const char *accessibleDescription;
        const char *toolTip;
    };
    const Texts expected[] = {
        {"hrfView", "Response plot", "", ""},
        {"linesEnable", "Join the samples with lines", "Unchecked, each sample is drawn as a dot",
         "Join each curve's samples with lines; unchecked, draw each sample as a dot"},
        {"responseEnable", "Show the response curve", "", "Show the response curve"},
        {"undershootEnable", "Show the undershoot curve", "", "Show the undershoot curve"},
        {"hrfEnable", "Show the HRF curve", "", "Show the HRF curve"},
        {"resetButton", "Reset parameters", "", "Bring back the default parameters"},
        {"timeCoord", "Time under the pointer", "", ""},
        {"responseCoord", "Response under the pointer", "", ""},
        {"undershootCoord", "Undershoot under the pointer", "", ""},
        {"hrfCoord", "HRF under the pointer", "", ""},
    };
    // Collects the accessible names of the controls checked, for the comparison at the end.
    QStringList names;
    // An assertion inside a lambda leaves only the lambda, so a missing control is reported and
    // the remaining ones are still checked.
    auto check = [&](const QWidget *control, const QString &name, const QString &description, const QString &tip) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->accessibleName(), name);
        EXPECT_EQ(control->accessibleDescription(), description);
        EXPECT_EQ(control->toolTip(), tip);
        names << control->accessibleName();
    };
    for (const Texts &texts : expected) {
        check(window->findChild<QWidget *>(texts.object), QString::fromUtf8(texts.accessibleName),
              QString::fromUtf8(texts.accessibleDescription), QString::fromUtf8(texts.toolTip));
    }
    for (const ParameterInfo &row : kParameters) {
        // The table holds string views, which need not end in a null character, so the length is
        // passed along.
        const QString name = QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()));
        // Only a unit of "s" has a spoken description; for other units the control must have an
        // empty one.
        const QString description = row.unit == "s" ? QStringLiteral("In seconds") : QString();
        const auto *field = window->findChild<FloatField *>(
            QString::fromUtf8(parameterControl(row.id).fieldName.data(), static_cast<qsizetype>(parameterControl(row.id).fieldName.size())));
        check(field, name, description, QString());
        check(window->findChild<Stepper *>(
                  QString::fromUtf8(parameterControl(row.id).stepperName.data(), static_cast<qsizetype>(parameterControl(row.id).stepperName.size()))),
              name + QStringLiteral(" stepper"), QString(), QString());
        // Labels are found by a naming rule: the field's object name followed by "Label". A
        // renamed field needs its label renamed with it.
        const auto *label = window->findChild<QLabel *>(field->objectName() + QStringLiteral("Label"));
        ASSERT_NE(label, nullptr) << row.key;
        // The buddy link is what makes the label's underlined letter move the focus to the field.
        EXPECT_EQ(label->buddy(), field);
        EXPECT_EQ(label->text(), QString::fromUtf8(parameterControl(row.id).label.data(), static_cast<qsizetype>(parameterControl(row.id).label.size())));
    }
    // removeDuplicates() shortens the list if two controls share a name. Field and stepper of one
    // row differ by the " stepper" suffix.
    const auto count = names.size();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), count) << "names tell the controls apart";
}

TEST_F(WindowTest, CheckBoxesHaveMnemonicsOfTheirOwn) {
    // Alt and the underlined letter switches a check box, as on the labels
    // that lead to the parameter fields; no two controls share a letter.
    struct Case {
        Qt::Key key;
        const char *box;
    };
    const Case cases[] = {
        {Qt::Key_L, "linesEnable"}, {Qt::Key_S, "responseEnable"}, {Qt::Key_N, "undershootEnable"}, {Qt::Key_R, "hrfEnable"}};
    for (const Case &c : cases) {
        CheckBox *box = checkBox(c.box);
        SCOPED_TRACE(c.box);
        // mnemonic() turns the letter marked with an ampersand into the Alt sequence, so the text
        // and the key in the table are compared in the same form.
        EXPECT_EQ(QKeySequence::mnemonic(box->text()).toString(), QKeySequence(Qt::ALT | c.key).toString())
            << box->text().toStdString();
        const int before = box->state();
        // Sent to the window and not to the box, so the key has to find its box as a shortcut.
        QTest::keyClick(window.get(), c.key, Qt::AltModifier);
        // A Qt button answers its shortcut with an animated click that ends a little later, so the
        // state is polled for up to a second instead of read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->state() != before; }, 1000));
    }

    QStringList texts;
    // An ampersand in a label acts as a mnemonic only if the label has a buddy, so the others are
    // left out.
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy()) texts << label->text();
    // Finds subclasses as well, so check boxes, push buttons and tool buttons are all gathered
    // here.
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) texts << button->text();
    // The menu bar's menus answer Alt too; items inside a menu have letters of their own.
    for (const QAction *menu : window->menuBar()->actions()) texts << menu->text();
    QList<QKeySequence> mnemonics;
    for (const QString &text : texts) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        // Texts without a marked letter give an empty sequence; keeping those would make the
        // second one look like a clash.
        if (mnemonic.isEmpty()) continue;
        EXPECT_FALSE(mnemonics.contains(mnemonic)) << text.toStdString();
        mnemonics << mnemonic;
    }
    // 8 + 4 + 1 + 5 + 5 = 23. The lower bound keeps the uniqueness check from passing merely
    // because few texts were found.
    EXPECT_GE(mnemonics.size(), 23) << "eight labels, four check boxes, Reset, the File, Edit, View, Design and Help "
                                       "menus and the Design view's five controls";
}

// Inside each menu every item has a letter, and no two items share one.
TEST_F(WindowTest, MenuItemsHaveMnemonicsOfTheirOwn) {
    // A std::function and not a plain lambda, because it calls itself for submenus and needs a
    // name to do so.
    std::function<void(const QMenu &)> check = [&](const QMenu &menu) {
        SCOPED_TRACE(menu.title().toStdString());
        // Begins empty for each menu: letters must differ within one menu, while a submenu may use
        // its parent's letters again.
        QList<QKeySequence> seen;
        for (const QAction *action : menu.actions()) {
            // Recent files are listed by their paths.
            if (action->isSeparator() || (menu.objectName() == "recentMenu" && action->objectName().isEmpty())) continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(mnemonic.isEmpty()) << action->text().toStdString();
            EXPECT_FALSE(seen.contains(mnemonic)) << action->text().toStdString();
            seen << mnemonic;
            if (action->menu()) check(*action->menu());
        }
    };
    for (const QAction *menu : window->menuBar()->actions()) {
        EXPECT_FALSE(QKeySequence::mnemonic(menu->text()).isEmpty()) << menu->text().toStdString();
        ASSERT_NE(menu->menu(), nullptr);
        check(*menu->menu());
    }
}

TEST_F(WindowTest, CurveCheckBoxesShowTheirCurvesColours) {
    // A legend beside the plot: each curve's check box shows a swatch of the
    // colour its curve is drawn in; "Lines" is no curve and has none.
    struct Case {
        const char *box;
        QColor color;
    };
    const Case cases[] = {{"responseEnable", Qt::red}, {"undershootEnable", Qt::blue}, {"hrfEnable", Qt::green}};
    // Counts exact matches only, so pixels blended at a soft edge do not add to the swatch.
    auto pixelsOf = [](const QImage &image, const QColor &color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
        return count;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        CheckBox *box = checkBox(c.box);
        const QImage shown = box->grab().toImage();
        EXPECT_GE(pixelsOf(shown, c.color), 25) << "a swatch of at least 5 x 5 pixels";
        for (const Case &other : cases) {
            // Compares the addresses of the names, which is enough because both come from the same
            // array: an entry matches itself and no other.
            if (other.box != c.box) {
                EXPECT_EQ(pixelsOf(shown, other.color), 0);
            }
        }
    }
    EXPECT_TRUE(checkBox("linesEnable")->icon().isNull());
    // The missing icon alone would not rule out a swatch painted by the box itself, so its picture
    // is searched for red too.
    EXPECT_EQ(pixelsOf(checkBox("linesEnable")->grab().toImage(), Qt::red), 0);
}

TEST_F(WindowTest, SteppersTakeTheirLimitsFromTheParameterTable) {
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.key);
        const Stepper *arrows = stepper(row);
        EXPECT_EQ(arrows->minimum(), row.stepperMinimum);
        EXPECT_EQ(arrows->maximum(), row.stepperMaximum);
        EXPECT_EQ(arrows->increment(), row.stepperIncrement);
        // At a limit a step must stay there; wrapping would send the maximum to the minimum,
        // against the tests that step at the maximum.
        EXPECT_FALSE(arrows->wraps());
        EXPECT_TRUE(arrows->autoRepeat());
    }
}

TEST_F(WindowTest, StatusBarCountsTheSamples) {
    struct Case {
        const char *tr;
        const char *kernelLength;
        const char *text;
    };
    // The count is the kernel length divided by the repetition time: 32 / 2 = 16, while 32 / 40 is
    // below one and gives 0, and 32 / 1e-30 lies far beyond 2^31. Above 1,048,576 samples the text
    // names both the shown and the full number. The last case repeats the first, to see that the
    // earlier messages go away again.
    const Case cases[] = {
        {"2", "32", "16 samples"},
        {"1", "2000", "2,000 samples"},
        {"1", "1", "1 sample — every sample is zero: the onset is at or past the kernel's last sample"},
        {"0", "32", "0 samples — the repetition time is 0"},
        {"-0", "32", "0 samples — the repetition time is 0"},
        {"1e-30", "32", "0 samples — the kernel would need 2^31 samples or more"},
        {"40", "32", "0 samples — the kernel is shorter than one repetition time"},
        {"1", "1048576", "1,048,576 samples"},
        {"1", "16000000", "1,048,576 of 16,000,000 samples shown"},
        {"2", "32", "16 samples"},
    };
    EXPECT_EQ(window->sampleCountText(), QStringLiteral("16 samples"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The two entries are made one after the other, so the window passes through a mixed state
        // that is not checked: before the last case's length arrives, 16,000,000 / 2 applies for a
        // moment.
        enter(field(parameterInfo(Parameter::Tr)), QString::fromLatin1(c.tr));
        enter(field(parameterInfo(Parameter::KernelLength)), QString::fromLatin1(c.kernelLength));
        EXPECT_EQ(window->sampleCountText(), QString::fromUtf8(c.text));
        EXPECT_EQ(window->statusBar()->isVisible(), true);
    }
}

TEST_F(WindowTest, StatusBarSaysWhyThePlotIsFlatOrBroken) {
    struct Case {
        Parameter parameter;
        const char *typed;
        const char *text;
    };
    // The cases build on one another, with the repetition time left at 2. Length 20 gives 10
    // samples, the last at 18, so an onset of 20 lies past it and the curve is zero. The entries
    // of onset 0 and dispersion 1 undo the case before them and must bring back the plain count.
    const Case cases[] = {
        {Parameter::KernelLength, "20", "10 samples"},
        {Parameter::Onset, "20", "10 samples — every sample is zero: the onset is at or past the kernel's last sample"},
        {Parameter::Onset, "inf", "10 samples — some values are not numbers: an onset of inf"},
        {Parameter::Onset, "0", "10 samples"},
        {Parameter::ResponseDispersion, "0", "10 samples — some values are not numbers: a response dispersion of 0"},
        {Parameter::ResponseDispersion, "1", "10 samples"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view name = parameterControl(c.parameter).fieldName;
        enter(window->findChild<FloatField *>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))),
              QString::fromUtf8(c.typed));
        EXPECT_EQ(window->sampleCountText(), QString::fromUtf8(c.text));
    }
}

TEST_F(WindowTest, ThePlotTakesTheRoomWhenTheWindowGrows) {
    EXPECT_GE(window->minimumWidth(), 640);
    EXPECT_GE(window->minimumHeight(), 420);
    window->resize(900, 560);
    flushPaints();
    // This local hides the fixture's view(), which is why the method is called through this-> from
    // here on.
    const QSize view = this->view()->size();
    const QSize panel = window->findChild<QGroupBox *>("parametersBox")->size();

    window->resize(1200, 800);
    flushPaints();
    // The window grows from 900 x 560 to 1200 x 800, and the whole gain of 300 by 240 has to go to
    // the plot. For the parameter box only the width is fixed.
    EXPECT_EQ(this->view()->width() - view.width(), 300);
    EXPECT_EQ(this->view()->height() - view.height(), 240);
    EXPECT_EQ(window->findChild<QGroupBox *>("parametersBox")->width(), panel.width());
}

// The side panels bring their own room: shown docked at the window's start-up
// size, the shape panel or the package panel leaves the plot and the
// parameter rows as they were, both at once share one column, and closing or
// floating them gives the room back.
TEST_F(WindowTest, TheSidePanelsWidenTheWindowInsteadOfSqueezingThePlot) {
    // The sizes below are the yardstick for the whole test, so pending layout work has to be
    // finished before they are read.
    flushPaints();
    const int windowWidth = window->width();
    const QSize plot = view()->size();
    auto *parameters = window->findChild<QGroupBox *>("parametersBox");
    const int parametersWidth = parameters->width();
    const auto expectPlotAsItWas = [&](const char *what) {
        EXPECT_EQ(view()->size(), plot) << what;
        EXPECT_EQ(parameters->width(), parametersWidth) << what;
        EXPECT_GE(parameters->width(), parameters->sizeHint().width()) << what << ": no label is cut";
    };
    // The window's width with each panel docked alone, needed at the end for both together.
    std::map<std::string, int> widened;
    for (const char *name : {"shape", "package"}) {
        auto *dock = window->findChild<QDockWidget *>(QStringLiteral("%1Dock").arg(QLatin1String(name)));
        QAction *panel = window->findChild<QAction *>(QStringLiteral("%1PanelAction").arg(QLatin1String(name)));
        ASSERT_TRUE(dock && panel) << name;

        // The action toggles its panel. The steps are: shown, hidden, shown and floated, docked
        // again, hidden. Ending hidden matters, since the next panel is measured against the same
        // starting width.
        panel->trigger();
        flushPaints();
        // A floating panel would take no width from the window, so the checks that follow make
        // sense only for a docked one.
        ASSERT_TRUE(dock->isVisible() && !dock->isFloating()) << name;
        EXPECT_GT(window->width(), windowWidth) << name;
        widened[name] = window->width();
        expectPlotAsItWas(name);

        panel->trigger();
        flushPaints();
        EXPECT_EQ(window->width(), windowWidth) << name;
        EXPECT_EQ(view()->size(), plot) << name;

        panel->trigger();
        dock->setFloating(true);
        flushPaints();
        EXPECT_EQ(window->width(), windowWidth) << name << ": a floating panel takes no room in the window";
        dock->setFloating(false);
        flushPaints();
        expectPlotAsItWas(name);
        panel->trigger();
        flushPaints();
        EXPECT_EQ(window->width(), windowWidth) << name;
    }
    // Both docked, one above the other: the wider one's room.
    for (const char *action : {"shapePanelAction", "packagePanelAction"}) window->findChild<QAction *>(action)->trigger();
    flushPaints();
    // One column for both panels needs the larger of the two widths, not their sum.
    EXPECT_EQ(window->width(), std::max(widened["shape"], widened["package"]));
    expectPlotAsItWas("both");
}

// On a screen too small for the whole window (a laptop at a large scale),
// the window fits the screen's available area and its form scrolls: Reset,
// the read-outs and the status bar stay within reach. A panel shown then
// docks and takes its room from the form, which scrolls, rather than float
// over the parameters; the window stays within the screen.
TEST_F(WindowTest, TheWindowAndItsPanelsFitASmallOrScaledScreen) {
    struct Case {
        const char *screen;
    };
    // "small" is 800x500 at 100 %; "scaled", 1280x800 at 200 % (twice the
    // logical DPI: 640x400 points; support/offscreen-screens.json).
    for (const Case c : {Case{"small"}, Case{"scaled"}}) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = nullptr;
        for (QScreen *candidate : QGuiApplication::screens())
            if (candidate->name() == QLatin1String(c.screen)) screen = candidate;
        ASSERT_NE(screen, nullptr) << "the tests' screens (support/offscreen-screens.json)";
        const QRect room = screen->availableGeometry();
        // A window of its own beside the fixture's, because the screen has to be chosen before the
        // window is first shown.
        MainWindow small;
        small.setScreen(screen);
        small.move(room.topLeft());
        small.show();
        flushPaints();
        ASSERT_EQ(small.screen(), screen);
        // Flushes before measuring, so it can be called straight after an action. The frame is
        // compared in screen coordinates, the status bar and the form in the window's own.
        const auto expectWithinScreen = [&](const char *what) {
            flushPaints();
            EXPECT_TRUE(room.contains(small.frameGeometry())) << what << ": " << small.frameGeometry().width() << "x"
                                                               << small.frameGeometry().height() << " on "
                                                               << room.width() << "x" << room.height();
            EXPECT_TRUE(small.rect().contains(QRect(small.statusBar()->mapTo(&small, QPoint()), small.statusBar()->size())))
                << what;
            auto *content = small.findChild<QScrollArea *>(QStringLiteral("contentScroll"));
            ASSERT_NE(content, nullptr);
            const QRect shown(content->viewport()->mapTo(&small, QPoint()), content->viewport()->size());
            for (const char *name : {"resetButton", "hrfCoord", "parametersBox"}) {
                auto *widget = small.findChild<QWidget *>(QLatin1String(name));
                // Scrolls as a user would; the test asks whether a control can be reached, not
                // whether it is in view without scrolling.
                content->ensureWidgetVisible(widget, 0, 0);
                flushPaints();
                const QRect at(widget->mapTo(&small, QPoint()), widget->size());
                // Overlap is enough, since the parameter box may be taller than the visible part
                // of the form.
                EXPECT_TRUE(shown.intersects(at) && small.rect().contains(shown)) << what << ": " << name;
            }
        };
        expectWithinScreen("at start");

        small.findChild<QAction *>("shapePanelAction")->trigger();
        small.findChild<QAction *>("packagePanelAction")->trigger();
        // Deleted with its contents when this round of the loop ends, so the two screens do not
        // share a file.
        QTemporaryDir folder;
        const QString events = folder.filePath(QStringLiteral("task.txt"));
        ASSERT_TRUE(writeFile(events, "2 4 1\n10 0 1\n"));
        ASSERT_TRUE(small.design().openEvents({events}));
        expectWithinScreen("with the panels");
        // With derivatives the read-out and the legend want more than the
        // scaled screen has: the Design view docks shorter and scrolls.
        small.findChild<QCheckBox *>(QStringLiteral("designDerivatives"))->click();
        expectWithinScreen("with derivatives");
        // Docked, a panel lies beside the form, never over it; only a panel
        // wider than the screen leaves room for floats, within the screen.
        auto *content = small.findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        const QRect form(content->viewport()->mapTo(&small, QPoint()), content->viewport()->size());
        for (const char *name : {"shapeDock", "packageDock", "designDock"}) {
            auto *dock = small.findChild<QDockWidget *>(name);
            ASSERT_TRUE(dock->isVisible()) << name;
            // A floating panel is a window of its own and may lie over the form on the screen, so
            // it is checked against the screen and skips the overlap test.
            if (dock->isFloating()) {
                EXPECT_TRUE(room.contains(dock->frameGeometry())) << name;
                continue;
            }
            EXPECT_FALSE(QRect(dock->mapTo(&small, QPoint()), dock->size()).intersects(form)) << name;
        }
        // The floating exception does not extend to the Design view: it has to stay docked on both
        // screens.
        EXPECT_FALSE(small.findChild<QDockWidget *>("designDock")->isFloating());
    }
}

// A panel gives back exactly the width it took, whatever size the user gave
// the window, and shown a second time takes the same again.
TEST_F(WindowTest, APanelGivesBackTheWidthItTook) {
    // The list is built once, before the first resize, so the first round uses the start-up width
    // and the second 1200.
    for (const int width : {window->width(), 1200}) {
        window->resize(width, window->height());
        flushPaints();
        for (const char *name : {"shapePanelAction", "packagePanelAction"}) {
            SCOPED_TRACE(std::to_string(width) + " " + name);
            QAction *panel = window->findChild<QAction *>(name);
            panel->trigger();
            flushPaints();
            // The width reached on first showing is kept, so that the second showing can be held
            // to the same number. A rounding error or a forgotten amount would show up as drift.
            const int grown = window->width();
            EXPECT_GT(grown, width);
            panel->trigger();
            flushPaints();
            EXPECT_EQ(window->width(), width);
            panel->trigger();
            flushPaints();
            EXPECT_EQ(window->width(), grown);
            panel->trigger();
            flushPaints();
            EXPECT_EQ(window->width(), width);
        }
    }
}

// A docked panel whose content grows (longer texts) takes the room it now
// needs from the window: its texts are not cut and the plot keeps its width.
TEST_F(WindowTest, ADockedPanelThatGrowsTakesItsRoomFromTheWindow) {
    window->findChild<QAction *>("shapePanelAction")->trigger();
    flushPaints();
    const int plotWidth = view()->width();
    const int windowWidth = window->width();
    auto *panel = window->findChild<ShapePanel *>();
    ASSERT_NE(panel, nullptr);
    const int panelWidth = panel->sizeHint().width();
    // A pin lists how it differs from the current parameters, one long line.
    window->curves().pinCurrent();
    // A copy, since model() gives a constant reference. The five changes are made on the copy and
    // applied together, and their many digits are what makes the pin's line of differences long.
    HRF longer = model();
    longer.set(Parameter::Tr, 0.123456789f);
    longer.set(Parameter::ResponseDelay, 6.12345678f);
    longer.set(Parameter::UndershootDelay, 16.1234567f);
    longer.set(Parameter::ResponseDispersion, 1.23456789f);
    window->applyParameters(longer, QStringLiteral("longer"));
    flushPaints();
    // A resize asked for during the first round may need another before the sizes below have
    // settled.
    flushPaints();
    // Fatal, because without a wider panel the window had no reason to give room and the remaining
    // checks would pass for nothing.
    ASSERT_GT(panel->sizeHint().width(), panelWidth) << "the panel's content grew";
    const auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("shapeScroll"));
    // The panel sits in a scroll area, so the visible part must be at least as wide as the panel
    // wishes to be; otherwise its right edge would be scrolled out of sight.
    EXPECT_GE(scroll->viewport()->width(), panel->sizeHint().width()) << "no text of the panel is cut";
    EXPECT_GE(window->width(), windowWidth);
    EXPECT_EQ(view()->width(), plotWidth);
}

TEST_F(WindowTest, ControlQClosesTheWindow) {
    // Closing the last window normally asks the application to quit, and the tests after this one
    // share the same application. The setting is put back at the end; the check between is not
    // fatal, so that line is reached.
    const bool quits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    QApplication::setQuitOnLastWindowClosed(quits);
}

} // namespace

namespace {

// The window finds its controls by these names and reaches them by these
// letters: each must be unique.
TEST(ParameterControls, ObjectNamesAndMnemonicsAreUnique) {
    std::set<std::string_view> fields, steppers;
    // Held in lower case, because Alt with a letter does not tell "T" from "t": two labels
    // differing only in case would clash.
    std::set<char> mnemonics;
    for (const ParameterControl &control : kParameterControls) {
        // insert() reports false in second if the name is already there, so the message names the
        // second user of it.
        EXPECT_TRUE(fields.insert(control.fieldName).second) << control.fieldName;
        EXPECT_TRUE(steppers.insert(control.stepperName).second) << control.stepperName;
        const std::size_t amp = control.label.find('&');
        ASSERT_LT(amp + 1, control.label.size()) << control.label;
        EXPECT_TRUE(mnemonics.insert(static_cast<char>(std::tolower(control.label[amp + 1]))).second) << control.label;
    }
}


// Widgets of the window that overlap one another or are shown smaller than
// they need to be, by name, for a window laid out at its present size.
QStringList crampedWidgets(const QWidget &window) {
    QStringList found;
    const QWidget *plot = window.findChild<QWidget *>(QStringLiteral("hrfView"));
    for (const char *name : {"parametersBox", "showBox", "shapeDock"}) {
        const QWidget *other = window.findChild<QWidget *>(QLatin1String(name));
        // A panel that is absent or hidden takes no room and cannot overlap.
        if (!other || !other->isVisible()) continue;
        // The widgets have different parents, so both rectangles are first brought into the
        // window's coordinates.
        const QRect a(plot->mapTo(&window, QPoint()), plot->size());
        const QRect b(other->mapTo(&window, QPoint()), other->size());
        if (a.intersects(b)) found << QStringLiteral("plot over ") + QLatin1String(name);
    }
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // A child that is a window, such as a floating dock, has its own geometry outside this
        // layout.
        if (!widget->isVisible() || widget->isWindow() || qobject_cast<const QScrollBar *>(widget)) continue;
        // Qt's own title bar buttons and a stepper's arrows share whatever room they have.
        if (widget->objectName().startsWith(QStringLiteral("qt_"))) continue;
        // With this policy a widget has asked for its size hint to be disregarded, so being
        // narrower than the hint is no fault of the layout.
        if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
        if (widget->parentWidget() && widget->parentWidget()->objectName() == QStringLiteral("qt_scrollarea_viewport"))
            continue;  // the scrolled panel may be taller than its view
        const QSize least = widget->minimumSizeHint();
        // An invalid hint means that the widget recommends no minimum, so there is nothing to
        // compare with.
        if (!least.isValid()) continue;
        // One short dimension is enough. A widget 40 wide and 24 high that needs 60 by 24 is
        // reported as "40x24 < 60x24", after its name and class.
        if (widget->width() < least.width() || widget->height() < least.height())
            found << QStringLiteral("%1 (%2) %3x%4 < %5x%6")
                         .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                         .arg(widget->width())
                         .arg(widget->height())
                         .arg(least.width())
                         .arg(least.height());
    }
    return found;
}

} // namespace

// At the window's smallest size, with or without the shape panel, nothing
// overlaps and nothing is shown smaller than it needs.
TEST_F(WindowTest, TheMinimumSizeHoldsWhatIsShown) {
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "with the shape panel" : "without");
        window->findChild<QDockWidget *>("shapeDock")->setVisible(panel);
        // Showing or hiding the panel may change the window's minimum size, so that has to settle
        // before minimumSize() is read on the next line.
        flushPaints();
        window->resize(window->minimumSize());
        flushPaints();
        // Carries out a layout still pending after the resize, so the widgets are measured at
        // their final sizes.
        window->layout()->activate();
        flushPaints();
        const QStringList cramped = crampedWidgets(*window);
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join(QStringLiteral("; ")).toStdString();
    }
}

// A geometry saved on a larger screen, or at a smaller scale, is brought
// within the screen the window opens on.
TEST_F(WindowTest, ARestoredGeometryIsKeptWithinTheScreen) {
    const QRect room = window->screen()->availableGeometry();
    // Twice the available size and, on the next line, a corner 50 pixels from the far edge, so
    // both the size and the position need correcting.
    window->resize(room.width() * 2, room.height() * 2);
    window->move(room.right() - 50, room.bottom() - 50);
    flushPaints();
    AppSettings::store().setValue(QStringLiteral("geometry"), window->saveGeometry());
    // Built after the geometry is stored, so that it opens with the oversized one.
    MainWindow next;
    next.show();
    flushPaints();
    // Taken out before the checks, so that windows built by later tests do not open with it,
    // whatever the outcome here.
    AppSettings::store().remove(QStringLiteral("geometry"));
    const QRect frame = next.frameGeometry();
    // A window cannot become smaller than its minimum, so on a screen with less room than that the
    // minimum is the bound.
    EXPECT_LE(frame.width(), std::max(room.width(), next.minimumWidth()));
    EXPECT_LE(frame.height(), std::max(room.height(), next.minimumHeight()));
    // With the size bounded above, holding the left and top edges keeps the title bar's start on
    // the screen.
    EXPECT_GE(frame.left(), room.left());
    EXPECT_GE(frame.top(), room.top());
}
