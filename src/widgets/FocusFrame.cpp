#include "widgets/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

FocusFrame::FocusFrame(QWidget *framed) : QWidget(framed->parentWidget()), framed_(framed) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    framed->installEventFilter(this);
    follow();
    setVisible(framed->isVisible());
}

bool FocusFrame::showsFocus() const {
    return framed_ && framed_->hasFocus() && framed_->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusFrame::follow() {
    if (!framed_) return;
    setGeometry(framed_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
    // Under the framed widget, which paints its own rectangle over the frame's middle.
    stackUnder(framed_);
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == framed_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::Show:
            follow();
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent *) {
    if (!showsFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(framed_);
    option.rect = rect();
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
