// A page's lines and what the corrections of the layout model's detections read from
// them, worked out once per page rather than again by each correction: which lines
// hold visible text and their median height, which of those come from the text layer,
// and the median and tallest height of the text-layer lines. The lines do not change
// while the detections are corrected, so every correction reads the same facts. The
// value points into the lines it was made from, which must outlive it; copies point
// into the same lines.
#pragma once

#include <span>
#include <vector>

#include "core/TextCell.h"

namespace ce {

struct PageLines {
    std::span<const TextCell> lines;         // all of the page's lines, in their order
    std::vector<const TextCell*> visible;    // the lines with visible text in a box of some area, in their order
    std::vector<const TextCell*> textLayer;  // those of the visible lines that come from the text layer
    double visibleMedianHeight = 0;          // of the visible lines' boxes; 0 without any
    double textLayerMedianHeight = 0;        // of the text-layer lines' boxes; 0 without any
    double textLayerTallest = 0;             // the greatest height of a text-layer line's box; 0 without any

    PageLines() = default;
    // The facts of the given lines. Implicit, so that a correction can be given the
    // page's lines as they are.
    PageLines(const std::vector<TextCell>& lines);
};

}  // namespace ce
