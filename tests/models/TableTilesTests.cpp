// Tall tables read in bands: where the bands are cut, how the band grids become one
// table, and the reading of a generated 80-row listing with the shipped table models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ModelTestSupport.h"
#include "TableFixture.h"
#include "models/OTSL.h"
#include "models/TableFormer.h"
#include "models/TableModels.h"
#include "models/TableTiles.h"
#include "pipeline/PlatformServices.h"

using namespace ce;

namespace {

// Only the text and the box are set. Every other TextCell field keeps its default.
TextCell word(double l, double t, double r, double b, std::string text = "w") {
    TextCell cell;
    cell.text = std::move(text);
    cell.bbox = {l, t, r, b};
    return cell;
}

// One word per line, lines of `height` points at the given tops.
std::vector<TextCell> linesAt(const std::vector<double>& tops, double height = 6) {
    std::vector<TextCell> words;
    // Each line is one word spanning x 10 to 60. Only the vertical placement varies between the
    // cases.
    for (double top : tops) words.push_back(word(10, top, 60, top + height));
    return words;
}

// For example, evenTops(3, 101, 8) gives tops 101, 109 and 117.
std::vector<double> evenTops(int count, double first, double pitch) {
    std::vector<double> tops;
    for (int k = 0; k < count; ++k) tops.push_back(first + k * pitch);
    return tops;
}

// The expected band count for the given tops, table and options. The options default except in the
// capped cases.
struct BandCase {
    const char* name;
    std::vector<double> tops;
    BBox table;
    TableTiles::Options options;
    std::size_t bands;
};

class TableTilesBands : public ::testing::TestWithParam<BandCase> {};

// Checks that the bands tile the table exactly: full width, the first top and last bottom on the
// table's edges, and each band starting where the previous one ends.
TEST_P(TableTilesBands, CutsBetweenLinesIntoBandsShortEnough) {
    const BandCase& c = GetParam();
    const std::vector<TextCell> words = linesAt(c.tops);
    const std::vector<BBox> bands = TableTiles::bands(c.table, words, {}, c.options);
    ASSERT_EQ(bands.size(), c.bands);
    EXPECT_EQ(bands.front().t, c.table.t);
    EXPECT_EQ(bands.back().b, c.table.b);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        EXPECT_EQ(bands[k].l, c.table.l);
        EXPECT_EQ(bands[k].r, c.table.r);
        if (k > 0) {
            EXPECT_EQ(bands[k].t, bands[k - 1].b);
        }
        // With a single band there is no cut to check and no density to measure, so the rest of
        // the loop only runs for two or more bands.
        if (bands.size() < 2) continue;
        int lines = 0;
        for (const TextCell& w : words) {
            // A word straddles a cut when its top is above the band's bottom and its bottom is
            // below it.
            EXPECT_FALSE(w.bbox.t < bands[k].b && w.bbox.b > bands[k].b) << "a cut runs through a line";
            // Counting by centre in [t, b) puts each word in exactly one band, even a word lying
            // on a boundary.
            if (w.bbox.centerY() >= bands[k].t && w.bbox.centerY() < bands[k].b) ++lines;
        }
        // When the band count reaches maxTiles, a band may hold more lines than the density
        // allows, so the density check is dropped. Otherwise, 448 crop pixels over the band's
        // lines must reach 90% of minLinePixels.
        if (static_cast<int>(bands.size()) < c.options.maxTiles) {
            EXPECT_GE(448.0 / lines, c.options.minLinePixels * 0.9) << "band " << k << " holds " << lines << " lines";
        }
    }
}

// Only maxTiles changes; every other option keeps its default.
TableTiles::Options capped(int maxTiles) {
    TableTiles::Options options;
    options.maxTiles = maxTiles;
    return options;
}

