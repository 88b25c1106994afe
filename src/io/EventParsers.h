#pragma once

#include "io/EventFile.h"

#include <QString>

#include <optional>
#include <string_view>

// The parsers behind parseEvents, one per format; each refusal starts with
// "line N: " where there is a line. The text has no byte order mark.
Outcome<EventTable> parseBidsEvents(std::string_view text, const EventReadOptions &options);
Outcome<EventTable> parseFslEvents(std::string_view text, const QString &name);
Outcome<EventTable> parseAfniEvents(std::string_view text, const QString &name, int run);

// Times and amplitudes beyond this magnitude are refused (an amplitude of
// 1e300 would overflow the regressors).
inline constexpr double kMaxEventNumber = kMaxEventMagnitude;

// A number of an events file, in seconds or as an amplitude; nothing when the
// text is not one. Finite values within ±kMaxEventNumber only.
std::optional<double> readEventNumber(std::string_view text);
// Why the text is no such number, to follow it in a message ("is not a
// finite number", "is beyond ±1e15"); empty when it is one.
QString eventNumberProblem(std::string_view text);

// The text quoted for a message, control characters escaped.
QString quotedEventText(std::string_view text);
