#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "widgets/FocusFrame.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();

bool sameFloat(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The field's action, with its sender and the value the sender held when it fired.
struct ActionRecord {
    int count = 0;
    FloatControl *sender = nullptr;
    float value = 0.0f;
};

template <typename Control>
void record(Control *control, ActionRecord &into) {
    QObject::connect(control, &Control::action, control, [&into](FloatControl *sender) {
        ++into.count;
        into.sender = sender;
        into.value = sender->floatValue();
    });
}

// Types each character as a key press carrying its text; QTest::keyClicks
// would drop every character beyond Latin-1, such as the minus sign U+2212.
void replaceText(QLineEdit *field, const QString &text) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// ---- FloatField: text form ---------------------------------------------------

struct FormatCase {
    float value;
    const char *text;
};

TEST(FloatFieldFormat, ShortestTextReadsBackAsTheSameFloat) {
    const FormatCase cases[] = {
        {2.0f, "2"},
        {0.1f, "0.1"},
        {5.5f, "5.5"},
        {-3.0f, "-3"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {32.0f, "32"},
        {7.3f, "7.3"},
        {1e38f, "1e+38"},
        {kDenormMin, "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
        {-kNaN, "nan"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = FloatField::formatFloat(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        const std::optional<float> back = FloatField::parseFloat(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(sameFloat(*back, c.value) || std::isnan(c.value));
    }
}

TEST(FloatFieldFormat, EveryFloatInASweepReadsBackBitForBit) {
    // A stride that is odd and not a power of two visits all exponents and
    // many mantissas, both signs.
    constexpr std::uint32_t kStride = 40503u * 7u;
    int checked = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += kStride) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (std::isnan(value)) {
            continue;
        }
        const QString text = FloatField::formatFloat(value);
        const std::optional<float> back = FloatField::parseFloat(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        ASSERT_TRUE(sameFloat(*back, value)) << text.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 10000);
}

struct ParseCase {
    const char *text;
    float value;
};

TEST(FloatFieldParse, AcceptsNumbersInfinitiesAndNaN) {
    const ParseCase cases[] = {
        {"5.5", 5.5f},
        {"  5.5  ", 5.5f},
        {"\t-3\n", -3.0f},
        {"+2", 2.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"0.1", 0.1f},
        {"1e3", 1000.0f},
        {"1E-2", 0.01f},
        {"2.5e+1", 25.0f},
        {"-0", -0.0f},
        // The minus sign U+2212 wherever '-' may stand.
        {"\u22125", -5.0f},
        {" \u22125 ", -5.0f},
        {"1e\u22123", 0.001f},
        {"\u22121E\u22122", -0.01f},
        {"\u2212inf", -kInf},
        {"\u2212nan", kNaN},
        {"1e-45", kDenormMin},
        {"1.4e-45", kDenormMin},
        {"inf", kInf},
        {"+inf", kInf},
        {"-inf", -kInf},
        {"INF", kInf},
        {"Infinity", kInf},
        {"-infinity", -kInf},
        {"nan", kNaN},
        {"NaN", kNaN},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"0.8e-45", kDenormMin},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> parsed = FloatField::parseFloat(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(sameFloat(*parsed, c.value)) << *parsed;
    }
}

TEST(FloatFieldParse, RejectsTextThatIsNoNumber) {
    const char *const cases[] = {"",     "   ",   "abc", "1.2.3", "5x",  "x5",    "-",      "+",   ".",
                                 "e5",   "1e",    "1e+", "--1",   "+-1", "-+1",   "1 2",    "0x10", "nan(1)",
                                 "infin", "infinityy", "in f", "1,5", "5.5.", "- 5", "1e5.5",
                                 // Read in part, these would change the number: nothing is dropped.
                                 "1\u22125", "\u2212\u22121", "+\u22121", "\u2212+1", "5\u2212", "1e\u2212",
                                 "\u2212", "\u2212 5", "\u20135", "1\u20125", "\uff15", "1\u00a05", "5 s", "5\u00b0",
                                 // Beyond the range: refused, not read as an infinity or a zero.
                                 "1e99", "-1e99", "3.5e38", "1e99999999999999999999",
                                 "100000000000000000000000000000000000000000000000000", "1e-99", "-1e-99", "1e-46",
                                 "0.0000000000000000000000000000000000000000000000000001", "1e-99999999999999999999"};
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FloatField::parseFloat(QString::fromUtf8(text)).has_value());
    }
}

// ---- FloatField: editing -------------------------------------------------------

TEST(FloatFieldEditing, ShowsAndKeepsTheValueItIsGiven) {
    FloatField field;
    for (const float value : {2.0f, 0.1f, -kInf, 1e38f}) {
        field.setFloatValue(value);
        EXPECT_TRUE(sameFloat(field.floatValue(), value));
        EXPECT_EQ(field.text(), FloatField::formatFloat(value));
    }
    field.setFloatValue(kNaN);
    EXPECT_TRUE(std::isnan(field.floatValue()));
    EXPECT_EQ(field.text(), QStringLiteral("nan"));
}

TEST(FloatFieldEditing, ReturnAfterANumberSendsTheActionOnceWithTheValue) {
    const ParseCase cases[] = {{"5.5", 5.5f}, {" 1e-45 ", kDenormMin}, {"-Infinity", -kInf},
                               {"1e38", 1e38f}, {"6", 6.0f}, {"\u22125", -5.0f}, {"1e\u22123", 1e-3f}};
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        FloatField field;
        field.setFloatValue(6.0f);
        ActionRecord action;
        record(&field, action);

        replaceText(&field, QString::fromUtf8(c.text));
        EXPECT_EQ(action.count, 0) << "typing alone sends nothing";
        QTest::keyClick(&field, Qt::Key_Return);

        EXPECT_EQ(action.count, 1);
        EXPECT_EQ(action.sender, static_cast<FloatControl *>(&field));
        EXPECT_TRUE(sameFloat(action.value, c.value));
        EXPECT_TRUE(sameFloat(field.floatValue(), c.value));
        EXPECT_EQ(field.text(), FloatField::formatFloat(c.value));
    }
}

TEST(FloatFieldEditing, TextThatIsNoNumberSendsNothingButWhyAndShowsTheLastValueAgain) {
    const struct {
        const char *text;
        const char *why; // nullptr: put back without a word
    } cases[] = {
        {"abc", "'abc' is not a number"},
        {"", nullptr},
        {"  ", nullptr},
        {"1.2.3", "'1.2.3' is not a number"},
        {"5x", "'5x' is not a number"},
        {"-", "'-' is not a number"},
        {"1\u22125", "'1\u22125' is not a number"},
        {"\u20135", "'\u20135' is not a number"},
        {"1e39", "'1e39' is beyond single precision's range"},
        {"-1e-50", "'-1e-50' is beyond single precision's range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        FloatField field;
        field.setFloatValue(5.5f);
        ActionRecord action;
        record(&field, action);
        QSignalSpy refused(&field, &FloatField::refused);

        replaceText(&field, QString::fromUtf8(c.text));
        QTest::keyClick(&field, Qt::Key_Return);

        EXPECT_EQ(action.count, 0);
        EXPECT_EQ(field.floatValue(), 5.5f);
        EXPECT_EQ(field.text(), QStringLiteral("5.5"));
        if (c.why) {
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(refused.at(0).at(0).toString(), QString::fromUtf8(c.why));
        } else {
            EXPECT_EQ(refused.count(), 0);
        }
    }
}

// Escape gives up the typing: the field shows its value again and sends nothing.
TEST(FloatFieldEditing, EscapePutsBackTheValue) {
    FloatField field;
    field.setFloatValue(5.5f);
    ActionRecord action;
    record(&field, action);

    replaceText(&field, QStringLiteral("7"));
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(field.text(), QStringLiteral("5.5"));
    EXPECT_EQ(action.count, 0);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(action.count, 1);
    EXPECT_EQ(field.floatValue(), 5.5f) << "the typed 7 was given up";
}

TEST(FloatFieldEditing, LeavingTheFieldAfterAnEditSendsTheAction) {
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *field = new FloatField;
    auto *other = new FloatField;
    layout->addWidget(field);
    layout->addWidget(other);
    field->setFloatValue(1.0f);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ActionRecord action;
    record(field, action);

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    other->setFocus(); // leaving without an edit
    EXPECT_EQ(action.count, 0);

    field->setFocus();
    replaceText(field, QStringLiteral("2.5"));
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_FALSE(field->hasFocus());
    EXPECT_EQ(action.count, 1);
    EXPECT_EQ(field->floatValue(), 2.5f);

    // Return then leaving: one action, not two.
    field->setFocus();
    replaceText(field, QStringLiteral("3"));
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(action.count, 2);
    EXPECT_EQ(field->floatValue(), 3.0f);

    // Leaving with text that is no number keeps the value.
    field->setFocus();
    replaceText(field, QStringLiteral("three"));
    other->setFocus();
    EXPECT_EQ(action.count, 2);
    EXPECT_EQ(field->text(), QStringLiteral("3"));
}

// ---- Stepper -------------------------------------------------------------------

enum class Direction { Up, Down };

struct StepCase {
    const char *what;
    double start;
    double minimum;
    double maximum;
    double increment;
    bool wraps;
    Direction direction;
    double expected;
};

TEST(StepperStepping, StepsClampsAndWraps) {
    const StepCase cases[] = {
        {"up within", 5, 0, 10, 1, false, Direction::Up, 6},
        {"down within", 5, 0, 10, 1, false, Direction::Down, 4},
        {"fractional increment", 2, 0.1, 20, 0.5, false, Direction::Up, 2.5},
        {"up onto the maximum", 9, 0, 10, 1, false, Direction::Up, 10},
        {"up past the maximum clamps", 9.5, 0, 10, 1, false, Direction::Up, 10},
        {"up at the maximum stays", 10, 0, 10, 1, false, Direction::Up, 10},
        {"down past the minimum clamps", 0.5, 0, 10, 1, false, Direction::Down, 0},
        {"negative limits", -19.75, -20, 20, 0.5, false, Direction::Down, -20},
        {"up past the maximum wraps", 10, 0, 10, 1, true, Direction::Up, 0},
        {"down past the minimum wraps", 0, 0, 10, 1, true, Direction::Down, 10},
        {"wrapping stepper within", 3, 0, 10, 1, true, Direction::Up, 4},
        {"above the limits, up", 50, 0.1, 20, 0.1, false, Direction::Up, 20},
        {"above the limits, down", 50, 0.1, 20, 0.1, false, Direction::Down, 20},
        {"below the limits, up", -30, -20, 20, 0.5, false, Direction::Up, -20},
        {"below the limits, down", -30, -20, 20, 0.5, false, Direction::Down, -20},
        // The step starts from the value as it is; only a result beyond a
        // limit is brought back to it.
        {"just above the limits, down, lands within", 20.05, 0.1, 20, 0.1, false, Direction::Down, 19.95},
        {"just below the limits, up, lands within", 0.05, 0.1, 20, 0.1, false, Direction::Up, 0.15},
        {"infinity, down", kInf, 0.1, 20, 0.1, false, Direction::Down, 20},
        {"minus infinity, up", -kInf, 0.1, 20, 0.1, false, Direction::Up, 0.1},
        {"above the limits, wrapping, down", 50, 0, 20, 1, true, Direction::Down, 0},
        {"below the limits, wrapping, up", -50, 0, 20, 1, true, Direction::Up, 20},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.what);
        Stepper stepper;
        stepper.setMinimum(c.minimum);
        stepper.setMaximum(c.maximum);
        stepper.setIncrement(c.increment);
        stepper.setWraps(c.wraps);
        stepper.setValue(c.start);
        ActionRecord action;
        record(&stepper, action);

        if (c.direction == Direction::Up) {
            stepper.stepUp();
        } else {
            stepper.stepDown();
        }

        EXPECT_DOUBLE_EQ(stepper.value(), c.expected);
        EXPECT_EQ(stepper.floatValue(), static_cast<float>(c.expected));
        EXPECT_EQ(action.count, 1);
        EXPECT_EQ(action.sender, static_cast<FloatControl *>(&stepper));
        EXPECT_EQ(action.value, static_cast<float>(c.expected));
    }
}

TEST(StepperStepping, AValueBeyondTheLimitsIsKeptUntilAStep) {
    struct Case {
        float given;
        double kept;
    };
    // A float is kept as the decimal it is shown as.
    const Case cases[] = {{50.0f, 50.0}, {-3.0f, -3.0}, {kInf, kInf}, {-kInf, -kInf}, {1e38f, 1e38}, {7.3f, 7.3}};
    Stepper stepper;
    stepper.setMinimum(0.1);
    stepper.setMaximum(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        stepper.setFloatValue(c.given);
        EXPECT_EQ(stepper.floatValue(), c.given);
        EXPECT_EQ(stepper.value(), c.kept);
    }
    stepper.setFloatValue(kNaN);
    EXPECT_TRUE(std::isnan(stepper.floatValue()));
    // NaN has no side of the limits: a step keeps it, and still sends the action.
    ActionRecord action;
    record(&stepper, action);
    stepper.stepUp();
    stepper.stepDown();
    EXPECT_TRUE(std::isnan(stepper.floatValue()));
    EXPECT_EQ(action.count, 2);
    stepper.setValue(7.25);
    EXPECT_EQ(stepper.value(), 7.25);
}

TEST(StepperStepping, StepsFromTheDecimalAFloatIsShownAs) {
    struct Case {
        float start;
        double increment;
        Direction direction;
        float expected;
    };
    const Case cases[] = {
        {7.3f, 0.1, Direction::Down, 7.2f}, {7.3f, 0.1, Direction::Up, 7.4f},   {0.1f, 0.1, Direction::Up, 0.2f},
        {0.3f, 0.1, Direction::Down, 0.2f}, {1.1f, 0.1, Direction::Down, 1.0f}, {2.6f, 0.5, Direction::Up, 3.1f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        Stepper stepper;
        stepper.setIncrement(c.increment);
        stepper.setFloatValue(c.start);
        if (c.direction == Direction::Up) {
            stepper.stepUp();
        } else {
            stepper.stepDown();
        }
        EXPECT_EQ(stepper.floatValue(), c.expected);
    }
}

TEST(StepperStepping, EveryFloatInASweepIsGivenBackBitForBit) {
    constexpr std::uint32_t kStride = 40503u * 7u;
    Stepper stepper;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += kStride) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (std::isnan(value)) {
            continue;
        }
        stepper.setFloatValue(value);
        ASSERT_TRUE(sameFloat(stepper.floatValue(), value)) << value;
    }
}

TEST(StepperStepping, ARunOfStepsGoesByTheIncrementAndStopsAtTheLimit) {
    Stepper stepper;
    stepper.setMinimum(0);
    stepper.setMaximum(2);
    stepper.setIncrement(0.5);
    stepper.setValue(0);
    ActionRecord action;
    record(&stepper, action);
    const double expected[] = {0.5, 1.0, 1.5, 2.0, 2.0, 2.0};
    for (const double value : expected) {
        stepper.stepUp();
        EXPECT_EQ(stepper.value(), value);
    }
    EXPECT_EQ(action.count, static_cast<int>(std::size(expected)));
}

TEST(StepperInput, ArrowButtonsAndKeysStep) {
    Stepper stepper;
    stepper.setMinimum(0);
    stepper.setMaximum(10);
    stepper.setIncrement(0.5);
    stepper.setFloatValue(5.0f);
    stepper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stepper));
    ActionRecord action;
    record(&stepper, action);

    QTest::mouseClick(stepper.upButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.floatValue(), 5.5f);
    QTest::mouseClick(stepper.downButton(), Qt::LeftButton);
    QTest::mouseClick(stepper.downButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.floatValue(), 4.5f);
    EXPECT_EQ(action.count, 3);

    QTest::keyClick(&stepper, Qt::Key_Up);
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.floatValue(), 5.5f);
    QTest::keyClick(&stepper, Qt::Key_Down);
    EXPECT_EQ(stepper.floatValue(), 5.0f);
    EXPECT_EQ(action.count, 6);

    // Other keys are not steps.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_A}) {
        QTest::keyClick(&stepper, key);
    }
    EXPECT_EQ(stepper.floatValue(), 5.0f);
    EXPECT_EQ(action.count, 6);
}

