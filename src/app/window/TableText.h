#pragma once

#include <QString>

#include <string_view>

// The parameter table's texts (keys, labels, units) as Qt strings.
inline QString tableText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
