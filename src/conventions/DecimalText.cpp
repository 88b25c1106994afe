#include "conventions/DecimalText.h"

#include "model/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int kMostDigits = 17;
constexpr std::string_view kMinusSign = "\u2212";

std::string withDigits(double value, int digits) {
    std::array<char, 40> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, digits);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::vector<std::string> shortestDecimals(std::vector<double> exact,
                                          const std::function<bool(std::span<const double>)> &readsBack,
                                          std::span<const std::size_t> order) {
    std::vector<std::size_t> indices(order.begin(), order.end());
    if (indices.empty())
        for (std::size_t i = 0; i < exact.size(); ++i) indices.push_back(i);
    std::vector<std::string> texts(exact.size());
    for (std::size_t index : indices) {
        double &value = exact[index];
        const double original = value;
        if (std::isfinite(original)) {
            for (int digits = 1; digits < kMostDigits; ++digits) {
                value = *readDecimal(withDigits(original, digits));
                if (readsBack(exact)) break;
                value = original;
            }
        }
        texts[index] = formatNumber(value);
    }
    return texts;
}

std::optional<double> readDecimal(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (text.starts_with(kMinusSign)) {
        negative = true;
        text.remove_prefix(kMinusSign.size());
    }
    // std::from_chars takes no sign, and reads "inf" and "nan" by itself.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
    double value = 0.0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (stop != end || error != std::errc()) return std::nullopt;
    return negative ? -value : value;
}
