#pragma once

#include "model/NumberText.h"

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One JSON object on one line, built key by key: {"a":1,"b":null,"c":[1,2]}.
// Keys are written as given (they are the program's own, never user text, so
// they need no escaping); numbers in the shortest form that reads back as the
// same number (formatNumber), with null for a missing number or one JSON
// cannot hold (NaN, ±∞). A float is written as a float.
class JsonObject {
public:
    // A JSON number, or null.
    template <typename Number> static std::string number(std::optional<Number> value) {
        if (!value || !std::isfinite(*value)) return "null";
        return formatNumber(*value);
    }

    template <typename Number> void add(std::string_view key, std::optional<Number> value) {
        addRaw(key, number(value));
    }
    // An array of numbers, each as number() writes it.
    void addNumbers(std::string_view key, std::span<const double> values);
    // A JSON string: the text (UTF-8) in quotes, with quotes, backslashes and
    // control characters escaped. For names that come from the user's files.
    static std::string string(std::string_view text);
    // A value already written as JSON.
    void addRaw(std::string_view key, const std::string &value);
    // The object's text; the object is finished and should not be added to.
    std::string close() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};
