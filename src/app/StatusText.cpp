#include "app/StatusText.h"

#include <QLocale>

QString countText(qlonglong count) {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(count);
}
