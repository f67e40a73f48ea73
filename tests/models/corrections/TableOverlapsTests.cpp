#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/TableOverlaps.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

constexpr double pitch = 12;  // points from one row's top to the next, rows 8 points high

// A table of `rows` rows from y = `top` with a name at x 50, a city at x 200 and an
// amount at x 350 (each cell 60 points wide).
void addTable(std::vector<TextCell>& lines, double top, int rows) {
    for (int r = 0; r < rows; ++r) {
        const double y = top + r * pitch;
        addLine(lines, "NAME " + std::to_string(r), {50, y, 110, y + 8});
        addLine(lines, "CITY", {200, y, 260, y + 8});
        addLine(lines, "1" + std::to_string(r) + ".00", {350, y, 410, y + 8});
    }
}

struct OverlapCase {
    std::string name;
    BBox first;                   // the two table detections, ids 1 and 2
    BBox second;
    double firstConfidence = 0.8;
    double secondConfidence = 0.7;
    std::vector<BBox> more;       // further lines beside the table of 6 rows from y 100
    std::vector<Cluster> extra;   // further detections
    int stays = 0;                // the id of the table that stays; 0 when both stay
    BBox kept{};                  // its box
    std::optional<BBox> firstAfter;   // when both stay: a box that gave up shared lines
    std::optional<BBox> secondAfter;
};

class TableOverlapsTest : public ::testing::TestWithParam<OverlapCase> {};

}  // namespace

