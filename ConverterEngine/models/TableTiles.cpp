/*
 * Reads a table whose text lines would be too small in the model's 448-pixel square crop as
 * several horizontal bands, then stitches the band readings into one table. read first reads the
 * whole table, bands picks cuts in gaps between text lines near even divisions and avoids gaps
 * that a cell of the whole reading spans, and each band is read with the tokens whose centre falls
 * in it. keepsCells rejects the split when a band cell holds words from two cells of the whole
 * reading; stitched then offsets band rows, takes columns from the whole reading, drops unused
 * columns, merges cells sharing an origin and rebuilds the OTSL tags.
 */
#include "models/TableTiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace ce::TableTiles {

namespace {

// The side of the table model's square crop.
constexpr double cropSide = 448;

// A vertical extent: lo is the top and hi the bottom.
struct Span {
    double lo = 0;
    double hi = 0;
};

// The table's text lines, top to bottom: words whose vertical centre lies within a line
// (or holding the line's centre) belong to it.
std::vector<Span> textLines(const std::vector<TextCell>& tokens) {
    std::vector<Span> words;
    for (const TextCell& token : tokens) {
        if (token.bbox.height() > 0) words.push_back({token.bbox.t, token.bbox.b});
    }
    std::sort(words.begin(), words.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    std::vector<Span> lines;
    for (const Span& word : words) {
        if (!lines.empty()) {
            Span& line = lines.back();
            const double wordCentre = (word.lo + word.hi) * 0.5, lineCentre = (line.lo + line.hi) * 0.5;
            if (wordCentre <= line.hi || (word.lo <= lineCentre && lineCentre <= word.hi)) {
                line.hi = std::max(line.hi, word.hi);
                continue;
            }
        }
        lines.push_back(word);
    }
    return lines;
}

// Callers pass at least one value: squeezed needs two lines before a pitch is taken, and
// columnPlaces makes entries only for columns holding a cell. An even count averages the middle
// two, so {1, 3, 4, 8} gives 3.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

double medianPitch(const std::vector<Span>& lines) {
    std::vector<double> pitches;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        pitches.push_back((lines[k].lo + lines[k].hi - lines[k - 1].lo - lines[k - 1].hi) * 0.5);
    }
    return median(std::move(pitches));
}

// Where a reading's column lies: the medians of the left edges, centres and right edges
// of its cells one column wide. Medians, since a title or note set in the first column
// runs far into the next ones.
struct ColumnPlace {
    double left = 0;
    double centre = 0;
    double right = 0;
};

// Only cells with a box and one column wide count, so a column holding only spanning cells gets no
// place.
std::map<int, ColumnPlace> columnPlaces(const TableStructure& reading) {
    std::map<int, std::array<std::vector<double>, 3>> edges;
    for (const TableCellItem& cell : reading.cells) {
        if (cell.colSpan() != 1 || !cell.bbox) continue;
        auto& column = edges[cell.startCol];
        column[0].push_back(cell.bbox->l);
        column[1].push_back(cell.bbox->centerX());
        column[2].push_back(cell.bbox->r);
    }
    std::map<int, ColumnPlace> places;
    for (const auto& [column, values] : edges) {
        places[column] = {median(values[0]), median(values[1]), median(values[2])};
    }
    return places;
}

// The boundaries between the whole reading's columns, left to right: half-way between
// one column's right edge and the next one's left edge.
std::vector<double> columnBoundaries(const TableStructure& whole) {
    const std::map<int, ColumnPlace> places = columnPlaces(whole);
    std::vector<double> boundaries;
    const ColumnPlace* previous = nullptr;
    for (const auto& [column, place] : places) {
        // Columns absent from the map get no boundary of their own. Sorting is needed because
        // overlapping neighbours can give boundaries out of order; with one column or none there
        // are no boundaries and every x falls in column 0.
        if (previous) boundaries.push_back((previous->right + place.left) * 0.5);
        previous = &place;
    }
    std::sort(boundaries.begin(), boundaries.end());
    return boundaries;
}

// The count of boundaries at or left of x, so a point on a boundary goes right; with boundaries
// {100, 200}, x 150 gives 1 and x 200 gives 2.
int columnAt(const std::vector<double>& boundaries, double x) {
    return static_cast<int>(std::upper_bound(boundaries.begin(), boundaries.end(), x) - boundaries.begin());
}

// The table's columns [first, last + 1) that a band cell covers: by its centre when it
// is one column wide, else from the centres of its band's first and last column (its
// own box's edges where those columns hold no cell one column wide).
std::pair<int, int> tableColumns(const TableCellItem& cell, const std::map<int, ColumnPlace>& places,
                                 const std::vector<double>& boundaries) {
    // Without a box the band's own columns are kept; the end is never below from + 1.
    if (!cell.bbox) return {cell.startCol, cell.endCol};
    if (cell.colSpan() == 1) {
        const int column = columnAt(boundaries, cell.bbox->centerX());
        return {column, column + 1};
    }
    const auto first = places.find(cell.startCol);
    const auto last = places.find(cell.endCol - 1);
    const double left = first != places.end() ? first->second.centre : cell.bbox->l;
    const double right = last != places.end() ? last->second.centre : cell.bbox->r;
    const int from = columnAt(boundaries, left);
    return {from, std::max(from, columnAt(boundaries, right)) + 1};
}

// Edges are inclusive, so a word centred on a shared edge lies in both neighbours.
bool holdsCentre(const BBox& box, const TextCell& word) {
    const double x = word.bbox.centerX(), y = word.bbox.centerY();
    return x >= box.l && x <= box.r && y >= box.t && y <= box.b;
}

// Whether the cell's text holds the word as one of its space-separated words.
bool holdsWord(const std::string& text, const std::string& word) {
    // The search restarts one past each hit, so "and" inside "band" is rejected by the letter
    // before it and the next occurrence is still tried.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ')) return true;
    }
    return false;
}

