/*
 * Formats counts and messages for display; text that is empty or starts without a lower-case
 * letter passes unchanged.
 */
#include "app/window/StatusText.h"

#include <QLocale>

QString countText(qlonglong count) {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(count);
}

QString sentenceText(const QString &message) {
    if (message.isEmpty() || !message.front().isLower()) return message;
    return message.front().toUpper() + message.mid(1);
}
