#pragma once

#include "plot/Color.h"

#include <QCheckBox>

// A check box whose state is an integer: 1 on, 0 off, and -1 for mixed. It
// may show a swatch of a colour between its box and its text, as a legend.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int kOn = 1;
    static constexpr int kOff = 0;
    static constexpr int kMixed = -1;

    explicit CheckBox(QWidget *parent = nullptr);
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);

    int state() const;
    // 1 checks, 0 unchecks, any other value shows the mixed state.
    void setState(int state);

    // Shows a square of the colour, outlined in a darker shade so that light
    // colours stand out from the window, at the check box's icon size.
    void setSwatch(const Color &color);

protected:
    void nextCheckState() override;
};