// For each word, the whole reading's cell that holds it: the first cell whose box holds
// the word's centre and whose text holds the word (boxes of neighbouring cells
// overlap); none when no cell does.
std::vector<std::optional<std::size_t>> wholeCells(const std::vector<TextCell>& words, const TableStructure& whole) {
    std::vector<std::optional<std::size_t>> cells;
    for (const TextCell& word : words) {
        // The first matching cell in the whole reading's order wins.
        const auto cell = std::find_if(whole.cells.begin(), whole.cells.end(), [&](const TableCellItem& c) {
            return c.bbox && holdsCentre(*c.bbox, word) && holdsWord(c.text, word.text);
        });
        cells.push_back(cell == whole.cells.end() ? std::nullopt
                                                  : std::optional<std::size_t>(cell - whole.cells.begin()));
    }
    return cells;
}

// The whole reading's cells that hold the band cell's words, in word order.
std::vector<std::size_t> cellsOfWords(const TableCellItem& cell, const std::vector<TextCell>& words,
                                      const std::vector<std::optional<std::size_t>>& cells) {
    std::vector<std::size_t> out;
    if (!cell.bbox) return out;
    // words and cells are paired by index, and a whole cell appears once per word it holds.
    for (std::size_t k = 0; k < words.size() && k < cells.size(); ++k) {
        if (cells[k] && holdsCentre(*cell.bbox, words[k])) out.push_back(*cells[k]);
    }
    return out;
}

// The flags take precedence in this order; a plain cell is "fcel" with text and "ecel" without.
std::string tokenOf(const TableCellItem& cell) {
    if (cell.columnHeader) return "ched";
    if (cell.rowHeader) return "rhed";
    if (cell.rowSection) return "srow";
    return cell.text.empty() ? "ecel" : "fcel";
}

// OTSL tokens of a grid: each cell's token at its origin, "lcel" to its right, "ucel"
// below, "xcel" below and to the right; positions no cell covers are empty.
std::vector<std::string> otslOf(const TableStructure& table) {
    // A cell written later overwrites earlier ones where they overlap, and cells are assumed to
    // lie within numRows × numCols. For example a 2×2 cell at the origin gives "fcel", "lcel" over
    // "ucel", "xcel", each row ending with "nl".
    std::vector<std::string> grid(static_cast<std::size_t>(table.numRows) * table.numCols, "ecel");
    for (const TableCellItem& cell : table.cells) {
        for (int r = cell.startRow; r < cell.endRow; ++r) {
            for (int c = cell.startCol; c < cell.endCol; ++c) {
                const bool origin = r == cell.startRow, firstColumn = c == cell.startCol;
                grid[static_cast<std::size_t>(r) * table.numCols + c] =
                    origin && firstColumn ? tokenOf(cell) : (origin ? "lcel" : (firstColumn ? "ucel" : "xcel"));
            }
        }
    }
    std::vector<std::string> otsl;
    for (int r = 0; r < table.numRows; ++r) {
        for (int c = 0; c < table.numCols; ++c) otsl.push_back(grid[static_cast<std::size_t>(r) * table.numCols + c]);
        otsl.push_back("nl");
    }
    return otsl;
}

}  // namespace

