#include "widgets/Stepper.h"

#include "model/NumberText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <system_error>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 22;
// Room around the arrows for the focus frame.
constexpr int kFrameMargin = 1;
// One notch of a mouse wheel, in the eighths of a degree Qt reports.
constexpr int kWheelNotch = 120;
constexpr int kMaxWheelNotches = 100;

QToolButton *makeArrow(Qt::ArrowType arrow, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRaise(false);
    // The stepper takes the focus itself, so Tab passes it once, not three times.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

Stepper::Stepper(QWidget *parent)
    : QWidget(parent),
      up_(makeArrow(Qt::UpArrow, tr("Step up"), this)),
      down_(makeArrow(Qt::DownArrow, tr("Step down"), this)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);

    // A held arrow repeats pressed() with every step; only the mouse press
    // itself starts a gesture.
    up_->installEventFilter(this);
    down_->installEventFilter(this);
    connect(up_, &QToolButton::clicked, this, &Stepper::stepUp);
    connect(down_, &QToolButton::clicked, this, &Stepper::stepDown);
}

Stepper::~Stepper() = default;

float Stepper::floatValue() const { return static_cast<float>(value_); }

void Stepper::setFloatValue(float value) {
    // Taken as the decimal it is shown as, 7.3f as 7.3 rather than
    // 7.30000019..., so that steps land on the decimals a user expects:
    // 7.3 - 0.1 gives 7.2f, where the float's own value would give 7.2000003f.
    const NumberRead<double> decimal = readDouble(formatNumber(value));
    const bool exact = decimal.ok() && static_cast<float>(decimal.value) == value;
    // Infinities, NaN, and any float whose decimal would not give it back, are kept as they are.
    value_ = exact ? decimal.value : static_cast<double>(value);
}

bool Stepper::autoRepeat() const { return up_->autoRepeat(); }

void Stepper::setAutoRepeat(bool autoRepeat) {
    up_->setAutoRepeat(autoRepeat);
    down_->setAutoRepeat(autoRepeat);
}

void Stepper::stepUp() { step(increment_); }

void Stepper::stepDown() { step(-increment_); }

QSize Stepper::sizeHint() const { return {kWidth, kHeight}; }

QSize Stepper::minimumSizeHint() const { return sizeHint(); }

void Stepper::keyPressEvent(QKeyEvent *event) {
    const bool stepKey = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (stepKey && !event->isAutoRepeat()) beginGesture();
    switch (event->key()) {
    case Qt::Key_Up:
        stepUp();
        break;
    case Qt::Key_Down:
        stepDown();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool Stepper::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == up_ || watched == down_) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        beginGesture();
    return QWidget::eventFilter(watched, event);
}

void Stepper::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();  // sideways: for whatever scrolls around the stepper
        return;
    }
    // Each turn of the wheel is one change to undo, however many notches it steps.
    beginGesture();
    // Wheels with finer steps than a notch send parts of one; they add up.
    // No wheel turns kMaxWheelNotches in one event; the bound keeps a forged
    // event from overflowing the sum or stepping millions of times.
    constexpr long long bound = static_cast<long long>(kMaxWheelNotches) * kWheelNotch;
    wheelRemainder_ = static_cast<int>(std::clamp(static_cast<long long>(wheelRemainder_) + delta, -bound, bound));
    for (; wheelRemainder_ >= kWheelNotch; wheelRemainder_ -= kWheelNotch) stepUp();
    for (; wheelRemainder_ <= -kWheelNotch; wheelRemainder_ += kWheelNotch) stepDown();
    event->accept();
}

void Stepper::paintEvent(QPaintEvent *) {
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void Stepper::step(double delta) {
    // Starts from the value as it is, even one beyond the limits, and only
    // then brings the result back within them.
    const double next = value_ + delta;
    if (next > maximum_) {
        value_ = wraps_ ? minimum_ : maximum_;
    } else if (next < minimum_) {
        value_ = wraps_ ? maximum_ : minimum_;
    } else {
        value_ = next;
    }
    update();
    emit action(this);
}
