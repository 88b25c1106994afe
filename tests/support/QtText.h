#pragma once

#include <QString>

#include <string_view>

// A test's UTF-8 text as Qt's string.
inline QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
