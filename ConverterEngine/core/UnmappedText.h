// Characters that no font of the page could map to a letter: U+FFFD, which a PDF's text
// gives for a glyph without a Unicode mapping, private-use code points, which fonts
// without a usable map give as their glyph codes, and control characters, to which some
// fonts map ligatures, quotes and the pieces of large brackets. A text layer made mostly
// of them is not text; a single one inside good text is kept as it stands. Pure functions.
#pragma once

#include <string_view>

#include <unicode/umachine.h>

namespace ce {

bool isUnmapped(UChar32 scalar);

// A control character (C0, U+007F, C1) other than tab and the line breaks LF and CR:
// never a character of text.
bool isStrayControl(UChar32 scalar);

// Whether the text holds an unmapped character and nothing else but whitespace.
bool holdsOnlyUnmapped(std::string_view text);

}  // namespace ce
