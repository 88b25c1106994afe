#pragma once

#include <QString>

#include <string_view>

// The Qt-free layers' texts (the parameter table's keys, labels and units, the
// option table's help, a format's names) as Qt strings: they are UTF-8.
inline QString tableText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
