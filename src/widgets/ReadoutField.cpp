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

    // White in every colour group, so that white text is hidden even when the
    // window is inactive.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    setPalette(colors);
    textColor_ = fromQColor(colors.color(QPalette::Text));
}

void ReadoutField::setStringValue(const QString &text) {
    setText(text);
    setCursorPosition(0);
    update();
}

QString ReadoutField::stringValue() const { return text(); }

void ReadoutField::setTextColor(const Color &color) {
    // Kept as given: QColor's 16-bit channels would not give every float back.
    textColor_ = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, toQColor(color));
    setPalette(colors);
    update();
}

Color ReadoutField::textColor() const { return textColor_; }
