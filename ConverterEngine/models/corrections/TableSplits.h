// Tables the layout model cut in two. On a long listing with hairline rules the model
// now and then finds two tables, one above the other, and the rows between the two
// boxes belong to neither: they fall out of the table as loose paragraphs, and the
// table is exported as two. Two table boxes of the same width, one under the other,
// are one table when nothing but rows of that table lies between them: every line in
// between starts or ends on a column edge of the tables' own lines, no other region
// holds it, and no white space between the boxes is wider than a line. Tables set one
// above the other keep the white space, caption or heading between them. Stateless;
// safe from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::TableSplits {

struct Options {
    double minShareInside = 0.5;       // of a line's area, for the line to lie in a box
    double maxEdgeOffset = 0.02;       // of the wider box's width, between the left edges and between the right edges
    double maxAlignOffset = 1.5;       // points between a line's edge and a column edge of the tables' lines
    double maxSpaceLines = 1.0;        // median line heights of white space between the boxes' lines
    double minOtherConfidence = 0.45;  // of another detection, for it to hold lines
};

// The detections with every two tables (or two document indexes) that pass their
// label's threshold joined when: their left edges, and their right edges, lie within
// maxEdgeOffset of the wider one's width of each other; every visible line between the
// upper box's lines and the lower box's lies within their width, is held by no other
// detection of at least minOtherConfidence, and has its left or right edge within
// maxAlignOffset of the same edge of a line inside one of the two boxes; and no band of
// white space from the upper box's last line to the lower box's first line, past the
// lines between, is higher than maxSpaceLines times the median height of the boxes'
// lines. The joined box is the union of the two (with the higher confidence) and takes
// the upper detection's place; other detections are left as they are, in their order.
std::vector<Cluster> joined(std::vector<Cluster> detections, const PageLines& page, const Options& options = {});

}  // namespace ce::TableSplits