// A table of three columns and six rows (y 100 to 168) with further lines: two table
// boxes that share a good part of their lines are one table, kept as the box holding
// more lines and widened over the other's lines beside its rows; tables side by side or
// one above the other stay two, and of two that share a row or a column only one keeps it.
TEST_P(TableOverlapsTest, OverlappingTablesSharingLinesAreOne) {
    const OverlapCase& c = GetParam();
    std::vector<TextCell> lines;
    addTable(lines, 100, 6);
    for (const BBox& box : c.more) addLine(lines, "more words here", box);
    std::vector<Cluster> detections = {detection(7, DocLabel::text, {50, 40, 410, 60}),
                                       detection(1, DocLabel::table, c.first, c.firstConfidence),
                                       detection(2, DocLabel::table, c.second, c.secondConfidence)};
    detections.insert(detections.end(), c.extra.begin(), c.extra.end());

    const std::vector<Cluster> result = TableOverlaps::kept(detections, lines);
    if (c.stays == 0) {
        ASSERT_EQ(result.size(), detections.size());
        detections[1].bbox = c.firstAfter.value_or(c.first);
        detections[2].bbox = c.secondAfter.value_or(c.second);
        for (std::size_t k = 0; k < result.size(); ++k) EXPECT_EQ(result[k].bbox, detections[k].bbox) << k;
        return;
    }
    ASSERT_EQ(result.size(), detections.size() - 1);
    EXPECT_EQ(result[0].id, 7);
    EXPECT_EQ(result[1].id, c.stays);
    EXPECT_EQ(result[1].bbox, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableOverlapsTest,
    ::testing::Values(
        // The first two columns and the last two: as many lines each, the more confident stays
        // and takes in the third column.
        OverlapCase{.name = "TableBoxedInTwoOverlappingHalves", .first = {45, 98, 265, 170},
                    .second = {195, 98, 415, 170}, .stays = 1, .kept = {45, 98, 410, 170}},
        OverlapCase{.name = "MoreConfidentSecondHalfStays", .first = {45, 98, 265, 170},
                    .second = {195, 98, 415, 170}, .firstConfidence = 0.6, .secondConfidence = 0.9,
                    .stays = 2, .kept = {50, 98, 415, 170}},
        // The whole table, and its middle column run on over a paragraph below: the whole
        // table holds more lines and stays as it is; the paragraph is not taken.
        OverlapCase{.name = "WholeTableAndAPieceRunningOnBelow", .first = {45, 98, 415, 170},
                    .second = {195, 98, 265, 230}, .more = {{200, 200, 260, 208}, {200, 212, 260, 220}},
                    .stays = 1, .kept = {45, 98, 415, 170}},
        // The dropped box's note beside the first row, which a footnote region holds, stays out.
        OverlapCase{.name = "LineHeldByAnotherRegionStaysOut", .first = {10, 98, 265, 170},
                    .second = {195, 98, 480, 170},
                    .more = {{15, 100, 45, 108}, {430, 100, 470, 108}, {430, 112, 470, 120}},
                    .extra = {detection(3, DocLabel::footnote, {12, 98, 48, 110})}, .stays = 2,
                    .kept = {50, 98, 480, 170}},
        OverlapCase{.name = "SideBySideWithoutSharedLines", .first = {45, 98, 170, 170},
                    .second = {190, 98, 415, 170}},
        OverlapCase{.name = "StackedWithoutSharedLines", .first = {45, 98, 415, 135},
                    .second = {45, 136, 415, 170}},
        // A table of three rows above whose box reaches over the lower table's first row:
        // three of the upper box's twelve lines, as far from its own rows as from the
        // lower table's; the upper box, holding fewer lines, gives the row up.
        OverlapCase{.name = "TouchingByOneRow", .first = {45, 62, 415, 110}, .second = {45, 98, 415, 170},
                    .more = {{50, 64, 110, 72}, {200, 64, 260, 72}, {350, 64, 410, 72},
                             {50, 76, 110, 84}, {200, 76, 260, 84}, {350, 76, 410, 84},
                             {50, 88, 110, 96}, {200, 88, 260, 96}, {350, 88, 410, 96}},
                    .firstAfter = BBox{45, 62, 415, 100}},
        // The same with a gap between the tables: the more confident upper box still gives
        // up the row that lies closer to the lower table's rows.
        OverlapCase{.name = "BoxReachingIntoTheNextTablesHeader", .first = {45, 38, 415, 110},
                    .second = {45, 98, 415, 170},
                    .more = {{50, 40, 110, 48}, {200, 40, 260, 48}, {350, 40, 410, 48},
                             {50, 52, 110, 60}, {200, 52, 260, 60}, {350, 52, 410, 60},
                             {50, 64, 110, 72}, {200, 64, 260, 72}, {350, 64, 410, 72}},
                    .firstAfter = BBox{45, 38, 415, 100}},
        // The lower box reaching up over the last of four rows above, which lie closer to it
        // than the lower table's first row.
        OverlapCase{.name = "BoxReachingOverTheTableAbovesLastRow", .first = {45, 38, 415, 86},
                    .second = {45, 74, 415, 170},
                    .more = {{50, 40, 110, 48}, {200, 40, 260, 48}, {350, 40, 410, 48},
                             {50, 52, 110, 60}, {200, 52, 260, 60}, {350, 52, 410, 60},
                             {50, 64, 110, 72}, {200, 64, 260, 72}, {350, 64, 410, 72},
                             {50, 76, 110, 84}, {200, 76, 260, 84}, {350, 76, 410, 84}},
                    .secondAfter = BBox{45, 84, 415, 170}},
        // A table of four columns to the right whose first column the left box reaches over.
        OverlapCase{.name = "BoxReachingOverTheNextTablesFirstColumn", .first = {45, 98, 495, 170},
                    .second = {445, 98, 675, 170},
                    .more = {{450, 100, 490, 108}, {510, 100, 550, 108}, {570, 100, 610, 108}, {630, 100, 670, 108},
                             {450, 112, 490, 120}, {510, 112, 550, 120}, {570, 112, 610, 120}, {630, 112, 670, 120},
                             {450, 124, 490, 132}, {510, 124, 550, 132}, {570, 124, 610, 132}, {630, 124, 670, 132},
                             {450, 136, 490, 144}, {510, 136, 550, 144}, {570, 136, 610, 144}, {630, 136, 670, 144},
                             {450, 148, 490, 156}, {510, 148, 550, 156}, {570, 148, 610, 156}, {630, 148, 670, 156},
                             {450, 160, 490, 168}, {510, 160, 550, 168}, {570, 160, 610, 168}, {630, 160, 670, 168}},
                    .firstAfter = BBox{45, 98, 450, 170}},
        OverlapCase{.name = "OneBelowItsThreshold", .first = {45, 98, 265, 170}, .second = {195, 98, 415, 170},
                    .secondConfidence = 0.4}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });
