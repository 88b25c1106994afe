#pragma once

#include "plot/Color.h"

#include <QLineEdit>

// A read-only field for one line of read-out text. The read-out is shown or
// hidden as a whole: a hidden field displays nothing, yet keeps the last text
// written into it, which it displays again once shown. A field starts hidden
// and empty.
class ReadoutField : public QLineEdit {
    Q_OBJECT
public:
    explicit ReadoutField(QWidget *parent = nullptr);

    // The text is kept whether or not the field is shown.
    void setStringValue(const QString &text);
    QString stringValue() const;
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    void setTextColor(const Color &color);
    Color textColor() const;

private:
    void display();

    QString text_;
    bool shown_ = false;
    Color textColor_; // exactly as given; the palette keeps it rounded to 16 bits
};
