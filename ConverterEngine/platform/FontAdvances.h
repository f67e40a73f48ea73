// The advances of an embedded font's glyphs, as the text of a page measures them.
//
// MuPDF places each glyph by the font dictionary's widths, but measures the glyph (its
// box, and the gap after it where it inserts a word space) by the advance its font
// program gives, using the dictionary's widths for substitute fonts only. One changed
// byte in a font program (a count of metrics of 0, a metrics table that cannot be read,
// one advance several em wide) left every glyph without width, so the whole text layer
// read letter-spaced ("q u a r t e r"), or made one letter's box cover the words after
// it, which cut the line apart. Loading a font through here takes the dictionary's
// width for every glyph whose program advance is a tenth of an em or more apart from it,
// where the glyphs are placed by that width anyway. Drawing is unchanged.
//
// C-style, for bodies run under mupdf::guarded.
#pragma once

#include "platform/MuPDF.h"

namespace ce::mupdf {

// Loads font object `number` of `doc` (neither a Type3 font nor one without a font
// program of its own is touched) and settles its advances. Returns the loaded font for
// the caller to keep until the document closes and then drop (pdf_drop_font): held, it
// stays in MuPDF's store, so the page's drawing and text use this very font.
pdf_font_desc* loadFontWithSettledAdvances(fz_context* ctx, pdf_document* doc, int number);

}  // namespace ce::mupdf
