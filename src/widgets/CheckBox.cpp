#include "widgets/CheckBox.h"

#include "plot/PainterSurface.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// The swatch's share of the icon square, so it sits level with the text.
constexpr int kSwatchInset = 2;
constexpr int kOutlineDarkness = 160;  // percent, for QColor::darker

} // namespace

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent) {}

CheckBox::CheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

int CheckBox::state() const {
    switch (checkState()) {
    case Qt::Checked:
        return kOn;
    case Qt::Unchecked:
        return kOff;
    case Qt::PartiallyChecked:
        break;
    }
    return kMixed;
}

void CheckBox::setState(int state) {
    if (state == kOn) {
        setCheckState(Qt::Checked);
    } else if (state == kOff) {
        setCheckState(Qt::Unchecked);
    } else {
        setCheckState(Qt::PartiallyChecked); // turns the tristate mode on
    }
    update();
}

void CheckBox::nextCheckState() {
    // A click never leads into the mixed state: mixed and off go to on, on to off.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void CheckBox::setSwatch(const Color &color) {
    const QSize size = iconSize();
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    {
        QPainter painter(&swatch);
        const QColor fill = PainterSurface::toQColor(color);
        const QRect square = QRect(QPoint(0, 0), size).adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
        painter.fillRect(square, fill);
        painter.setPen(fill.darker(kOutlineDarkness));
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
    setIcon(QIcon(swatch));
}
