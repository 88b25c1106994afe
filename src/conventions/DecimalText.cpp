#include "conventions/DecimalText.h"

#include "model/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int kMostDigits = 17;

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
    // The one number reader's grammar, less what a package's text never
    // holds in place of a number or around one: "inf", "nan", white space.
    constexpr std::string_view whiteSpace = " \t\n\r\v\f";
    if (text.empty() || whiteSpace.find(text.front()) != std::string_view::npos ||
        whiteSpace.find(text.back()) != std::string_view::npos)
        return std::nullopt;
    const NumberRead<double> number = readDouble(text);
    if (!number.ok() || !std::isfinite(number.value)) return std::nullopt;
    return number.value;
}
