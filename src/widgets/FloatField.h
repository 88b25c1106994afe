#pragma once

#include "widgets/FloatControl.h"

#include <QLineEdit>

#include <optional>

// A text field holding one float. It shows and reads floats as every number
// in the program is shown and read (NumberText.h): the shortest form that
// reads back as the same float ("2", "0.1", "5.5", "-3", "inf", "nan"), plain
// and exponent notation, '-' or the minus sign U+2212, white space around.
// Text is read whole: any other character makes it no number, never a
// different one. It sends its action on Return and when it loses focus after
// an edit; text that is no number, or beyond single precision's range, sends
// nothing but refused() with the reason, and the field shows its last value
// again.
class FloatField : public QLineEdit, public FloatControl {
    Q_OBJECT
public:
    explicit FloatField(QWidget *parent = nullptr);

    float floatValue() const override;
    void setFloatValue(float value) override;

    // Shortest text that reads back as the same float.
    static QString formatFloat(float value);
    // The float a text denotes, or nothing for text that is no number.
    static std::optional<float> parseFloat(const QString &text);

signals:
    void action(FloatControl *sender);
    // Typed text was not taken: a one-line message quoting it ("'1e39' is
    // beyond single precision's range").
    void refused(const QString &message);

private:
    void commitText();
    void commitEdit();

    float value_ = 0.0f;
};
