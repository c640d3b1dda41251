/*
 * Converts between an int and comma-grouped decimal text; neither function keeps state, and Parse
 * reads back whatever Format returns.
 */
#include "UI/AmountText.h"

#include <charconv>

namespace AmountText {

std::string Format(int amount) {
    // Widened first: the smallest int has no positive counterpart.
    long long value = amount;
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 12500 gets one
        // at i = 2, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::optional<int> Parse(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != ',') plain += c;
    if (plain.empty()) return std::nullopt;
    int value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so "12a" fails on end, not on error.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace AmountText
