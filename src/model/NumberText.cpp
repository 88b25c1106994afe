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
