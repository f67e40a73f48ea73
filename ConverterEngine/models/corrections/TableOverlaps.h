// One table where the layout model found two overlapping ones. Now and then the model
// gives one table two boxes that overlap without either lying mostly inside the other
// (one over the first columns, one over the last; or the whole table and a piece of it
// that runs on below), so post-processing keeps both, and every line they share is
// written twice: a three-column table came out with its middle column in two tables.
// Two table boxes that share a good part of their lines are one table, and a reader
// keeps the fuller reading of it: the box holding more lines, which already holds the
// shared ones. The other box's lines at the height of the kept box's rows are cells of
// the same rows (the last column of a table boxed in two halves) and the kept box takes
// them in; its lines above or below (a paragraph a loose box ran on into) are left to
// the regions and text around. Two tables that touch by a row (a box reaching into the
// next table's header) share too few lines to be one, and the row would be written in
// both: it stays in the table it lies closer to, and the other box gives it up.
// Stateless; safe from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::TableOverlaps {

struct Options {
    double minShareInside = 0.5;       // of a line's area, for the line to lie in a box
    double minSharedShare = 0.3;       // of the lines of the table holding fewer, shared, for two tables to be one
    double minRowShare = 0.5;          // of a line's height within the kept box's, for the line to lie beside its rows
    double minOtherConfidence = 0.45;  // of another detection, for it to hold lines
};

// The detections with every two table or document index detections that pass their
// label's threshold and share visible lines (each line at least minShareInside inside
// both boxes), at least minSharedShare of the lines of the one holding fewer, made
// one: the detection holding more visible lines stays (on equal counts the more
// confident, then the first), its box widened to every visible line of the other that
// lies beside its rows (at least minRowShare of the line's height within the kept
// box's top and bottom) and that no other detection (not a table or document index)
// of at least minOtherConfidence holds at least minShareInside of; the other detection
// is removed. Two such tables that share fewer lines than that keep each shared line in
// one of them: where the shared lines lie at one edge of a box, after or before all its
// own lines along the rows (else along the columns), that box gives them up, its edge
// moved to theirs; where they lie at an edge of both, the box whose own lines leave more
// room to them gives them up, on room within a quarter of their median height the one a
// reader would drop as above. Pairs are taken again until no two such tables share
// lines or none can give them up. Other detections are left as they are, in their order.
std::vector<Cluster> kept(std::vector<Cluster> detections, const PageLines& page, const Options& options = {});

}  // namespace ce::TableOverlaps
