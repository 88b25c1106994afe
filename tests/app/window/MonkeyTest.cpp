// A seeded monkey over the whole window: thousands of random user actions
// (keys, typing, stepper arrows and wheel, check boxes, the pointer over the
// plot, resizes, reset, undo and redo, the View menu, SPM pastes, events
// opened and designs generated, the Design view's controls and read-out, the
// Package panel, overlaid curves and their fits), each followed by a check of
// what must always hold between the model and what the window shows. The
// extreme values it types (inf, nan, huge, negative) reach the design too,
// and the action time limit catches a design that freezes the window.
//
// The run is a pure function of the seed: the same seed replays the same
// actions. HRFPLOT_MONKEY_SEED and HRFPLOT_MONKEY_EVENTS set the seed and the
// number of actions for other runs; a failure names the seed and the index of
// the action, and HRFPLOT_MONKEY_EVENTS=index+1 with that seed stops right
// after it.

#include "widgets/CheckBox.h"
#include "plot/Color.h"
#include "widgets/FloatField.h"
#include "app/hrf/HRFView.h"
#include "app/hrf/ParameterControls.h"
#include "app/window/MainWindow.h"
#include "app/files/ClipboardActions.h"
#include "app/fit/CurveActions.h"
#include "app/design/DesignActions.h"
#include "app/design/DesignPanel.h"
#include "app/design/DesignView.h"
#include "app/files/FileActions.h"
#include "app/fit/FitDialog.h"
#include "app/design/GeneratorDialog.h"
#include "model/Parameter.h"
#include "plot/Readout.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"
#include "support/QtText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kDefaultSeed = 20261215;
constexpr long kDefaultEvents = 20000;
// One action taking longer than this fails the run (HRFPLOT_MONKEY_SLOW_MS
// sets another: the sanitizers' build runs the same actions some times
// slower); one that has not returned after kHangLimit aborts it, since a test
// that never ends reports nothing.
constexpr std::chrono::milliseconds kSlowLimit{5000};
constexpr std::chrono::seconds kHangLimit{30};
constexpr int kHoldMilliseconds = 350;
// A held arrow repeats once: the first repeat comes well within the hold and
// the next one long after it, so the number of steps does not depend on how
// busy the machine is and the seed still replays the run.
constexpr int kHoldRepeatDelay = 50;
constexpr int kHoldRepeatInterval = 1000000;
constexpr int kLongTextLength = 10000;
constexpr int kWheelNotch = 120;
constexpr int kMaxWindowSide = 4096;

long environmentNumber(const char *name, long fallback) {
    const char *text = std::getenv(name);
    if (!text || !*text) return fallback;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 0 ? value : fallback;
}

// NaNs of any payload count as one value: the stepper keeps its value as a
// decimal, which has a single NaN.
bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// "1,048,576": the window groups counts with commas, whatever the locale.
QString grouped(std::int64_t count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return QString::fromStdString((count < 0 ? "-" : "") + digits);
}

// Ends the run when one action never returns; QElapsedTimer after each action
// catches the merely slow ones.
class Watchdog {
public:
    explicit Watchdog(std::uint32_t seed) : seed_(seed), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void starting(long index) {
        std::lock_guard lock(mutex_);
        index_ = index;
        started_ = std::chrono::steady_clock::now();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; })) {
            if (index_ >= 0 && std::chrono::steady_clock::now() - started_ > kHangLimit) {
                std::fprintf(stderr, "monkey: action %ld has not returned after %lld s; replay with "
                                     "HRFPLOT_MONKEY_SEED=%u HRFPLOT_MONKEY_EVENTS=%ld\n",
                             index_, static_cast<long long>(kHangLimit.count()), seed_, index_ + 1);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::uint32_t seed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    long index_ = -1;
    std::chrono::steady_clock::time_point started_;
    std::thread thread_;  // last: starts once the rest is set
};

// Remembers where the view last received a pointer move, and the plot as it
// was drawn then, so that the read-out is checked only after moves the view
// saw, against the picture the pointer was over (a relayout after the move,
// such as a Design view that changed size, redraws the plot at another size).
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(HRFView *watched) : QObject(watched), view_(watched) { watched->installEventFilter(this); }
    std::optional<QPointF> last;
    PlotGeometry geometry;
    std::optional<ViewRect> bounds;
    int height = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseMove) {
            last = static_cast<QMouseEvent *>(event)->position();
            geometry = view_->plotGeometry();
            bounds = view_->trackedBounds();
            height = view_->height();
        }
        return false;
    }