// A line's height in crop pixels is 448 * pitch / table height; for example a pitch of 12 in a
// table 600 high gives 8.96, squeezed when minLinePixels is above that. Fewer than two lines, a
// height that is not positive, or maxTiles below 2 never squeeze.
bool squeezed(const BBox& table, const std::vector<TextCell>& tokens, const Options& options) {
    const std::vector<Span> lines = textLines(tokens);
    if (lines.size() < 2 || !(table.height() > 0) || options.maxTiles < 2) return false;
    const double pitch = medianPitch(lines);
    return pitch > 0 && cropSide * pitch / table.height() < options.minLinePixels;
}

std::vector<BBox> bands(const BBox& table, const std::vector<TextCell>& tokens, const TableStructure& whole,
                        const Options& options) {
    if (!squeezed(table, tokens, options)) return {table};
    const std::vector<Span> lines = textLines(tokens);
    const double pitch = medianPitch(lines);
    // The band count that would bring lines back to minLinePixels; minLinePixels 14, height 600
    // and pitch 12 give ceil(8400 / 5376) = 2. It is capped by maxTiles and the number of lines.
    const int wanted = static_cast<int>(std::ceil(options.minLinePixels * table.height() / (cropSide * pitch)));
    const int count = std::min({wanted, options.maxTiles, static_cast<int>(lines.size())});
    // A gap that a cell of the whole reading covers from line to line lies inside a cell.
    const auto insideCell = [&](const Span& gap) {
        return std::any_of(whole.cells.begin(), whole.cells.end(), [&](const TableCellItem& cell) {
            return cell.bbox && cell.bbox->t < gap.lo && cell.bbox->b > gap.hi;
        });
    };

    std::vector<double> cuts;
    std::size_t nextGap = 0;  // gaps before this one lie above the last cut
    // For each even division the widest open gap within cutWindowLines pitches is chosen, ties
    // going to the nearer one; only gaps after the last chosen one are searched. A division with
    // no eligible gap is skipped, leaving fewer bands; with no cuts the table stays whole.
    for (int k = 1; k < count; ++k) {
        const double even = table.t + table.height() * k / count;
        std::optional<std::size_t> chosen;
        double chosenWidth = 0, chosenDistance = 0;
        for (std::size_t g = nextGap; g + 1 < lines.size(); ++g) {
            const double width = lines[g + 1].lo - lines[g].hi;
            const double middle = (lines[g].hi + lines[g + 1].lo) * 0.5;
            const double distance = std::abs(middle - even);
            if (!(width > 0) || distance > options.cutWindowLines * pitch || insideCell({lines[g].hi, lines[g + 1].lo}))
                continue;
            if (!chosen || width > chosenWidth || (width == chosenWidth && distance < chosenDistance)) {
                chosen = g;
                chosenWidth = width;
                chosenDistance = distance;
            }
        }
        if (!chosen) continue;
        cuts.push_back((lines[*chosen].hi + lines[*chosen + 1].lo) * 0.5);
        nextGap = *chosen + 1;
    }
    if (cuts.empty()) return {table};
    std::vector<BBox> out;
    double top = table.t;
    for (double cut : cuts) {
        out.push_back({table.l, top, table.r, cut});
        top = cut;
    }
    out.push_back({table.l, top, table.r, table.b});
    return out;
}

