#include "model/SpmVector.h"

#include "model/HRF.h"
#include "model/NumberText.h"
#include "model/OneLineText.h"
#include "model/Parameter.h"
#include "model/SinglePrecision.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
// A refused item is quoted in the message up to this many characters.
constexpr std::size_t kQuotedItemLimit = 24;

// How each parameter follows from p (index 0 holds p1). The dispersions come
// first: when p3 or p4 is out of range, that is what a message should name.
struct Translation {
    Parameter parameter;
    std::string_view formula;
    double (*value)(const SpmVector &p);
};

constexpr Translation kTranslations[] = {
    {Parameter::ResponseDispersion, "1 ÷ p3", [](const SpmVector &p) { return 1.0 / p[2]; }},
    {Parameter::UndershootDispersion, "1 ÷ p4", [](const SpmVector &p) { return 1.0 / p[3]; }},
    {Parameter::ResponseDelay, "p1 ÷ p3²", [](const SpmVector &p) { return p[0] / (p[2] * p[2]); }},
    {Parameter::UndershootDelay, "p2 ÷ p4²", [](const SpmVector &p) { return p[1] / (p[3] * p[3]); }},
    {Parameter::Ratio, "p5", [](const SpmVector &p) { return p[4]; }},
    {Parameter::Onset, "p6", [](const SpmVector &p) { return p[5]; }},
    {Parameter::KernelLength, "p7", [](const SpmVector &p) { return p[6]; }},
};

std::string itemName(std::size_t index) { return "p" + std::to_string(index + 1); }

// The first item that is not finite, or p3 or p4 at 0, as a message.
std::optional<std::string> valueError(const SpmVector &p) {
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!std::isfinite(p[i])) return itemName(i) + " is not a finite number";
    if (p[2] == 0.0) return std::string("p3 is 0; it is 1 ÷ the response dispersion and cannot be 0");
    if (p[3] == 0.0) return std::string("p4 is 0; it is 1 ÷ the undershoot dispersion and cannot be 0");
    return std::nullopt;
}

std::string quoted(std::string_view item) {
    if (item.size() > kQuotedItemLimit) return "\"" + oneLineText(item.substr(0, kQuotedItemLimit)) + "…\"";
    return "\"" + oneLineText(item) + "\"";
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// MATLAB's own way of writing the vector, "p = [6 16 1 1 6 0 32];": the
// name, the '=' and the closing ';' are left out.
std::string_view withoutAssignment(std::string_view text) {
    if (text.ends_with(';')) text = trimmed(text.substr(0, text.size() - 1));
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return text;
    const std::string_view name = trimmed(text.substr(0, equals));
    const bool isName = !name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) &&
                        std::all_of(name.begin(), name.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                        });
    return isName ? trimmed(text.substr(equals + 1)) : text;
}

// The items between separators: white space, a comma or a semicolon (MATLAB's
// column vector), or one of these with white space around it. A comma or
// semicolon with no item on one side is an error.
std::optional<std::string> splitItems(std::string_view text, std::vector<std::string_view> &items) {
    bool afterComma = false;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(kWhiteSpace, at);
        if (at == std::string_view::npos) {
            if (afterComma) return std::string("a comma with no number after it");
            return std::nullopt;
        }
        if (text[at] == ',' || text[at] == ';') {
            if (items.empty() || afterComma) return std::string("a comma with no number before it");
            afterComma = true;
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(",;", at), text.find_first_of(kWhiteSpace, at));
        items.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        afterComma = false;
        if (end == std::string_view::npos) return std::nullopt;
        at = end;
    }
}

// The whole item as a number, or why it is not one.
std::optional<std::string> readItem(std::string_view item, std::size_t index, double &value) {
    const NumberRead<double> number = readDouble(item);
    const std::string name = "item " + std::to_string(index + 1) + " " + quoted(item);
    if (!number.ok()) return name + " " + std::string(refusalReason(number.status, true));
    if (!std::isfinite(number.value)) return name + " is not a finite number";
    value = number.value;
    return std::nullopt;
}

SpmParseResult refused(std::string message) { return {std::nullopt, std::move(message)}; }

} // namespace

SpmVector toSpm(const HRF &model) {
    const double responseDispersion = model.responseDispersion();
    const double undershootDispersion = model.undershootDispersion();
    return {
        model.responseDelay() / (responseDispersion * responseDispersion),
        model.undershootDelay() / (undershootDispersion * undershootDispersion),
        1.0 / responseDispersion,
        1.0 / undershootDispersion,
        model.responseUndershootRatio(),
        model.onset(),
        model.kernelLength(),
    };
}

std::optional<std::string> applySpm(const SpmVector &p, HRF &model) {
    if (auto error = valueError(p)) return error;
    std::array<float, std::size(kTranslations)> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Translation &translation = kTranslations[i];
        const double value = translation.value(p);
        if (!single_precision::hasFiniteFloat(value))
            return std::string(parameterInfo(translation.parameter).name) + " (" + std::string(translation.formula) +
                   ") would be " + formatNumber(value) + ", beyond single precision";
        values[i] = single_precision::nearest(value);
    }
    for (std::size_t i = 0; i < values.size(); ++i) model.set(kTranslations[i].parameter, values[i]);
    return std::nullopt;
}

SpmParseResult parseSpmVector(std::string_view text) {
    text = withoutAssignment(trimmed(text));
    if (const std::size_t open = text.find('['); open != 0 && open != std::string_view::npos)
        return refused("text before the '[': " + quoted(trimmed(text.substr(0, open))));
    const bool opens = !text.empty() && text.front() == '[';
    const bool closes = !text.empty() && text.back() == ']' && !(text.size() == 1 && opens);
    if (opens && !closes) return refused("a '[' without a closing ']'");
    if (closes && !opens) return refused("a ']' without an opening '['");
    if (opens) text = text.substr(1, text.size() - 2);

    std::vector<std::string_view> items;
    if (auto error = splitItems(text, items)) return refused(std::move(*error));

    SpmVector p{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        double value = 0.0;
        if (auto error = readItem(items[i], i, value)) return refused(std::move(*error));
        if (i < p.size()) p[i] = value;
    }
    if (items.size() != p.size())
        return refused("expected " + std::to_string(p.size()) + " numbers, found " + std::to_string(items.size()));
    if (auto error = valueError(p)) return refused(std::move(*error));
    // Pasted, a negative p3 or p4 is a slip: it would make every value of
    // that term not a number.
    if (p[2] < 0.0) return refused("p3 is " + formatNumber(p[2]) + "; it is 1 ÷ the response dispersion and cannot be negative");
    if (p[3] < 0.0)
        return refused("p4 is " + formatNumber(p[3]) + "; it is 1 ÷ the undershoot dispersion and cannot be negative");
    return {p, {}};
}

std::string formatSpmVector(const SpmVector &p) {
    std::string text = "[";
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i > 0) text += ' ';
        text += formatNumber(p[i]);
    }
    return text + "]";
}