private:
    HRFView *view_;
};

struct ReadoutState {
    std::array<QString, 4> texts;
    std::array<Color, 4> colors;
    std::array<bool, 4> shown{};
    std::optional<std::size_t> sample;
};

class Monkey {
public:
    Monkey(MainWindow &window, std::uint32_t seed) : window_(window), random_(seed) {
        for (const ParameterInfo &row : kParameters) {
            fields_[parameterIndex(row.id)] = window.findChild<FloatField *>(qstring(parameterControl(row.id).fieldName));
            steppers_[parameterIndex(row.id)] = window.findChild<Stepper *>(qstring(parameterControl(row.id).stepperName));
        }
        for (const char *name : {"linesEnable", "responseEnable", "undershootEnable", "hrfEnable"})
            boxes_.push_back(window.findChild<CheckBox *>(QLatin1String(name)));
        // The read-outs in the order of the curves they follow: time, response, undershoot, HRF.
        for (const char *name : {"timeCoord", "responseCoord", "undershootCoord", "hrfCoord"})
            readouts_[readoutCount_++] = window.findChild<ReadoutField *>(QLatin1String(name));
        reset_ = window.findChild<QPushButton *>(QStringLiteral("resetButton"));
        for (const char *name : {"continuousAction", "timeDerivativeAction", "dispersionDerivativeAction",
                                 "markSampleAction", "pinAction", "clearPinsAction", "shapePanelAction"})
            actions_.push_back(window.findChild<QAction *>(QLatin1String(name)));
        moves_ = new MoveRecorder(window.view());
        designPanel_ = window.design().panel();
        for (const char *name : {"designViewAction", "packagePanelAction"})
            actions_.push_back(window.findChild<QAction *>(QLatin1String(name)));
        writeFixtures();
    }

    // Every control the monkey reaches exists.
    void expectComplete() const {
        for (const ParameterInfo &row : kParameters) {
            ASSERT_NE(fields_[parameterIndex(row.id)], nullptr) << parameterControl(row.id).fieldName;
            ASSERT_NE(steppers_[parameterIndex(row.id)], nullptr) << parameterControl(row.id).stepperName;
        }
        for (const CheckBox *box : boxes_) ASSERT_NE(box, nullptr);
        for (const ReadoutField *field : readouts_) ASSERT_NE(field, nullptr);
        for (const QAction *action : actions_) ASSERT_NE(action, nullptr);
        ASSERT_NE(reset_, nullptr);
        ASSERT_TRUE(folder_.isValid());
        for (const char *name : {"designVolumes", "designSliceTime"})
            ASSERT_NE(designPanel_->findChild<QLineEdit *>(QLatin1String(name)), nullptr) << name;
        for (const char *name : {"designDerivatives", "designOrthogonalise"})
            ASSERT_NE(designPanel_->findChild<QCheckBox *>(QLatin1String(name)), nullptr) << name;
        ASSERT_NE(designPanel_->findChild<QComboBox *>(QStringLiteral("designScale")), nullptr);
        ASSERT_NE(designPanel_->findChild<QLabel *>(QStringLiteral("designReadout")), nullptr);
    }

