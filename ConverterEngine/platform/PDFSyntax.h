// Small pieces of PDF syntax for the engine's own passes over raw PDF text (content
// streams, object bodies) that MuPDF cannot take as they are. Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ce::PDFSyntax {

bool isWhite(char c);
bool isDelimiter(char c);

// Whether a literal string "(", a hex string "<" (not either half of a dictionary's
// "<<") or a comment "%" starts at `at`.
bool startsStringOrComment(std::string_view s, std::size_t at);
// The position after the string or comment that starts at `at`.
std::size_t skipStringOrComment(std::string_view s, std::size_t at);

// `text` with the arrays nested deeper than `depth` opened into the array around them
// (their brackets left out, their items kept in order); none when no array nests that
// deep.
std::optional<std::string> withArraysNoDeeperThan(std::string_view text, int depth);

}  // namespace ce::PDFSyntax