TableStructure stitched(const TableStructure& whole, const std::vector<TableStructure>& bands,
                        const std::vector<std::vector<TextCell>>& bandTokens) {
    TableStructure table;
    table.clusterID = whole.clusterID;
    const std::vector<double> boundaries = columnBoundaries(whole);

    // Each band cell takes the columns of the whole cells holding its words, from the lowest start
    // to the highest end; a cell with no such words falls back to its own geometry. Rows are
    // shifted by the rows of the bands above, and only the first band keeps column headers.
    std::vector<TableCellItem> placed;
    int rowOffset = 0;
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const std::map<int, ColumnPlace> places = columnPlaces(bands[band]);
        const std::vector<TextCell> noWords;
        const std::vector<TextCell>& words = band < bandTokens.size() ? bandTokens[band] : noWords;
        const std::vector<std::optional<std::size_t>> cells = wholeCells(words, whole);
        for (const TableCellItem& cell : bands[band].cells) {
            TableCellItem moved = cell;
            if (const std::vector<std::size_t> held = cellsOfWords(cell, words, cells); !held.empty()) {
                moved.startCol = whole.cells[held.front()].startCol;
                moved.endCol = whole.cells[held.front()].endCol;
                for (std::size_t k : held) {
                    moved.startCol = std::min(moved.startCol, whole.cells[k].startCol);
                    moved.endCol = std::max(moved.endCol, whole.cells[k].endCol);
                }
            } else {
                std::tie(moved.startCol, moved.endCol) = tableColumns(cell, places, boundaries);
            }
            moved.startRow = cell.startRow + rowOffset;
            moved.endRow = cell.endRow + rowOffset;
            if (band > 0) moved.columnHeader = false;
            placed.push_back(std::move(moved));
        }
        rowOffset += bands[band].numRows;
    }
    // Columns in which no cell starts (empty in every band) are left out.
    std::vector<int> starts;
    for (const TableCellItem& cell : placed) starts.push_back(cell.startCol);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Maps a column to its rank among the distinct start columns; an end past the last start maps
    // to their count. With starts {0, 2, 5}, a cell from 2 to 5 becomes 1 to 2 and one from 5 to 7
    // becomes 2 to 3.
    const auto compact = [&](int column) {
        return static_cast<int>(std::lower_bound(starts.begin(), starts.end(), column) - starts.begin());
    };

    std::map<std::pair<int, int>, std::size_t> atOrigin;
    // The end is at least start + 1 after compaction. Cells that now share an origin are merged
    // into the first: texts joined with a space, boxes united, the larger end kept and header
    // flags combined.
    for (TableCellItem& cell : placed) {
        cell.endCol = std::max(compact(cell.endCol), compact(cell.startCol) + 1);
        cell.startCol = compact(cell.startCol);
        const auto [it, inserted] = atOrigin.try_emplace({cell.startRow, cell.startCol}, table.cells.size());
        if (inserted) {
            table.cells.push_back(std::move(cell));
            continue;
        }
        TableCellItem& held = table.cells[it->second];
        if (!cell.text.empty()) held.text = held.text.empty() ? cell.text : held.text + " " + cell.text;
        if (held.bbox && cell.bbox) held.bbox = held.bbox->unionWith(*cell.bbox);
        held.endRow = std::max(held.endRow, cell.endRow);
        held.endCol = std::max(held.endCol, cell.endCol);
        held.columnHeader = held.columnHeader || cell.columnHeader;
        held.rowHeader = held.rowHeader || cell.rowHeader;
        held.rowSection = held.rowSection || cell.rowSection;
    }
    // numRows is the sum of band rows and numCols the furthest column end; OTSL is built from the
    // overlap-free form, so overlapping cells cannot overwrite each other.
    table.numRows = rowOffset;
    for (const TableCellItem& cell : table.cells) table.numCols = std::max(table.numCols, cell.endCol);
    table.otsl = otslOf(table.withoutOverlaps());
    return table;
}

// False when any band cell's words lie in more than one cell of the whole reading, meaning the
// band joined what the whole reading kept apart; bands without a token list are not checked.
bool keepsCells(const TableStructure& whole, const std::vector<TableStructure>& bands,
               const std::vector<std::vector<TextCell>>& bandTokens) {
    for (std::size_t band = 0; band < bands.size() && band < bandTokens.size(); ++band) {
        const std::vector<std::optional<std::size_t>> cells = wholeCells(bandTokens[band], whole);
        for (const TableCellItem& cell : bands[band].cells) {
            const std::vector<std::size_t> held = cellsOfWords(cell, bandTokens[band], cells);
            if (std::any_of(held.begin(), held.end(), [&](std::size_t k) { return k != held.front(); })) return false;
        }
    }
    return true;
}

TableStructure read(const BBox& table, const std::vector<TextCell>& tokens, const ReadBand& readBand,
                    const Options& options) {
    if (!squeezed(table, tokens, options)) return readBand(table, tokens);
    const TableStructure whole = readBand(table, tokens);
    const std::vector<BBox> boxes = bands(table, tokens, whole, options);
    if (boxes.size() < 2) return whole;
    std::vector<std::vector<TextCell>> bandTokens(boxes.size());
    // A token goes to the first band whose bottom lies below its centre, and anything at or past
    // the last cut goes to the last band; with one cut at 100, a centre of 100 goes to the second
    // band.
    for (const TextCell& token : tokens) {
        std::size_t band = 0;
        while (band + 1 < boxes.size() && token.bbox.centerY() >= boxes[band].b) ++band;
        bandTokens[band].push_back(token);
    }
    std::vector<TableStructure> readings;
    for (std::size_t band = 0; band < boxes.size(); ++band) readings.push_back(readBand(boxes[band], bandTokens[band]));
    // The whole reading is returned unless every band keeps whole cells intact.
    if (!keepsCells(whole, readings, bandTokens)) return whole;
    return stitched(whole, readings, bandTokens);
}

}  // namespace ce::TableTiles