// The lambda names each instantiation after its case, so failures show as, for example,
// TilesCapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableTilesBands,
    ::testing::Values(
        // 20 lines over 200 points: 45 crop pixels a line.
        BandCase{"ShortTableIsReadWhole", evenTops(20, 102, 10), {0, 100, 300, 300}, {}, 1},
        // 88 lines at an 8-point pitch over 704 points: 5 pixels a line, two bands of 44.
        BandCase{"TallListingInTwoBands", evenTops(88, 101, 8), {0, 100, 300, 804}, {}, 2},
        // 175 lines over 1,400 points: 2.6 pixels a line, four bands.
        BandCase{"VeryTallListingInFourBands", evenTops(175, 101, 8), {0, 100, 300, 1500}, {}, 4},
        BandCase{"TilesCapped", evenTops(175, 101, 8), {0, 100, 300, 1500}, capped(3), 3},
        BandCase{"TilingOff", evenTops(88, 101, 8), {0, 100, 300, 804}, capped(1), 1},
        BandCase{"SingleLine", {101}, {0, 100, 300, 804}, {}, 1},
        // Lines that overlap each other leave no white gap to cut in.
        BandCase{"NoGapBetweenLines", evenTops(88, 101, 5), {0, 100, 300, 550}, {}, 1}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// Each row spans 13 points: a line at +0 to +6, a 1-point gap, then a line at +7 to +13. Rows
// repeat every 17 points, so a cut between rows lies 13 to 17 points into the period, and a cut in
// the 1-point gap would give an intoRow near 6.
TEST(TableTiles, CutsBetweenRowsRatherThanInsideAWrappedCell) {
    // Rows of two lines 1 point apart, rows 5 points apart; every cut falls between rows.
    std::vector<double> tops;
    for (int row = 0; row < 45; ++row) {
        tops.push_back(101 + row * 17);
        tops.push_back(101 + row * 17 + 7);
    }
    // The table ends at 865, 3 points below the last row's bottom at 101 + 44 × 17 + 13 = 862.
    const BBox table{0, 100, 300, 100 + 45 * 17};
    const std::vector<BBox> bands = TableTiles::bands(table, linesAt(tops), {});
    ASSERT_GT(bands.size(), 1u);
    for (std::size_t k = 0; k + 1 < bands.size(); ++k) {
        const double cut = bands[k].b;
        const double intoRow = std::fmod(cut - 101, 17.0);
        EXPECT_GT(intoRow, 13.0) << "cut at " << cut << " inside a row";
    }
}

// Declared here with its default colSpan because the tests below use cell before its definition.
// For that reason the definition repeats no default.
TableCellItem cell(int row, int col, BBox box, std::string text, int colSpan = 1);

TEST(TableTiles, NeverCutsThroughACellOfTheWholeReading) {
    // 88 evenly set lines; the whole reading holds a cell over the lines around each even
    // cut (a wrapped cell, or rows it joined), so each cut moves to the next free gap.
    const BBox table{0, 100, 300, 804};
    const std::vector<TextCell> words = linesAt(evenTops(88, 101, 8));
    // Reading without a whole structure gives the cuts that only avoid the words. This test
    // expects two bands, so there is one cut.
    const std::vector<BBox> free = TableTiles::bands(table, words, {});
    ASSERT_EQ(free.size(), 2u);
    TableStructure whole;
    for (std::size_t k = 0; k + 1 < free.size(); ++k) {
        // Places a cell from 12 points above to 5 points below each free cut, so a valid cut must
        // move out of that span.
        whole.cells.push_back(cell(0, 0, {10, free[k].b - 12, 60, free[k].b + 5}, "w w"));
    }
    const std::vector<BBox> moved = TableTiles::bands(table, words, whole);
    ASSERT_EQ(moved.size(), 2u);
    for (std::size_t k = 0; k + 1 < moved.size(); ++k) {
        EXPECT_NE(moved[k].b, free[k].b);
        EXPECT_TRUE(moved[k].b < free[k].b - 12 || moved[k].b > free[k].b + 5) << "cut at " << moved[k].b;
    }
    // With every gap inside a cell the table is read whole.
    whole.cells = {cell(0, 0, {10, 100, 60, 804}, "w")};
    // A single cell over the whole table height leaves no gap outside a cell, so no cut is made.
    EXPECT_EQ(TableTiles::bands(table, words, whole).size(), 1u);
}

// The cell is one row high and colSpan columns wide, so endCol is startCol + colSpan.
TableCellItem cell(int row, int col, BBox box, std::string text, int colSpan) {
    TableCellItem c;
    c.startRow = row;
    c.endRow = row + 1;
    c.startCol = col;
    c.endCol = col + colSpan;
    c.bbox = box;
    c.text = std::move(text);
    return c;
}

// The clusterID is fixed at 4 so that stitched results can be checked to keep the first reading's
// ID.
TableStructure grid(int rows, int cols, std::vector<TableCellItem> cells) {
    TableStructure t;
    t.clusterID = 4;
    t.numRows = rows;
    t.numCols = cols;
    t.cells = std::move(cells);
    return t;
}

// Finds a cell only by its starting place. It returns null for an empty place and for one covered
// by a span.
const TableCellItem* at(const TableStructure& t, int row, int col) {
    const auto it = std::find_if(t.cells.begin(), t.cells.end(),
                                 [&](const TableCellItem& c) { return c.startRow == row && c.startCol == col; });
    return it == t.cells.end() ? nullptr : &*it;
}

TEST(TableTiles, StitchesRowsInBandOrderOnAgreedColumns) {
    // Columns at x 0-50, 60-110 and 120-170. The second band has no text in the middle
    // column, so its reading has two columns; its last row is one cell across the table.
    TableCellItem name = cell(0, 0, {0, 0, 40, 8}, "Name");
    name.columnHeader = true;
    TableCellItem city = cell(0, 1, {60, 0, 100, 8}, "City");
    city.columnHeader = true;
    TableCellItem amount = cell(0, 2, {130, 0, 170, 8}, "Amount");
    amount.columnHeader = true;
    const TableStructure first = grid(2, 3, {name, city, amount, cell(1, 0, {0, 10, 50, 18}, "A"),
                                             cell(1, 1, {60, 10, 110, 18}, "Rome"), cell(1, 2, {150, 10, 170, 18}, "1")});
    TableCellItem repeated = cell(0, 0, {0, 20, 40, 28}, "Name");
    repeated.columnHeader = true;
    TableCellItem section = cell(1, 0, {0, 30, 30, 38}, "Total");
    section.rowSection = true;
    const TableStructure second = grid(3, 2, {repeated, cell(0, 1, {120, 20, 170, 28}, "Amount"), section,
                                              cell(1, 1, {140, 30, 170, 38}, "2"),
                                              cell(2, 0, {5, 40, 165, 48}, "Note across the table", 2)});

    // The first band's rows are placed before the second band's, giving 2 + 3 = 5 rows. The
    // columns come from the first reading: the second band's "Amount" at x 120 to 170 lands in
    // column 2, not column 1.
    const TableStructure table = TableTiles::stitched(first, {first, second}, {});
    EXPECT_EQ(table.clusterID, 4);
    EXPECT_EQ(table.numRows, 5);
    EXPECT_EQ(table.numCols, 3);
    // The 6 cells of the first band plus the 5 of the second make 11. An empty place gets no cell.
    ASSERT_EQ(table.cells.size(), 11u);
    ASSERT_NE(at(table, 1, 1), nullptr);
    EXPECT_EQ(at(table, 1, 1)->text, "Rome");
    ASSERT_NE(at(table, 2, 2), nullptr);
    EXPECT_EQ(at(table, 2, 2)->text, "Amount");
    EXPECT_EQ(at(table, 3, 2)->text, "2");
    EXPECT_EQ(at(table, 4, 0)->endCol, 3);
    EXPECT_TRUE(at(table, 0, 0)->columnHeader);
    EXPECT_FALSE(at(table, 2, 0)->columnHeader) << "a repeated header inside the listing is a body row";
    EXPECT_TRUE(at(table, 3, 0)->rowSection);
    EXPECT_TRUE(OTSL::isRectangular(table.otsl));
    const std::vector<std::string> lastRows(table.otsl.end() - 8, table.otsl.end());
    // The last eight tokens are row 3 (the section cell "Total", an empty middle column, "2") and
    // row 4 (the note spanning all three columns).
    EXPECT_EQ(lastRows, (std::vector<std::string>{"srow", "ecel", "fcel", "nl", "fcel", "lcel", "lcel", "nl"}));
}

TEST(TableTiles, CellsOfABandThatSplitsAColumnShareItsPlace) {
    // The second band reads one column (x 60-130) as two; the first band's column covers both.
    const TableStructure first = grid(1, 2, {cell(0, 0, {0, 0, 40, 8}, "a"), cell(0, 1, {60, 0, 130, 8}, "wide text")});
    const TableStructure second = grid(1, 3, {cell(0, 0, {0, 10, 40, 18}, "b"), cell(0, 1, {60, 10, 85, 18}, "two"),
                                              cell(0, 2, {95, 10, 130, 18}, "words")});
    // The second band's columns at x 60 to 85 and x 95 to 130 both lie inside the first band's 60
    // to 130 column, so they share one place.
    const TableStructure table = TableTiles::stitched(first, {first, second}, {});
    EXPECT_EQ(table.numCols, 2);
    ASSERT_NE(at(table, 1, 1), nullptr);
    EXPECT_EQ(at(table, 1, 1)->text, "two words");
    // The shared cell joins the texts with a space, and its box is the union of the two boxes: 60
    // to 85 and 95 to 130 give 60 to 130.
    EXPECT_EQ(*at(table, 1, 1)->bbox, (BBox{60, 10, 130, 18}));
}

TEST(TableTiles, BandsMayPartWhatTheWholeReadingJoinedButNotJoinWhatItParted) {
    // Two rows of "28 | Consultancy"; the whole reading joined the rows of the first column.
    const std::vector<TextCell> words = {word(0, 0, 10, 8, "28"), word(20, 0, 80, 8, "Consultancy"),
                                         word(0, 10, 10, 18, "29"), word(20, 10, 80, 18, "Works")};
    const TableStructure whole = grid(1, 2, {cell(0, 0, {0, 0, 10, 18}, "28 29"), cell(0, 1, {20, 0, 80, 8}, "Consultancy"),
                                             cell(1, 1, {20, 10, 80, 18}, "Works")});
    const TableStructure parted = grid(2, 2, {cell(0, 0, {0, 0, 10, 8}, "28"), cell(0, 1, {20, 0, 80, 8}, "Consultancy"),
                                              cell(1, 0, {0, 10, 10, 18}, "29"), cell(1, 1, {20, 10, 80, 18}, "Works")});
    // The whole reading kept "28" and "Consultancy" apart and only joined the rows of one column.
    // A band that parts those rows again is accepted.
    EXPECT_TRUE(TableTiles::keepsCells(whole, {parted}, {words}));
    const TableStructure table = TableTiles::stitched(whole, {parted}, {words});
    EXPECT_EQ(table.numRows, 2);
    ASSERT_NE(at(table, 1, 0), nullptr);
    ASSERT_NE(at(table, 1, 1), nullptr);
    EXPECT_EQ(at(table, 1, 0)->text, "29");
    EXPECT_EQ(at(table, 1, 1)->text, "Works");

    const TableStructure joined = grid(2, 1, {cell(0, 0, {0, 0, 80, 8}, "28 Consultancy"), cell(1, 0, {0, 10, 80, 18}, "29 Works")});
    // A band that joins "28" with "Consultancy" merges cells the whole reading kept apart, so it
    // is refused.
    EXPECT_FALSE(TableTiles::keepsCells(whole, {joined}, {words}));
}

TEST(TableTiles, ReadsAShortTableWholeAndATallOneBandByBand) {
    std::vector<BBox> seen;
    std::vector<std::size_t> tokenCounts;
    // The stub reader records each box and token count it is given, and returns one single-column
    // row per token.
    const TableTiles::ReadBand reader = [&](const BBox& band, const std::vector<TextCell>& tokens) {
        seen.push_back(band);
        tokenCounts.push_back(tokens.size());
        std::vector<TableCellItem> cells;
        for (std::size_t k = 0; k < tokens.size(); ++k) cells.push_back(cell(static_cast<int>(k), 0, tokens[k].bbox, "w"));
        return grid(static_cast<int>(tokens.size()), 1, std::move(cells));
    };
    const BBox shortTable{0, 100, 300, 300};
    // The short table needs no bands, so the reader is called once with the table's own box.
    const TableStructure whole = TableTiles::read(shortTable, linesAt(evenTops(20, 102, 10)), reader);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), shortTable);
    EXPECT_EQ(whole.numRows, 20);

    seen.clear();
    tokenCounts.clear();
    const TableStructure tiled = TableTiles::read({0, 100, 300, 804}, linesAt(evenTops(88, 101, 8)), reader);
    ASSERT_EQ(seen.size(), 3u) << "the whole table for its columns, then two bands";
    EXPECT_EQ(seen.front(), (BBox{0, 100, 300, 804}));
    // The first call reads the whole table for its columns. Dropping its count leaves only the
    // bands' counts, which must sum to the 88 words.
    tokenCounts.erase(tokenCounts.begin());
    std::size_t total = 0;
    for (std::size_t n : tokenCounts) total += n;
    EXPECT_EQ(total, 88u) << "every word goes to one band";
    EXPECT_EQ(tiled.numRows, 88);
    EXPECT_EQ(tiled.numCols, 1);
}

