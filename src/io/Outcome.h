#pragma once

#include "io/MessageText.h"

#include <QString>

#include <optional>
#include <utility>

// What a read or a load gives: either a complete value or a message saying
// why there is none, never both and never a part of a value.
template <typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), QString()); }
    // The message is kept on one line (MessageText.h): it may quote the input.
    static Outcome failure(const QString &message) { return Outcome(std::nullopt, oneLineMessage(message)); }

    bool ok() const { return value_.has_value(); }
    // Only when ok().
    const T &value() const { return *value_; }
    T &value() { return *value_; }
    // Only when !ok(): one line, for a person, without a trailing full stop.
    const QString &error() const { return error_; }

private:
    Outcome(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    QString error_;
};
