#pragma once

#include <initializer_list>
#include <string>

// The text of the value after "key": in a one-line JSON object, up to the next
// ',' or '}' (a whole array when the value is one); "<absent>" without the key.
inline std::string jsonField(const std::string &json, const std::string &key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "<absent>";
    const std::size_t start = at + key.size() + 3;
    const std::size_t end = json[start] == '[' ? json.find(']', start) + 1 : json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

// The first of `keys` that is missing from the JSON text or comes before the
// key listed ahead of it; empty when every key is there, in this order.
inline std::string firstKeyOutOfOrder(const std::string &json, std::initializer_list<const char *> keys) {
    std::size_t previous = 0;
    for (const char *key : keys) {
        const std::size_t at = json.find(std::string("\"") + key + "\":");
        if (at == std::string::npos || at < previous) return key;
        previous = at;
    }
    return {};
}