// As on a spin box, the wheel over a stepper steps it: one step, and one
// action, per notch (120 eighths of a degree). Finer wheels send parts of a
// notch, which add up; a sideways wheel is left to the window.
TEST(StepperInput, TheWheelStepsOncePerNotch) {
    struct Case {
        const char *what;
        std::vector<QPoint> deltas;  // angle deltas, x sideways and y up
        float value;
        int actions;
        bool accepted;  // the last event
    };
    const Case cases[] = {
        {"a notch up", {{0, 120}}, 5.5f, 1, true},
        {"a notch down", {{0, -120}}, 4.5f, 1, true},
        {"two notches at once", {{0, 240}}, 6.0f, 2, true},
        {"halves of a notch add up", {{0, 60}, {0, 60}}, 5.5f, 1, true},
        {"half a notch does nothing yet", {{0, 60}}, 5.0f, 0, true},
        {"a half each way cancels", {{0, 60}, {0, -60}, {0, 60}}, 5.0f, 0, true},
        {"stops at the limit", {{0, 1200}, {0, 120}}, 10.0f, 11, true},
        {"a forged turn of millions of notches", {{0, 2147483647}, {0, -2147483647 - 1}}, 0.0f, 200, true},
        {"sideways", {{120, 0}}, 5.0f, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Stepper stepper;
        stepper.setMinimum(0);
        stepper.setMaximum(10);
        stepper.setIncrement(0.5);
        stepper.setFloatValue(5.0f);
        ActionRecord action;
        record(&stepper, action);
        bool accepted = false;
        const QPointF at(stepper.width() / 2.0, stepper.height() / 2.0);
        for (const QPoint delta : c.deltas) {
            QWheelEvent wheel(at, stepper.mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&stepper, &wheel);
            accepted = wheel.isAccepted();
        }
        EXPECT_EQ(stepper.floatValue(), c.value);
        EXPECT_EQ(action.count, c.actions);
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST(StepperInput, TakesTheFocusItselfAndItsArrowsRepeat) {
    Stepper stepper;
    EXPECT_EQ(stepper.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(stepper.autoRepeat());
    for (QToolButton *button : {stepper.upButton(), stepper.downButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), &stepper);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->autoRepeat());
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_NE(stepper.upButton()->accessibleName(), stepper.downButton()->accessibleName());
    EXPECT_EQ(stepper.upButton()->arrowType(), Qt::UpArrow);
    EXPECT_EQ(stepper.downButton()->arrowType(), Qt::DownArrow);

    stepper.setAutoRepeat(false);
    EXPECT_FALSE(stepper.autoRepeat());
    EXPECT_FALSE(stepper.upButton()->autoRepeat());
    EXPECT_FALSE(stepper.downButton()->autoRepeat());

    const QSize hint = stepper.sizeHint();
    EXPECT_GE(hint.width(), 12);
    EXPECT_LE(hint.width(), 24);
    EXPECT_GE(hint.height(), 18);
    EXPECT_LE(hint.height(), 30);
    EXPECT_GT(hint.height(), hint.width());
}

// The focus frame is a solid line in the selection colour around the arrows,
// shown only while the stepper has the focus.
TEST(StepperInput, ItsFocusFrameIsClearlyVisible) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *stepper = new Stepper(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(stepper);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor highlight = stepper->palette().color(QPalette::Highlight);
    auto framePixels = [&] {
        const QImage picture = stepper->grab().toImage();
        int count = 0;
        for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, 0) == highlight;
        for (int y = 0; y < picture.height(); ++y) count += picture.pixelColor(0, y) == highlight;
        return count;
    };
    other->setFocus();
    EXPECT_EQ(framePixels(), 0);
    stepper->setFocus();
    EXPECT_EQ(framePixels(), stepper->width() + stepper->height()) << "the whole top and left edges";
}

TEST(StepperInput, ArrowsAreStackedUpOverDown) {
    Stepper stepper;
    stepper.resize(stepper.sizeHint());
    stepper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stepper));
    const QRect up = stepper.upButton()->geometry();
    const QRect down = stepper.downButton()->geometry();
    EXPECT_FALSE(up.isEmpty());
    EXPECT_FALSE(down.isEmpty());
    EXPECT_LE(up.bottom(), down.top());
    EXPECT_TRUE(stepper.rect().contains(up));
    EXPECT_TRUE(stepper.rect().contains(down));
}