std::filesystem::path shippedModels() { return std::filesystem::path(CE_SOURCE_DIR) / "Resources" / "Models"; }

// Unlike ShippedTableModelsTest, this fixture does not load the models. The test skips and loads
// them itself.
class TallTableTest : public ce::testing::ScratchModelsTest {};

// A generated listing of 80 ruled rows in small type (the model kit's `tables/fixture.py
// --tall`): whole, its rows get about 5 crop pixels each and run together; in bands each
// row is read with its own cells.
TEST_F(TallTableTest, ShippedModelsReadEveryRowOfATallListingInBands) {
    for (const char* name : {"TableEncoder", "TableDecoderStep", "TableCellHead"}) {
        if (!std::filesystem::exists(shippedModels() / (std::string(name) + ".mlpackage"))) {
            GTEST_SKIP() << "no shipped " << name;
        }
    }
    const TableModels tableModels = TableModels::load(shippedModels(), ComputeUnits::cpuOnly, PlatformServices::modelRuntime());
    const ce::testing::TableFixture fixture = ce::testing::loadTableFixture("tall-table");
    const BBox& table = fixture.table;
    const std::vector<TextCell>& tokens = fixture.tokens;
    const TableFormer former(tableModels);
    // Each band goes to the model as its own box with only its own tokens, under cluster ID 1.
    const TableTiles::ReadBand reader = [&](const BBox& band, const std::vector<TextCell>& bandTokens) {
        return former.predict(fixture.page, fixture.renderScale, fixture.pageWidth, fixture.pageHeight, band, 1,
                              bandTokens, nullptr);
    };
    // This fixture must count as squeezed, or read would not cut it into bands and the check below
    // would not test banding.
    EXPECT_TRUE(TableTiles::squeezed(table, tokens));
    const TableStructure structure = TableTiles::read(table, tokens, reader);
    EXPECT_EQ(structure.numRows, fixture.json["rows"].get<int>());
    EXPECT_EQ(structure.numCols, fixture.json["cols"].get<int>());
    int right = 0;
    for (const auto& expected : fixture.json["expected"]) {
        const TableCellItem* c = at(structure, expected["row"].get<int>(), expected["col"].get<int>());
        // A place counts as right only when a cell starts there and its text matches exactly. A
        // missing cell counts as wrong without failing the loop.
        if (c && c->text == expected["text"].get<std::string>()) ++right;
    }
    EXPECT_EQ(right, static_cast<int>(fixture.json["expected"].size()));
    EXPECT_TRUE(at(structure, 0, 0) && at(structure, 0, 0)->columnHeader);
}

}  // namespace
