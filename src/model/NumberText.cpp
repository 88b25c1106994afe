#include "model/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr std::string_view kMinusSign = "\u2212";
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view text, std::string_view lowercase) {
    if (text.size() != lowercase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lowered = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lowered != lowercase[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The text with every minus sign U+2212 replaced by '-', in `storage` when
// there is one to replace (rarely: the text is used as it is otherwise).
std::string_view withAsciiMinus(std::string_view text, std::string &storage) {
    std::size_t at = text.find(kMinusSign);
    if (at == std::string_view::npos) return text;
    storage.assign(text);
    for (; at != std::string::npos; at = storage.find(kMinusSign, at)) storage.replace(at, kMinusSign.size(), "-");
    return storage;
}

template <typename Number>
NumberRead<Number> read(std::string_view text) {
    std::string storage;
    text = withAsciiMinus(trimmed(text), storage);

    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr Number infinity = std::numeric_limits<Number>::infinity();
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
        return {NumberStatus::Ok, negative ? -infinity : infinity};
    if (equalsIgnoringCase(text, "nan")) return {NumberStatus::Ok, std::numeric_limits<Number>::quiet_NaN()};

    // std::from_chars takes a '-' of its own and "inf", "nan(...)" and the
    // like by itself: only a digit or a point may start what it reads.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return {};
    Number magnitude = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, std::chars_format::general);
    if (stop != end) return {};
    if (error == std::errc::result_out_of_range) return {NumberStatus::OutOfRange, 0};
    if (error != std::errc()) return {};
    return {NumberStatus::Ok, negative ? -magnitude : magnitude};
}

template <typename Number>
char *write(char *out, Number value) {
    constexpr std::string_view nan = "nan", inf = "inf", negativeInf = "-inf";
    if (std::isnan(value)) return std::copy(nan.begin(), nan.end(), out);
    if (std::isinf(value)) {
        const std::string_view text = value > 0 ? inf : negativeInf;
        return std::copy(text.begin(), text.end(), out);
    }
    return std::to_chars(out, out + kNumberTextCapacity, value).ptr;
}

template <typename Number>
std::string format(Number value) {
    char buffer[kNumberTextCapacity];
    return std::string(buffer, write(buffer, value));
}

} // namespace

NumberRead<float> readFloat(std::string_view text) { return read<float>(text); }
NumberRead<double> readDouble(std::string_view text) { return read<double>(text); }

std::string_view refusalReason(NumberStatus status, bool doublePrecision) {
    switch (status) {
    case NumberStatus::Ok:
        break;
    case NumberStatus::NotANumber:
        return "is not a number";
    case NumberStatus::OutOfRange:
        return doublePrecision ? "is beyond double precision's range" : "is beyond single precision's range";
    }
    return {};
}

char *writeNumber(char *out, float value) { return write(out, value); }
char *writeNumber(char *out, double value) { return write(out, value); }
std::string formatNumber(float value) { return format(value); }
std::string formatNumber(double value) { return format(value); }

std::string formatRounded(double value, Rounding rounding, int digits) {
    if (!std::isfinite(value)) return formatNumber(value);
    // The rounded decimal, then the double nearest it written as every number
    // is: the shortest text that reads back to it drops the trailing zeros.
    // Fixed notation of the largest double takes 309 digits before the point.
    constexpr int kMostDigits = 40;
    char buffer[std::numeric_limits<double>::max_exponent10 + kMostDigits + 8];
    const int places = std::clamp(digits, rounding == Rounding::Decimals ? 0 : 1, kMostDigits);
    const auto [end, error] =
        rounding == Rounding::Decimals
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, places);
    if (error != std::errc()) return formatNumber(value);
    const NumberRead<double> rounded = readDouble(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    if (!rounded.ok()) return formatNumber(value);
    return formatNumber(rounded.value == 0.0 ? 0.0 : rounded.value);
}
