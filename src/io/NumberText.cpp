#include "io/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr std::string_view kMinusSign = "\u2212";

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

} // namespace

namespace {

template <typename Number>
char *writeAnyNumber(char *out, Number value) {
    constexpr std::string_view nan = "nan", inf = "inf", negativeInf = "-inf";
    if (std::isnan(value)) return std::copy(nan.begin(), nan.end(), out);
    if (std::isinf(value)) {
        const std::string_view text = value > 0 ? inf : negativeInf;
        return std::copy(text.begin(), text.end(), out);
    }
    return std::to_chars(out, out + kNumberTextCapacity, value).ptr;
}

} // namespace

char *writeNumber(char *out, float value) { return writeAnyNumber(out, value); }
char *writeNumber(char *out, double value) { return writeAnyNumber(out, value); }

std::string formatNumber(float value) {
    char buffer[kNumberTextCapacity];
    return std::string(buffer, writeNumber(buffer, value));
}

NumberParse parseNumber(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (text.starts_with(kMinusSign)) {
        negative = true;
        text.remove_prefix(kMinusSign.size());
    }

    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
        return {NumberParse::Status::Ok, negative ? -infinity : infinity};
    if (equalsIgnoringCase(text, "nan")) return {NumberParse::Status::Ok, std::numeric_limits<float>::quiet_NaN()};

    // std::from_chars takes no sign and takes "inf", "nan(...)" and the like by
    // itself: only a digit or a point may start what it reads.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return {};
    float magnitude = 0.0f;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, std::chars_format::general);
    if (stop != end) return {};
    if (error == std::errc::result_out_of_range) return {NumberParse::Status::OutOfRange, 0.0f};
    if (error != std::errc()) return {};
    return {NumberParse::Status::Ok, negative ? -magnitude : magnitude};
}
