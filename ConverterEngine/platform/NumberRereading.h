// Tesseract takes a text line's x-height from the heights of its characters, and in a
// line of a short name and several numbers the digits (as tall as capitals) outnumber
// the short letters, so the line gets the digits' height as its x-height. The
// recogniser's word images are cut from that estimate a third too tall and shrink to
// fit the network's input, and on a blurred photo the decimal points of the numbers
// fall out ("653" for "6.53"). These are the decisions of the remedy: such a line's
// whole numbers are read again from images cut to their own ink, and the second
// reading is kept only where it adds decimal separators between the same digits.
//
// Stateless free functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce::NumberRereading {

// A word of digits, with or without decimal separators ('.', ','): its ink is as tall
// as the line's digits.
bool isNumber(std::string_view word);

// A word of two or more digits and nothing else: a number that may have lost its
// decimal separator.
bool isWholeNumber(std::string_view word);

// Whether a line's x-height (pixels) is the height of its digits, given the ink
// heights of its numbers (pixels): true from nine tenths of their median height on.
// The x-height of ordinary type is about three quarters of its digits' height.
bool xHeightIsDigitHeight(double xHeight, std::vector<int> numberHeights);

// The second reading of a whole number when it holds the same digits in the same
// order with decimal separators between them; none otherwise.
std::optional<std::string> withSeparators(std::string_view first, std::string_view second);

}  // namespace ce::NumberRereading