// ---- CheckBox ------------------------------------------------------------------

TEST(CheckBoxState, MapsIntegersToCheckStates) {
    struct Case {
        int given;
        Qt::CheckState shown;
        int read;
    };
    const Case cases[] = {
        {1, Qt::Checked, 1},         {0, Qt::Unchecked, 0}, {-1, Qt::PartiallyChecked, -1},
        {2, Qt::PartiallyChecked, -1}, {-7, Qt::PartiallyChecked, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        CheckBox box(QStringLiteral("Lines"));
        box.setState(c.given);
        EXPECT_EQ(box.checkState(), c.shown);
        EXPECT_EQ(box.state(), c.read);
    }
    CheckBox box;
    box.setCheckState(Qt::Checked);
    EXPECT_EQ(box.state(), CheckBox::kOn);
    box.setCheckState(Qt::Unchecked);
    EXPECT_EQ(box.state(), CheckBox::kOff);
}

TEST(CheckBoxState, ClicksGoBetweenOnAndOffNeverToMixed) {
    CheckBox box(QStringLiteral("HRF"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicks(&box, &CheckBox::clicked);

    box.setState(CheckBox::kMixed);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), CheckBox::kOn);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), CheckBox::kOff);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), CheckBox::kOn);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), CheckBox::kOff);
    EXPECT_EQ(clicks.count(), 4);
}

