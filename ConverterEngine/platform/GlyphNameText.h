// The text of a simple font's glyphs whose names stand for several characters.
//
// A simple font without a Unicode map for a code is read by the glyph name its
// encoding gives the code. A ligature is named by its letters joined with underscores
// ("f_i", "f_f_i", "f_i.alt" with a variant suffix) or by several code points after
// "uni" ("uni00660069"); MuPDF reads one character per code and keeps only the name's
// first part, so "Confirmed" set with an "f_i" glyph read "Confrmed" (and a "uni" name
// of several code points read U+FFFD). A loaded font given to this reads every code of
// its /Differences whose name stands for two or more characters as all of them, by the
// names' standard rules: the part from the first period is a variant suffix, the
// parts between underscores each name characters, each by the standard glyph list,
// "uniXXXX..." (groups of four hex digits) or "uXXXX" to "uXXXXXX". Codes the font's
// own Unicode map gives stay as it says, and a name MuPDF did not read for its code, or
// with a part that names no character, is left alone. Drawing is unchanged.
//
// C-style, for bodies run under mupdf::guarded.
#pragma once

#include "platform/MuPDF.h"

namespace ce::mupdf {

// Gives the codes of font object `number` (loaded as `font`) whose glyph names stand
// for several characters those characters, in `font`'s Unicode map. A font that is not
// simple, or whose encoding cannot be read, is left as MuPDF reads it.
void readGlyphNamesOfSeveralCharacters(fz_context* ctx, pdf_document* doc, int number, pdf_font_desc* font);

}  // namespace ce::mupdf
