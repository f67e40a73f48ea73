// A MuPDF device that runs a page into another device within a budget of drawing
// calls (PDFDocument::Options::drawingBudget), and that leaves out an image or shading the library cannot draw instead of
// failing the whole page. Every run of a page (its render, its text) goes through one,
// so that a page whose forms draw each other over and over ends in a typed error
// rather than hours of drawing, and one unreadable picture loses only itself.
//
// C-style, for bodies run under mupdf::guarded. The wrapped device stays the caller's:
// it is neither closed nor dropped with this one.
#pragma once

#include "platform/MuPDF.h"

namespace ce::mupdf {

// Characters of text that a device passes on, for a run that collects a page's text:
// the text past `budget` characters is held back from the target (a text that runs past
// it is passed on up to it), and `cut` tells that some was.
struct TextBudget {
    long long budget = 0;
    bool cut = false;
};

// A device passing every call on to `target`. Once `budget` calls have been made the
// next one sets `cookie->abort` and raises an abort, which ends the run; pass the same
// cookie to the run, and read its abort flag after it (the run may also end quietly).
// With `text`, the target is given at most that many characters of text.
fz_device* newBudgetedDevice(fz_context* ctx, fz_device* target, long long budget, fz_cookie* cookie,
                             TextBudget* text = nullptr);

}  // namespace ce::mupdf
