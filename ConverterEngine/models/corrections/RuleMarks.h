// Characters that recognition reads from a table's drawn rules: a vertical rule read as
// "|", or as "[", "]", "{" or "}" where it meets a horizontal one, at the edge of a
// cell's words ("|07/01/2015", "7,723,293]", "7,793,704}"). Real brackets and braces,
// which pair up within the cell's text, are kept. Only recognised cell text is
// stripped: a text layer's "[0, 1)", "|x|" or "a || b" is the table's own text.
// Stateless; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "core/TableStructure.h"

namespace ce::RuleMarks {

// The cell text without rule marks: words made only of "|", brackets and braces are
// dropped, a "|" is cut from either end of a word, and a bracket or brace without its
// partner in the text is cut when it opens ("[", "{") or closes ("]", "}") a word.
// Words are separated by spaces; the result joins the remaining words with single
// spaces. A text without any of these characters comes back as it is.
std::string stripped(std::string_view text);

// The table with every cell's text stripped as above; nothing else changes.
TableStructure withCellsStripped(TableStructure table);

}  // namespace ce::RuleMarks