    // One random action, then the events it queued.
    void act() {
        before_ = readoutState();
        moves_->last.reset();
        const int roll = pick(0, 999);
        if (roll < 220) pressKey();
        else if (roll < 340) typeIntoField();
        else if (roll < 460) clickStepper();
        else if (roll < 520) turnWheel();
        else if (roll < 570) toggleBox();
        else if (roll < 740) movePointer();
        else if (roll < 770) leaveView();
        else if (roll < 775) resizeWindow();
        else if (roll < 785) reset_->click();
        else if (roll < 845) undoOrRedo();
        else if (roll < 885) triggerViewAction();
        else if (roll < 910) pasteSpm(true);
        else if (roll < 915) pasteSpm(false);
        else if (roll < 985) designAction();
        else if (roll < 986 && pick(0, 3) == 0) holdArrow();
        else pressKey();
        QApplication::processEvents();
    }

    // What holds after every action.
    void check() {
        HRFView &view = *window_.view();
        const HRF &model = view.model();
        for (const ParameterInfo &row : kParameters) {
            SCOPED_TRACE(row.key);
            const float value = model.get(row.id);
            const FloatField *field = fields_[parameterIndex(row.id)];
            // The field's value is the model's, bit for bit. Its text is only
            // compared when no edit is pending: typed text stays as typed
            // until Return or leaving the field commits it.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(field->floatValue()), std::bit_cast<std::uint32_t>(value));
            if (!field->isModified()) {
                EXPECT_EQ(field->text(), FloatField::formatFloat(value));
            }
            EXPECT_TRUE(sameValue(steppers_[parameterIndex(row.id)]->floatValue(), value))
                << steppers_[parameterIndex(row.id)]->floatValue() << " vs " << value;
        }

        const std::int64_t count = model.sampleCount();
        const QString counted = model.isTruncated()
                                    ? QStringLiteral("%1 of %2 samples shown").arg(grouped(HRF::kMaxSamples), grouped(count))
                                    : count == 1 ? QStringLiteral("1 sample")
                                                 : QStringLiteral("%1 samples").arg(grouped(count));
        const QString status = window_.sampleCountText();
        EXPECT_TRUE(status == counted || status.startsWith(counted + QStringLiteral(" — ")))
            << status.toStdString() << " for " << counted.toStdString();

        const ReadoutState after = readoutState();
        for (std::size_t i = 0; i < readoutCount_; ++i) {
            SCOPED_TRACE(readouts_[i]->objectName().toStdString());
            // A hidden read-out keeps its text; any new text is shown.
            if (after.texts[i] != before_.texts[i]) {
                EXPECT_TRUE(after.shown[i]);
                EXPECT_EQ(after.colors[i], Colors::gray);
            }
            // With no sample chosen, nothing is shown (the fields start empty).
            if (!after.sample) {
                EXPECT_FALSE(after.shown[i]);
            }
        }
        if (moves_->last) checkPointerReadout(*moves_->last, after);
        checkDesign();
    }

