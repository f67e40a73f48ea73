// Tall tables read in horizontal bands. The table model sees every table as a 448 x 448
// crop, so a long listing is squeezed: a table of 88 rows on one page gets about 5 crop
// pixels a row, its rows run together and the model joins them in pairs or threes. A
// table whose text lines would get fewer than minLinePixels crop pixels each is cut
// between text lines into bands short enough, each band is read on its own with the same
// model and contract (its own crop, the words whose centre lies in it), and the band
// grids are put back together as one table:
// - rows: the rows of each band in band order;
// - columns: those of a reading of the whole table, since squeezing the rows leaves the
//   columns as wide as they were. A band cell goes over the columns of the whole
//   reading's cells that hold its words (a word belongs to the cell whose box holds its
//   centre and whose text holds it); a cell without such words goes by position (its
//   centre, or the centres of its band's first and last column when it spans, against
//   boundaries half-way between the whole reading's columns). So a band in which a
//   column holds no text, or that reads one column as two, keeps the table's columns;
// - header rows: only the first band's; a header the listing repeats further down
//   stays a body row. Row headers and section rows are kept in every band.
// Cells that land on one grid position are one cell (texts joined in band order).
// The table's OTSL tokens are written from the joined grid. The bands are taken only
// when they join no cells that the whole reading keeps apart (keepsCells); otherwise
// the whole reading stands. Stateless; safe from any thread.
#pragma once

#include <functional>
#include <vector>

#include "core/BBox.h"
#include "core/TableStructure.h"
#include "core/TextCell.h"

namespace ce::TableTiles {

struct Options {
    double minLinePixels = 8;   // crop pixels per text line below which the table is read in bands
    int maxTiles = 6;           // bands of one table at most
    double cutWindowLines = 2;  // line pitches around an even cut within which the widest gap between lines is taken
};

// Whether the table's text lines would get fewer than minLinePixels crop pixels each.
// Text lines are the words grouped by vertical overlap; their pitch is the median
// distance between neighbouring lines' centres, and a line gets 448 x pitch / height
// crop pixels.
bool squeezed(const BBox& table, const std::vector<TextCell>& tokens, const Options& options = {});

// The band boxes of a squeezed table, top to bottom, sharing its left and right edges;
// just the table's box otherwise. The table is cut into the fewest bands (at most
// maxTiles) whose height gives each line minLinePixels: each cut lies in the middle of
// a white gap between two lines, the widest gap within cutWindowLines pitches of the
// even cut (nearest to it on ties), so that the lines of a wrapped cell, set closer
// than rows, stay together; a gap that the box of a cell of `whole` (a reading of the
// whole table) covers from line to line is never cut: a wrapped cell, a cell spanning
// rows. An even cut with no such gap near it is left out.
std::vector<BBox> bands(const BBox& table, const std::vector<TextCell>& tokens, const TableStructure& whole,
                        const Options& options = {});

// One table from the whole table's reading (for its columns only) and the grids of its
// bands, top to bottom (see above). Cells keep their texts, boxes and flags (column
// headers only in the first band); columns no cell starts in are left out.
// `bandTokens` are each band's words.
TableStructure stitched(const TableStructure& whole, const std::vector<TableStructure>& bands,
                        const std::vector<std::vector<TextCell>>& bandTokens);

// Whether the bands' readings keep the whole reading's cells apart: no band cell holds
// words (by their centres) that the whole reading puts in two different cells. A band
// read without the rows around it now and then takes two columns for one (a serial
// number and its description) or joins cells that the whole reading keeps apart, and a
// joined cell's text cannot be parted again; then the whole reading is kept. Bands that
// part what the whole reading joined are what tiling is for.
bool keepsCells(const TableStructure& whole, const std::vector<TableStructure>& bands,
                const std::vector<std::vector<TextCell>>& bandTokens);

// Reads one band: its box in page points and the words whose vertical centre lies in it.
using ReadBand = std::function<TableStructure(const BBox& band, const std::vector<TextCell>& tokens)>;

// The table read whole when it is not squeezed or no cut is found, else read whole (for
// its columns and cuts) and band by band, and stitched when the bands keep the whole
// reading's cells apart, else the whole reading. Errors of readBand propagate.
TableStructure read(const BBox& table, const std::vector<TextCell>& tokens, const ReadBand& readBand,
                    const Options& options = {});

}  // namespace ce::TableTiles
