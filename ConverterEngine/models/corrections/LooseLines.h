// Lines that no detection holds, grouped into the paragraphs a reader sees. The layout
// model leaves many lines of real pages outside every detection, and post-processing
// makes one text region of each such line, so a paragraph would come out cut at every
// line. The page's loose lines (text-layer or recognised) are grouped into text
// detections before post-processing: lines of one column, one under the other, of the
// same type size and line pitch, with their left edges aligned (a first-line or hanging
// indent allowed) or a common centre, and nothing else between. A line in clearly larger
// type, a line opening with a list marker or a caption label, and a line after a line
// that stops short (the next line's first word would have fitted after it) start a group
// of their own. Lines that read as a table's cells (no prose, beside another such line on
// their row) stay alone. A section's number or label and the heading beside it on one
// row ("3.2" and "Measuring Financial Losses") are one line. A group never takes a line
// that a detection holds, and never grows over another line or detection. Stateless;
// safe from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::LooseLines {

struct Options {
    double minHeldShare = 0.2;             // of a line's area in a kept detection, for the detection to hold it
    double maxSizeDelta = 0.15;            // of the taller line's height, between two text-layer lines' heights
    double maxRecognisedSizeDelta = 0.3;   // the same when either line is recognised
    double maxEdgeDelta = 0.5;             // line heights between aligned left edges or centres
    double maxIndent = 4;                  // line heights of a first-line or hanging indent
    double maxPitchGrowth = 1.25;          // the next line's step over the group's (or the page's) line pitch
    double maxRowGap = 1.2;                // line heights between two pieces of one row
    double maxOverlapShare = 0.2;          // of another line's or detection's area that a group may cover
    int minProseWords = 4;                 // words of a line that reads as prose, not as a table's cell
};

// The detections followed by one new text detection for each group of two or more
// loose lines (the box around its lines, the mean confidence of its lines but at least
// what a text detection needs to be kept; ids after the largest id). The detections
// themselves are left as they are, in their order.
std::vector<Cluster> grouped(std::vector<Cluster> detections, const PageLines& lines, const Options& options = {});

}  // namespace ce::LooseLines