// ---- FocusFrame ------------------------------------------------------------------

TEST(FocusFrameTest, FollowsItsWidgetFromUnderneathAndTakesNoInput) {
    QWidget parent;
    parent.resize(300, 200);
    auto *framed = new QWidget(&parent);
    framed->setGeometry(20, 30, 100, 50);
    auto *frame = new FocusFrame(framed);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    auto around = [&] {
        const int m = FocusFrame::kMargin;
        return framed->geometry().adjusted(-m, -m, m, m);
    };
    EXPECT_EQ(frame->geometry(), around());
    framed->setGeometry(40, 10, 150, 80);
    EXPECT_EQ(frame->geometry(), around());
    framed->lower();  // the frame goes under it again
    EXPECT_LT(parent.children().indexOf(frame), parent.children().indexOf(framed));
    EXPECT_TRUE(frame->isVisible());
    framed->hide();
    EXPECT_FALSE(frame->isVisible());
    framed->show();
    EXPECT_TRUE(frame->isVisible());

    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(frame->showsFocus());
}

// ---- ReadoutField ----------------------------------------------------------------

TEST(ReadoutFieldTest, IsReadOnlyWhiteAndOutOfTheTabChain) {
    ReadoutField field;
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(field.focusPolicy(), Qt::NoFocus);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(field.palette().color(group, QPalette::Base), QColor(Qt::white));
    }
}

