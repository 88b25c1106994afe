#pragma once

#include "io/EventFile.h"

#include <QString>

#include <optional>
#include <string_view>

// The parsers behind parseEvents, one per format; each refusal starts with
// "line N: " where there is a line. The text has no byte order mark.
Outcome<EventTable> parseBidsEvents(std::string_view text);
Outcome<EventTable> parseFslEvents(std::string_view text, const QString &name);
Outcome<EventTable> parseAfniEvents(std::string_view text, const QString &name, int run);

// Times and amplitudes beyond this magnitude are refused: no run is that
// long, and the regressors of 100,000 such events stay far inside double
// precision's range (an amplitude of 1e300 would overflow them).
inline constexpr double kMaxEventNumber = 1e15;

// A number of an events file, in seconds or as an amplitude; nothing when the
// text is not one. Finite values within ±kMaxEventNumber only.
std::optional<double> readEventNumber(std::string_view text);
// Why the text is no such number, to follow it in a message ("is not a
// finite number", "is beyond ±1e15"); empty when it is one.
QString eventNumberProblem(std::string_view text);

// The text quoted for a message, control characters escaped.
QString quotedEventText(std::string_view text);
