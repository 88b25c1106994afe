#include "widgets/ReadoutField.h"

#include <QPalette>

namespace {

QColor toQColor(const Color &color) {
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

Color fromQColor(const QColor &color) {
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

} // namespace

ReadoutField::ReadoutField(QWidget *parent) : QLineEdit(parent) {
    setReadOnly(true);
    // Read-outs follow the pointer; tabbing should move between the controls only.
    setFocusPolicy(Qt::NoFocus);

    // White in every colour group, as a hidden field is empty white whether
    // the window is active or not.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    setPalette(colors);
    textColor_ = fromQColor(colors.color(QPalette::Text));
}

void ReadoutField::setStringValue(const QString &text) {
    text_ = text;
    display();
}

QString ReadoutField::stringValue() const { return text_; }

void ReadoutField::setShown(bool shown) {
    shown_ = shown;
    display();
}

void ReadoutField::display() {
    const QString displayed = shown_ ? text_ : QString();
    if (text() == displayed) return;
    setText(displayed);
    setCursorPosition(0);
}

void ReadoutField::setTextColor(const Color &color) {
    // Kept as given: QColor's 16-bit channels would not give every float back.
    textColor_ = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, toQColor(color));
    setPalette(colors);
    update();
}

Color ReadoutField::textColor() const { return textColor_; }