TEST(ReadoutFieldTest, KeepsTextAndColour) {
    ReadoutField field;
    EXPECT_FALSE(field.isShown()) << "a read-out starts hidden";
    field.setStringValue(QStringLiteral("t = 12.0"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("t = 12.0"));
    EXPECT_TRUE(field.text().isEmpty()) << "hidden, it displays nothing";
    field.setShown(true);
    EXPECT_EQ(field.text(), QStringLiteral("t = 12.0"));
    // Hiding keeps the text, and showing again displays it.
    field.setShown(false);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(field.stringValue(), QStringLiteral("t = 12.0"));
    field.setShown(true);
    EXPECT_EQ(field.text(), QStringLiteral("t = 12.0"));

    const Color colors[] = {Colors::gray, Colors::white, Colors::red, Color{0.1f, 0.2f, 0.3f, 1.0f}};
    for (const Color &color : colors) {
        field.setTextColor(color);
        EXPECT_EQ(field.textColor(), color);
        const QColor shown = field.palette().color(QPalette::Active, QPalette::Text);
        EXPECT_NEAR(shown.redF(), color.red, 1e-4);
        EXPECT_NEAR(shown.greenF(), color.green, 1e-4);
        EXPECT_NEAR(shown.blueF(), color.blue, 1e-4);
        EXPECT_EQ(field.stringValue(), QStringLiteral("t = 12.0")) << "colour leaves the text alone";
    }
}

// A hidden field looks exactly like an empty one, whatever text it keeps.
TEST(ReadoutFieldTest, AHiddenFieldCannotBeSeen) {
    ReadoutField field;
    field.resize(120, 24);
    field.setStringValue(QString());
    const QImage empty = field.grab().toImage();

    field.setTextColor(Colors::gray);
    field.setStringValue(QStringLiteral("0.123456"));
    EXPECT_EQ(field.grab().toImage(), empty);

    field.setShown(true);
    EXPECT_NE(field.grab().toImage(), empty) << "the comparison can see text at all";
    field.setShown(false);
    EXPECT_EQ(field.grab().toImage(), empty);
}

} // namespace
