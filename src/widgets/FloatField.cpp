#include "widgets/FloatField.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr QChar kMinusSign{0x2212};
// Room for the longest shortest form, "-1.17549435e-38", with margin.
constexpr std::size_t kFormatBufferSize = 32;
// An exponent beyond this is out of every float's range either way; capping it
// keeps the arithmetic below from overflowing.
constexpr std::int64_t kExponentCap = 100000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a decimal number that std::from_chars found out of range: whether it is
// too large (rather than too small). Its decimal order, the power of ten of its
// first nonzero digit, is non-negative exactly for the large ones, because
// every float from the smallest denormal (1.4e-45) to the largest (3.4e38)
// spans orders -45 to 38.
bool isTooLarge(std::string_view digits) {
    std::int64_t order = 0;
    std::int64_t leadingZerosAfterPoint = 0;
    bool afterPoint = false;
    bool seenNonZero = false;
    std::size_t i = 0;
    for (; i < digits.size() && digits[i] != 'e'; ++i) {
        const char c = digits[i];
        if (c == '.') {
            afterPoint = true;
        } else if (seenNonZero) {
            if (!afterPoint) {
                ++order;
            }
        } else if (c != '0') {
            seenNonZero = true;
            order = afterPoint ? -(leadingZerosAfterPoint + 1) : 0;
        } else if (afterPoint) {
            ++leadingZerosAfterPoint;
        }
    }
    std::int64_t exponent = 0;
    if (i < digits.size()) {
        ++i; // the 'e'
        bool negative = false;
        if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
            negative = digits[i] == '-';
            ++i;
        }
        for (; i < digits.size(); ++i) {
            exponent = std::min(exponent * 10 + (digits[i] - '0'), kExponentCap);
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return order + exponent >= 0;
}

} // namespace

FloatField::FloatField(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(formatFloat(value_));
    // Return always commits. Leaving the field commits only an edit: Qt 6.4
    // reports every focus loss as finished editing. A commit rewrites the text,
    // which clears the modified flag, so Return does not commit twice.
    connect(this, &QLineEdit::returnPressed, this, &FloatField::commitText);
    connect(this, &QLineEdit::editingFinished, this, &FloatField::commitEdit);
}

float FloatField::floatValue() const { return value_; }

void FloatField::setFloatValue(float value) {
    value_ = value;
    setText(formatFloat(value));
    update();
}

QString FloatField::formatFloat(float value) {
    if (std::isnan(value)) {
        return QStringLiteral("nan"); // never "-nan": the sign of a NaN means nothing here
    }
    if (std::isinf(value)) {
        return value > 0.0f ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    std::array<char, kFormatBufferSize> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

std::optional<float> FloatField::parseFloat(const QString &text) {
    // The typographic minus sign, as text copied from papers and web pages
    // has it, stands for '-' wherever '-' may stand. Every other character
    // outside ASCII stays as it is and so fails the reading below: a text is
    // read whole or not at all.
    QString normalised = text.trimmed();
    normalised.replace(kMinusSign, QLatin1Char('-'));
    std::string lowered = normalised.toLower().toStdString();
    std::string_view rest = lowered;

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest == "inf" || rest == "infinity") {
        return negative ? -kInfinity : kInfinity;
    }
    if (rest == "nan") {
        return kNaN;
    }
    // std::from_chars takes no '+' and would take "inf", "nan(...)" and the
    // like: only digits or a point may start what it reads.
    if (rest.empty() || !(isDigit(rest.front()) || rest.front() == '.')) {
        return std::nullopt;
    }

    float magnitude = 0.0f;
    const char *end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(rest.data(), end, magnitude);
    if (stop != end) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // What the nearest float would be: an infinity or a zero.
        magnitude = isTooLarge(rest) ? kInfinity : 0.0f;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

bool FloatField::isTyping() const { return text() != formatFloat(value_); }

bool FloatField::event(QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride && !isTyping()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool historyKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                                key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
                                key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        // Not claimed: the key reaches the window's shortcut.
        if (historyKey) return QWidget::event(event);
    }
    return QLineEdit::event(event);
}

void FloatField::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isTyping()) {
        setText(formatFloat(value_));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FloatField::commitEdit() {
    if (isModified()) {
        commitText();
    }
}

void FloatField::commitText() {
    const std::optional<float> parsed = parseFloat(text());
    if (!parsed) {
        // Text that is no number is dropped; the value the field had stays.
        setText(formatFloat(value_));
        update();
        return;
    }
    setFloatValue(*parsed);
    emit action(this);
}
