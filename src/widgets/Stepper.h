#pragma once

#include "widgets/FloatControl.h"

#include <QWidget>

class QToolButton;

// Up and down arrows that hold a value of their own and step it by an
// increment within limits, optionally wrapping around. Steps come from the
// arrows (with auto-repeat), from the Up and Down keys and from the mouse
// wheel over it, one step per notch; each step sends the action. A value written from outside is kept as it is, even beyond the limits;
// a float is kept as the decimal it is shown as.
class Stepper : public QWidget, public FloatControl {
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double increment READ increment WRITE setIncrement)
    Q_PROPERTY(bool wraps READ wraps WRITE setWraps)
    Q_PROPERTY(bool autoRepeat READ autoRepeat WRITE setAutoRepeat)

public:
    explicit Stepper(QWidget *parent = nullptr);
    ~Stepper() override;

    float floatValue() const override;
    void setFloatValue(float value) override;
    double value() const { return value_; }
    void setValue(double value) { value_ = value; }

    double minimum() const { return minimum_; }
    void setMinimum(double minimum) { minimum_ = minimum; }
    double maximum() const { return maximum_; }
    void setMaximum(double maximum) { maximum_ = maximum; }
    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }
    bool wraps() const { return wraps_; }
    void setWraps(bool wraps) { wraps_ = wraps; }
    bool autoRepeat() const;
    void setAutoRepeat(bool autoRepeat);

    void stepUp();
    void stepDown();

    // Counts the presses of an arrow or a step key: every step of one press,
    // repeats included, carries the same number, so that holding an arrow
    // down can be undone as one change.
    unsigned gesture() const { return gesture_; }
    void beginGesture() { ++gesture_; }

    QToolButton *upButton() const { return up_; }
    QToolButton *downButton() const { return down_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void action(FloatControl *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void step(double delta);

    double value_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double increment_ = 1.0;
    bool wraps_ = false;
    unsigned gesture_ = 0;
    // The step key held down, until its real release; 0 for none.
    int heldKey_ = 0;
    // The step key last released for real, and when (the event's timestamp).
    int releasedKey_ = 0;
    unsigned long releasedAt_ = 0;
    // Wheel movement short of a whole notch, in eighths of a degree.
    int wheelRemainder_ = 0;
    QToolButton *up_;    // children, owned by this widget through Qt's parent
    QToolButton *down_;
};
