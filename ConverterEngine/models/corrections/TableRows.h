// Rows the layout model left out at the top of a table. A detected table box sometimes
// starts inside a header of several lines, or below the header row or the first body
// row: those lines then fall out of the table as loose text above it. A row of lines
// right above a table, no further from its lines than one line's height, belongs to the
// table when it holds two lines or more, each starting or ending on a column edge of
// the table's own lines, none reading as prose and none held by another region: a
// caption, a heading or a paragraph over the table is one line, or runs across the
// columns, or has its own region; a row of another table stays in that table. Rows below a table are left alone: the table model
// reads a crop grown by the rows that a long listing's box left out at its foot worse
// than the crop without them (rows at five pixels' pitch run together). Stateless; safe
// from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::TableRows {

struct Options {
    double minShareInside = 0.5;       // of a line's area, for the line to lie in the table
    double maxAlignOffset = 1.5;       // points between a line's edge and a column edge of the table's lines
    double maxSpaceLines = 1.0;        // median line heights of white space between the row and the table's lines
    int minRowLines = 2;               // lines of a row, for it to be the table's
    int minProseWords = 5;             // words of a line that reads as prose
    double minOtherConfidence = 0.45;  // of another detection, for it to hold lines
};

// The detections with every table and document index box grown, row by row, over the
// rows of visible lines right above its top line: lines whose vertical centres lie above
// the table's lines with at most maxSpaceLines median line heights of white space
// between, within the box's width, at least minRowLines of them,
// each with its left or right edge within maxAlignOffset of the same edge of a line of
// the table, none reading as prose (minProseWords words), none with minShareInside
// of its area in another detection of at least minOtherConfidence, and none with
// minShareInside of its area in another table or contents box of at least
// minOtherConfidence as the boxes stand (grown ones included). Other detections are left as they are, in their order.
std::vector<Cluster> grown(std::vector<Cluster> detections, const PageLines& page, const Options& options = {});

}  // namespace ce::TableRows
