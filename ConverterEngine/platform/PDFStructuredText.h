// Reads a PDF page's text through MuPDF's structured text into a PageTextView.
//
// The page string holds every structured-text line followed by a line break; each line
// is one piece with one range. A line whose text lies far apart with nothing between
// (LineCuts: table columns that MuPDF joins without a space) is cut into parts, each
// read as a line of its own, in reading order; a line that runs on for 1,000 characters
// ends at its next word break. A page gives at most the document's text budget of
// characters (PDFDocument::Options::textBudget). Ligatures (U+FB00 to U+FB06) are expanded into their
// letters, each given an equal share of the ligature's box, and so are the letters of a
// glyph whose map gives several ("fi"), which MuPDF sets after it without advance; spaces, written or inserted
// by MuPDF between words, are kept with their boxes (a space that MuPDF adds right after
// a written one widens that one instead); a glyph mapped to a tab or a line break is a word
// space, so the page string has no line break inside a line, and one mapped to a space and a
// character is the character. An accent drawn as a glyph of its own over the glyph before
// or after it is that glyph's combining mark, after it and composed with it where Unicode
// has the composed character ("´" over "o" reads "ó"). Characters entirely outside the
// page box are left out. A character drawn again over the same character, the two
// boxes mostly overlapping (text drawn twice to look bold or shadowed), is read once,
// from its last drawing. Boxes are mapped back to unrotated page space (y upwards), so
// the view carries the page's crop box and rotation unchanged.
// Call on the thread that opened the document; throws PDFError when MuPDF fails.
#pragma once

#include "input/PageTextView.h"
#include "platform/PDFDocument.h"

namespace ce::PDFStructuredText {

PageTextView read(const PDFPage& page);

}  // namespace ce::PDFStructuredText
