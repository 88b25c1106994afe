#include "model/NumberText.h"

#include <array>
#include <charconv>

namespace {

// Longer than any shortest form of a double ("-2.2250738585072014e-308" is 24).
constexpr std::size_t kNumberTextCapacity = 32;

template <typename Number>
std::string shortest(Number value) {
    std::array<char, kNumberTextCapacity> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }
