#include "io/MessageText.h"

#include "model/OneLineText.h"

QString oneLineMessage(const QString &message) {
    const QByteArray utf8 = message.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return QString::fromStdString(oneLineText(text));
}
