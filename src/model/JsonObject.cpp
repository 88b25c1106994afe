#include "model/JsonObject.h"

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
