#pragma once

#include <optional>
#include <string>
#include <utility>

// What reading a text gives: a complete value or the reason there is none, in
// plain words for a person. The file layer (io/Outcome.h) turns the reason
// into its own message type; the command line's front only asks whether
// there is a value.
template <typename T>
class TextRead {
public:
    static TextRead success(T value) { return TextRead(std::move(value), {}); }
    static TextRead failure(std::string reason) { return TextRead(std::nullopt, std::move(reason)); }

    bool ok() const { return value_.has_value(); }
    // Only when ok().
    const T &value() const { return *value_; }
    T &value() { return *value_; }
    // Only when !ok().
    const std::string &error() const { return error_; }

private:
    TextRead(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::string error_;
};
