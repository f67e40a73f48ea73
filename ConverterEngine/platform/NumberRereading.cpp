/*
 * Decides which numbers of a text line are read again and which second readings are kept. Words
 * are classified, the line's x-height is compared with the median ink height of its numbers, and a
 * second reading survives only if it adds separators between the same digits.
 */
#include "platform/NumberRereading.h"

#include <algorithm>

namespace ce::NumberRereading {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '.' || c == ','; }

}  // namespace

bool isNumber(std::string_view word) {
    return std::any_of(word.begin(), word.end(), isDigit) &&
           std::all_of(word.begin(), word.end(), [](char c) { return isDigit(c) || isSeparator(c); });
}

bool isWholeNumber(std::string_view word) { return word.size() >= 2 && std::all_of(word.begin(), word.end(), isDigit); }

bool xHeightIsDigitHeight(double xHeight, std::vector<int> numberHeights) {
    if (numberHeights.empty()) return false;
    // The vector is taken by value, so nth_element reorders a copy. With an even count it picks
    // the upper middle: heights {20, 30} give 30, so the threshold is 27.
    const auto middle = numberHeights.begin() + static_cast<std::ptrdiff_t>(numberHeights.size() / 2);
    std::nth_element(numberHeights.begin(), middle, numberHeights.end());
    return xHeight >= 0.9 * *middle;
}

std::optional<std::string> withSeparators(std::string_view first, std::string_view second) {
    if (second.size() <= first.size() || !isDigit(second.front()) || !isDigit(second.back())) return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < second.size(); ++i) {
        // Index 0 is a digit (checked above), so second[i - 1] is always in range here. "6.53"
        // against "653" gives digits "653" and is kept; "6..53" fails at its second dot.
        if (isDigit(second[i])) {
            digits += second[i];
        } else if (!isSeparator(second[i]) || !isDigit(second[i - 1])) {
            return std::nullopt;  // anything but a single separator between two digits
        }
    }
    if (digits != first) return std::nullopt;
    return std::string(second);
}

}  // namespace ce::NumberRereading
