#pragma once

#include "plot/Color.h"

#include <QLineEdit>

// A read-only field that shows one line of read-out text. Its background is
// white, so text made white is hidden while the field keeps it.
class ReadoutField : public QLineEdit {
    Q_OBJECT
public:
    explicit ReadoutField(QWidget *parent = nullptr);

    void setStringValue(const QString &text);
    QString stringValue() const;
    void setTextColor(const Color &color);
    Color textColor() const;

private:
    Color textColor_; // exactly as given; the palette keeps it rounded to 16 bits
};
