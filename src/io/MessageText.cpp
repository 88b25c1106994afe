#include "MessageText.h"

#include "OneLineText.h"

QString oneLineMessage(const QString &message) {
    const QByteArray utf8 = message.toUtf8();
    return QString::fromStdString(oneLineText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}
