#include "model/JsonObject.h"

#include <array>

void JsonObject::addRaw(std::string_view key, const std::string &value) {
    text_ += text_.size() == 1 ? "\"" : ",\"";
    text_ += key;
    text_ += "\":";
    text_ += value;
}

void JsonObject::addNumbers(std::string_view key, std::span<const double> values) {
    std::string items = "[";
    for (const double item : values) {
        if (items.size() > 1) items += ',';
        items += number(std::optional<double>(item));
    }
    addRaw(key, items + "]");
}

std::string JsonObject::string(std::string_view text) {
    constexpr std::array kHex{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}