    // Where the run stands, for the failure message.
    std::string describe() const { return lastAction_; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    template <class T> T &any(std::vector<T> &items) { return items[static_cast<std::size_t>(pick(0, int(items.size()) - 1))]; }

    ReadoutState readoutState() const {
        ReadoutState state;
        for (std::size_t i = 0; i < readoutCount_; ++i) {
            state.texts[i] = readouts_[i]->stringValue();
            state.colors[i] = readouts_[i]->textColor();
            state.shown[i] = readouts_[i]->isShown();
        }
        state.sample = window_.view()->readoutSample();
        return state;
    }

    // After a pointer move the view received: over the plot (the bounds of
    // its last redraw, y counted upwards) with samples to show, the read-out
    // shows the nearest one, each curve's field only while its box is on;
    // elsewhere it stays as it was.
    void checkPointerReadout(QPointF position, const ReadoutState &after) {
        HRFView &view = *window_.view();
        const float x = static_cast<float>(position.x());
        const float y = static_cast<float>(moves_->height - position.y());
        bool tracked = false;
        if (const std::optional<ViewRect> &r = moves_->bounds)
            tracked = x >= r->x && x < r->x + r->width && y > r->y && y <= r->y + r->height;
        tracked = tracked && window_.isActiveWindow();
        const std::vector<ResponseSample> &samples = view.currentSamples();
        const std::optional<std::size_t> nearest = Readout::nearestSample(samples, moves_->geometry.timeMap(), x);
        SCOPED_TRACE(testing::Message() << "pointer at " << x << ", " << y << (tracked ? " over" : " off")
                                        << " the plot");
        if (!tracked || !nearest) {
            EXPECT_EQ(after.sample, before_.sample);
            EXPECT_EQ(after.texts, before_.texts);
            EXPECT_EQ(after.colors, before_.colors);
            EXPECT_EQ(after.shown, before_.shown);
            return;
        }
        ASSERT_EQ(after.sample, nearest);
        const ResponseSample &sample = samples[*nearest];
        const std::array<std::string, 4> texts{Readout::timeText(sample.time), Readout::responseText(sample.response),
                                               Readout::undershootText(sample.undershoot),
                                               Readout::hrfText(sample.hrf)};
        // The time always shows; each curve's value shows while its box is on.
        const std::array<const CheckBox *, 4> enables{nullptr, boxes_[1], boxes_[2], boxes_[3]};
        for (std::size_t i = 0; i < readoutCount_; ++i) {
            SCOPED_TRACE(readouts_[i]->objectName().toStdString());
            if (!enables[i] || enables[i]->state() == CheckBox::kOn) {
                EXPECT_TRUE(after.shown[i]);
                EXPECT_EQ(after.colors[i], Colors::gray);
                EXPECT_EQ(after.texts[i].toStdString(), texts[i]);
            } else {
                EXPECT_FALSE(after.shown[i]);
                EXPECT_EQ(after.texts[i], before_.texts[i]);
            }
        }
    }

    QWidget *focusTarget() const {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : &window_;
    }

    void pressKey() {
        static const std::array<Qt::Key, 14> keys{Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape,
                                                  Qt::Key_Left, Qt::Key_Right,   Qt::Key_Up,     Qt::Key_Down,
                                                  Qt::Key_Home, Qt::Key_End,     Qt::Key_Minus,  Qt::Key_Period,
                                                  Qt::Key_E,    Qt::Key_Backspace};
        QWidget *target = focusTarget();
        const int choice = pick(0, 19);
        if (choice < 14) {
            const Qt::Key key = keys[static_cast<std::size_t>(choice)];
            lastAction_ = "key " + std::to_string(key) + " to " + target->objectName().toStdString();
            QTest::keyClick(target, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (choice < 17) {
            const char c = static_cast<char>('0' + pick(0, 9));
            lastAction_ = std::string("key ") + c + " to " + target->objectName().toStdString();
            QTest::keyClick(target, c);
        } else {
            const char c = static_cast<char>('a' + pick(0, 25));
            lastAction_ = std::string("key ") + c + " to " + target->objectName().toStdString();
            QTest::keyClick(target, c);
        }
    }

    // Mostly values a user would try; rarely the ones that make the most
    // samples, and text that is no number at all.
    QString typedText(Parameter parameter) {
        const int kind = pick(0, 99);
        if (kind < 70) {
            double low = 0.1, high = 10.0;
            switch (parameter) {
            case Parameter::Tr: low = 0.05; high = 5.0; break;
            case Parameter::KernelLength: low = 1.0; high = 100.0; break;
            case Parameter::Onset: low = -10.0; high = 10.0; break;
            case Parameter::ResponseDelay:
            case Parameter::UndershootDelay: low = 0.5; high = 30.0; break;
            case Parameter::ResponseDispersion:
            case Parameter::UndershootDispersion: low = 0.1; high = 5.0; break;
            case Parameter::Ratio: low = 0.5; high = 20.0; break;
            }
            return QString::number(uniform(low, high), 'g', pick(1, 9));
        }
        static const std::array<const char *, 22> odd{
            "0",    "-0",     "-1",    "inf",   "-inf", "nan",   "NaN", "1e39", "1e-50", "3e38", "abc",
            "1..2", "",       " 7 ",   "\u22122", "2e",  "e5",   "--1", "0x10", "1,5",  ".5",   "1e-3"};
        if (kind < 97) return QString::fromUtf8(odd[static_cast<std::size_t>(pick(0, int(odd.size()) - 1))]);
        if (kind < 99) {
            // The values that make the longest sample lists, one at a time.
            return parameter == Parameter::KernelLength ? QStringLiteral("1e4")
                   : parameter == Parameter::Tr         ? QStringLiteral("1e-3")
                                                        : QStringLiteral("1e3");
        }
        return QString(kLongTextLength, QLatin1Char(pick(0, 1) ? '9' : 'x'));
    }

    void typeIntoField() {
        const ParameterInfo &row = kParameters[static_cast<std::size_t>(pick(0, int(kParameterCount) - 1))];
        FloatField *field = fields_[parameterIndex(row.id)];
        const QString text = typedText(row.id);
        lastAction_ = "type " + text.left(20).toStdString() + (text.size() > 20 ? "…" : "") + " into " +
                      std::string(row.key);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Ten thousand single key presses would take the run's time, and Qt
        // Test types ASCII only: such text arrives at once, as a paste does.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (text.size() > 100 || !ascii) field->insert(text);
        else QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    Stepper *anyStepper(std::string &name) {
        const ParameterInfo &row = kParameters[static_cast<std::size_t>(pick(0, int(kParameterCount) - 1))];
        name = row.key;
        return steppers_[parameterIndex(row.id)];
    }

    void clickStepper() {
        std::string name;
        Stepper *stepper = anyStepper(name);
        const bool up = pick(0, 1) == 1;
        lastAction_ = std::string(up ? "up" : "down") + " arrow of " + name;
        QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    }

    void holdArrow() {
        std::string name;
        Stepper *stepper = anyStepper(name);
        QToolButton *arrow = pick(0, 1) ? stepper->upButton() : stepper->downButton();
        lastAction_ = "hold an arrow of " + name;
        const int delay = arrow->autoRepeatDelay(), interval = arrow->autoRepeatInterval();
        arrow->setAutoRepeatDelay(kHoldRepeatDelay);
        arrow->setAutoRepeatInterval(kHoldRepeatInterval);
        QTest::mousePress(arrow, Qt::LeftButton);
        QTest::qWait(kHoldMilliseconds);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        arrow->setAutoRepeatDelay(delay);
        arrow->setAutoRepeatInterval(interval);
    }

    void turnWheel() {
        std::string name;
        Stepper *stepper = anyStepper(name);
        // Whole notches and parts of one, either way.
        const int delta = (pick(0, 1) ? 1 : -1) * (pick(0, 2) == 0 ? pick(1, 119) : kWheelNotch * pick(1, 3));
        lastAction_ = "wheel " + std::to_string(delta) + " over " + name;
        const QPointF centre = QRectF(stepper->rect()).center();
        QWheelEvent wheel(centre, stepper->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stepper, &wheel);
    }

    void toggleBox() {
        CheckBox *box = any(boxes_);
        lastAction_ = "toggle " + box->objectName().toStdString();
        box->click();
    }

    void movePointer() {
        QWidget *view = window_.view();
        // Mostly inside the plot, sometimes on and beyond its edges.
        const int margin = pick(0, 9) == 0 ? 20 : 0;
        const QPoint at(pick(-margin, view->width() + margin), pick(-margin, view->height() + margin));
        lastAction_ = "move the pointer to " + std::to_string(at.x()) + ", " + std::to_string(at.y());
        QTest::mouseMove(view, at);
    }

    void leaveView() {
        lastAction_ = "the pointer leaves the plot";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(window_.view(), &leave);
    }

    void resizeWindow() {
        // Big windows are few: their paints are the dearest actions. Now and
        // then a corner of the range exactly: nothing at all, the largest
        // window, or one side of each.
        const int kind = pick(0, 19);
        const int side = kind < 2 ? kMaxWindowSide : 800;
        const QSize size = kind == 2 ? QSize(pick(0, 1) * kMaxWindowSide, pick(0, 1) * kMaxWindowSide)
                                     : QSize(pick(0, side), pick(0, side));
        lastAction_ = "resize to " + std::to_string(size.width()) + " x " + std::to_string(size.height());
        window_.resize(size);
    }

    void undoOrRedo() {
        QUndoStack *history = window_.undoHistory();
        const bool undo = pick(0, 2) != 0;
        if (pick(0, 1)) {
            lastAction_ = undo ? "undo" : "redo";
            undo ? history->undo() : history->redo();
        } else {
            // Through the shortcut: a field being edited takes it for its own text.
            lastAction_ = undo ? "Ctrl+Z" : "Ctrl+Shift+Z";
            QTest::keyClick(focusTarget(), Qt::Key_Z,
                            undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        }
    }

    void triggerViewAction() {
        QAction *action = any(actions_);
        lastAction_ = "trigger " + action->objectName().toStdString();
        action->trigger();
    }

    void pasteSpm(bool good) {
        QString text;
        if (good) {
            // Delays, dispersions, ratio, onset and length in SPM's order, within what SPM accepts.
            text = QStringLiteral("[%1 %2 %3 %4 %5 %6 %7]")
                       .arg(uniform(2, 10), 0, 'g', 4)
                       .arg(uniform(8, 24), 0, 'g', 4)
                       .arg(uniform(0.5, 2), 0, 'g', 3)
                       .arg(uniform(0.5, 2), 0, 'g', 3)
                       .arg(uniform(1, 10), 0, 'g', 3)
                       .arg(pick(-2, 4))
                       .arg(pick(8, 64));
        } else {
            static const std::array<const char *, 6> bad{"", "[6 16 1 1 6 0]", "hello", "[6 16 1 1 6 0 32 9]",
                                                         "[nan 16 1 1 6 0 32]", "[6 16 0 1 6 0 32]"};
            text = QString::fromLatin1(bad[static_cast<std::size_t>(pick(0, int(bad.size()) - 1))]);
        }
        lastAction_ = "paste " + text.toStdString();
        QGuiApplication::clipboard()->setText(text);
        // A refused vector opens a modal warning; it is closed as soon as it shows.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget()) box->close();
        });
        closer.start();
        window_.clipboard().pasteSpmParameters();
    }

    // The design as the view shows it: a current result has the run's
    // volumes and a column per condition (three with derivatives), the
    // read-out names a volume of it, and the fields show the settings kept.
    void checkDesign() {
        const DesignModel &model = window_.design().model();
        const DesignSettings &settings = model.settings();
        const auto *volumes = designPanel_->findChild<QLineEdit *>(QStringLiteral("designVolumes"));
        if (!volumes->isModified()) {
            EXPECT_EQ(volumes->text(), settings.volumes ? QString::number(*settings.volumes) : QString());
        }
        const std::shared_ptr<const DesignResult> result = model.result();
        if (!model.hasEvents() || !model.isCurrent() || !result) return;
        const QString readout = designPanel_->findChild<QLabel *>(QStringLiteral("designReadout"))->text();
        if (!result->ok()) {
            EXPECT_FALSE(result->error.empty());
            EXPECT_TRUE(readout.startsWith(QLatin1String("No design: "))) << readout.toStdString();
            EXPECT_FALSE(designPanel_->view()->readoutVolume().has_value());
            return;
        }
        EXPECT_EQ(result->matrix.times.size(), model.volumeCount());
        EXPECT_EQ(result->matrix.columns.size(),
                  model.conditions().size() * (settings.options.derivatives ? std::size_t{3} : std::size_t{1}));
        if (const std::optional<std::size_t> volume = designPanel_->view()->readoutVolume()) {
            EXPECT_LT(*volume, result->matrix.times.size());
        }
    }

    void writeFixtures() {
        const std::pair<const char *, const char *> files[] = {
            {"task_events.tsv", "onset\ttrial_type\tduration\n0\tblock\t20\n32.5\tbeep\t0\n40\tblock\t12\n"},
            {"cue.txt", "4 1 1\n30 2 0.5\n"},
            {"faces.1D", "10 20:3\n5*2 30\n*\n"},
            {"bad_events.tsv", "onset\tduration\n1\t2\n3\tlong\n"},
            {"far.txt", "1e6 0 1\n"},
            {"curve.csv", "time,value\n0,0\n2,0.5\n4,1\n6,0.6\n8,0.1\n10,-0.1\n12,0\n"},
        };
        for (const auto &[name, text] : files) {
            QFile file(folder_.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly)) file.write(text);
        }
    }

    // Closes the modal box an action opens (a refused file's warning) as soon as it shows.
    static void closeModalBoxes(QTimer &closer) {
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget()) box->close();
        });
        closer.start();
    }

    // A value for a design's field: mostly usable, often extreme.
    QString designText(double low, double high) {
        static const std::array<const char *, 12> odd{"inf", "-inf", "nan", "1e300", "1e7", "-1",
                                                      "0",   "-0",   "2.5", "abc",   "",    "1e-300"};
        if (pick(0, 1)) return QString::number(uniform(low, high), 'g', pick(1, 6));
        return QString::fromUtf8(odd[static_cast<std::size_t>(pick(0, int(odd.size()) - 1))]);
    }

    void typeInto(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    void designAction() {
        QTimer closer;
        closeModalBoxes(closer);
        DesignActions &design = window_.design();
        switch (pick(0, 9)) {
        case 0: {
            static const std::array<const char *, 6> names{"task_events.tsv", "cue.txt", "faces.1D",
                                                           "bad_events.tsv", "far.txt", "missing.tsv"};
            const char *name = names[static_cast<std::size_t>(pick(0, int(names.size()) - 1))];
            EventReadOptions options;
            static const std::array<std::optional<EventFormat>, 4> formats{std::nullopt, EventFormat::Bids,
                                                                           EventFormat::Fsl, EventFormat::Afni};
            options.format = formats[static_cast<std::size_t>(pick(0, 6) < 4 ? 0 : pick(1, 3))];
            options.afniRun = pick(1, 3);
            lastAction_ = std::string("open events ") + name + " run " + std::to_string(options.afniRun);
            design.openEvents({folder_.filePath(QLatin1String(name))}, options);
            break;
        }
        case 1: {
            const bool block = pick(0, 1) == 0;
            GeneratorDialog dialog(block ? GeneratorDialog::Kind::Block : GeneratorDialog::Kind::EventRelated);
            lastAction_ = block ? "new block design" : "new event-related design";
            for (QLineEdit *field : dialog.findChildren<QLineEdit *>()) {
                const QString text = designText(0.0, 40.0);
                field->setText(text);
                lastAction_ += " " + field->objectName().toStdString() + "=" + text.toStdString();
            }
            design.useGenerated(dialog);
            break;
        }
        case 2: {
            const bool volumes = pick(0, 1) == 0;
            auto *field = designPanel_->findChild<QLineEdit *>(volumes ? QStringLiteral("designVolumes")
                                                                       : QStringLiteral("designSliceTime"));
            const QString text = volumes ? designText(1.0, 400.0) : designText(0.0, 1.0);
            lastAction_ = "type " + text.toStdString() + " into " + field->objectName().toStdString();
            typeInto(field, text);
            break;
        }
        case 3: {
            auto *box = designPanel_->findChild<QCheckBox *>(pick(0, 2) ? QStringLiteral("designDerivatives")
                                                                        : QStringLiteral("designOrthogonalise"));
            lastAction_ = "click " + box->objectName().toStdString();
            box->click();
            break;
        }
        case 4: {
            auto *scale = designPanel_->findChild<QComboBox *>(QStringLiteral("designScale"));
            const int index = pick(0, scale->count() - 1);
            lastAction_ = "choose scale " + std::to_string(index);
            scale->setCurrentIndex(index);
            emit scale->activated(index);
            break;
        }
        case 5:
        case 6: {
            DesignView *view = designPanel_->view();
            if (pick(0, 1)) {
                const QPoint at(pick(-10, view->width() + 10), pick(-10, view->height() + 10));
                lastAction_ = "move the pointer over the design to " + std::to_string(at.x()) + ", " +
                              std::to_string(at.y());
                QTest::mouseMove(view, at);
            } else {
                static const std::array<Qt::Key, 5> keys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                                         Qt::Key_Escape};
                const Qt::Key key = keys[static_cast<std::size_t>(pick(0, int(keys.size()) - 1))];
                lastAction_ = "key " + std::to_string(key) + " to the design view";
                view->setFocus();
                QTest::keyClick(view, key);
            }
            break;
        }
        case 7: {
            lastAction_ = "overlay a curve";
            window_.curves().overlayCurveFrom(folder_.filePath(QStringLiteral("curve.csv")), {});
            break;
        }
        case 8: {
            const std::size_t pins = window_.document().pins().size();
            if (pins == 0) {
                lastAction_ = "no pin to fit";
                break;
            }
            const std::size_t index = static_cast<std::size_t>(pick(0, int(pins) - 1));
            lastAction_ = "fit pin " + std::to_string(index);
            if (FitDialog *dialog = window_.curves().fitPin(index)) {
                QApplication::processEvents();
                dialog->close();
            }
            break;
        }
        default: {
            lastAction_ = "copy the design";
            designPanel_->view()->setFocus();
            (void)design.matrixText();
            break;
        }
        }
    }

    MainWindow &window_;
    std::mt19937 random_;
    std::array<FloatField *, kParameterCount> fields_{};
    std::array<Stepper *, kParameterCount> steppers_{};
    std::vector<CheckBox *> boxes_;
    std::array<ReadoutField *, 4> readouts_{};
    std::size_t readoutCount_ = 0;
    std::vector<QAction *> actions_;
    QPushButton *reset_ = nullptr;
    MoveRecorder *moves_ = nullptr; // child of the view
    DesignPanel *designPanel_ = nullptr;
    QTemporaryDir folder_;
    ReadoutState before_;
    std::string lastAction_;
};

} // namespace

