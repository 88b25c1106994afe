#include "text/Utf8Text.h"

#include <cstddef>

namespace {

// The length of the UTF-8 sequence a byte starts, or 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the bytes from `at` to the end begin a sequence that more bytes
// could finish: what Qt's decoder leaves pending at the end of a text.
bool isUnfinishedEnd(std::string_view text, std::size_t at) {
    constexpr unsigned char kLeastLead = 0xC2;
    constexpr unsigned char kLastLead = 0xF4;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < kLeastLead || lead > kLastLead) return false;
    for (std::size_t k = at + 1; k < text.size(); ++k)
        if (!isContinuation(static_cast<unsigned char>(text[k]))) return false;
    return true;
}

} // namespace

bool isUtf8(std::string_view text, bool unfinishedEnd) {
    // The least code point each length may write; less is an overlong form.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0) return false;
        if (i + length > text.size()) return unfinishedEnd && isUnfinishedEnd(text, i);
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(next)) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Surrogates and points past Unicode are not UTF-8 either.
        if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> textProblem(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return "a binary file, not text";
    if (!isUtf8(text, true)) return "not UTF-8 text";
    return std::nullopt;
}
