// What the PDF's text layer says inside a detected region, for the corrections made to
// the layout model's detections before post-processing. Mostly only text-layer lines
// count: recognised text on a scanned region says little about what the region is. Stateless;
// safe from any thread.
#pragma once

#include <string_view>
#include <vector>

#include "core/BBox.h"
#include "core/Cluster.h"
#include "core/TextCell.h"
#include "models/corrections/PageLines.h"

namespace ce::DetectionText {

// Whether the line holds visible text in a box of some area, from the text layer or
// recognised.
bool isVisible(const TextCell& line);

// The text-layer lines of which at least minShareInside of the area lies in the box, in
// their order.
std::vector<const TextCell*> linesIn(const BBox& box, const PageLines& page, double minShareInside);

// The visible lines, from the text layer or recognised, of which at least minShareInside
// of the area lies in the box, in their order: for corrections that look only at the
// lines' sizes and first characters, which recognition gets right.
std::vector<const TextCell*> visibleLinesIn(const BBox& box, const PageLines& page, double minShareInside);

// The box around the lines' boxes; the lines must not be empty.
BBox boxOf(const std::vector<const TextCell*>& lines);

// The median height of the lines' boxes; the lines must not be empty.
double medianHeight(const std::vector<const TextCell*>& lines);

// The lines grouped into rows, top to bottom: a line joins the row whose first line's
// vertical centre lies within `tolerance` of its own. Each row is ordered left to right.
std::vector<std::vector<const TextCell*>> rowsOf(std::vector<const TextCell*> lines, double tolerance);

// Whether the text opens with the label of a caption: "Figure", "Fig.", "Table",
// "Chart", "Exhibit" and the like (also in Spanish and German), a number and then
// punctuation or further words ("Table 1. Income", "Figure 2: Costs", "Fig. 3 Map").
bool startsWithCaptionLabel(std::string_view text);

// Whether the text opens with a list item's marker: a bullet or dash (a symbol font's
// bullet too, as its private-use glyph code), or a number or letter with a full stop or
// bracket ("3.", "(2)", "b)"), then white space.
bool startsWithListMarker(std::string_view text);

// The share of the line's characters that its first word takes, an estimate of the
// word's share of the line's length.
double firstWordShare(std::string_view text);

// Whether the lines read as words: one of at least four letters, and at most a third
// of the tokens single letters (the labels of a diagram, the variables of a formula).
bool readsAsWords(const std::vector<const TextCell*>& lines);

// The share of the box's area that the lines cover, each line clipped to the box, at most 1.
double coverOf(const BBox& box, const std::vector<const TextCell*>& lines);

// Whether the line reads as running prose: at least minWords words of which most hold
// letters, and not ending in a number (as the entries of a contents list or the rows of
// a table of figures do).
bool readsAsProse(std::string_view text, int minWords);

// Whether a detection other than a table or contents list, of at least minConfidence,
// holds at least minShareInside of the line's area.
bool heldByOtherRegion(const TextCell& line, const std::vector<Cluster>& detections, double minShareInside,
                       double minConfidence);

// Whether the line starts or ends where one of the table's lines does (its left or
// right edge within `tolerance` of theirs): a row's cells keep to the table's column
// edges, a caption or paragraph does not.
bool onColumnEdge(const TextCell& line, const std::vector<const TextCell*>& tableLines, double tolerance);

}  // namespace ce::DetectionText