TEST(MonkeyTest, RandomActionsKeepTheWindowConsistent) {
    const auto seed = static_cast<std::uint32_t>(environmentNumber("HRFPLOT_MONKEY_SEED", kDefaultSeed));
    const long events = environmentNumber("HRFPLOT_MONKEY_EVENTS", kDefaultEvents);
    const long slowLimit = environmentNumber("HRFPLOT_MONKEY_SLOW_MS", kSlowLimit.count());
    MainWindow window;
    window.files().setUnsavedChangesPrompt([] { return QMessageBox::Discard; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Monkey monkey(window, seed);
    monkey.expectComplete();
    if (testing::Test::HasFatalFailure()) return;

    Watchdog watchdog(seed);
    QElapsedTimer clock;
    for (long index = 0; index < events; ++index) {
        watchdog.starting(index);
        clock.start();
        monkey.act();
        const qint64 took = clock.elapsed();
        SCOPED_TRACE(testing::Message() << "replay with HRFPLOT_MONKEY_SEED=" << seed
                                        << " HRFPLOT_MONKEY_EVENTS=" << index + 1 << " (action " << index << ": "
                                        << monkey.describe() << ")");
        EXPECT_LE(took, slowLimit) << "one action took " << took << " ms";
        monkey.check();
        // The first broken rule is the one to replay; the rest would follow from it.
        if (testing::Test::HasFailure()) return;
    }
    watchdog.starting(-1);
}
