#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/TableSplits.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

constexpr double pitch = 8;  // points from one row's top to the next, rows 7 points high

// A listing of `rows` rows from y = 100: a name at the left edge, a city at x 200 and
// an amount right-aligned at x 500.
void addRows(std::vector<TextCell>& lines, int rows) {
    for (int r = 0; r < rows; ++r) {
        const double top = 100 + r * pitch;
        addLine(lines, "NAME " + std::to_string(r), {50, top, 110, top + 7});
        addLine(lines, "CITY", {200, top, 230, top + 7});
        addLine(lines, "$1" + std::to_string(r) + ".00", {480, top, 500, top + 7});
    }
}

struct SplitCase {
    std::string name;
    bool keepRows = true;           // rows 4 and 5, between the two pieces
    std::vector<BBox> between;      // further lines between the pieces
    std::vector<Cluster> extra;     // detections beside the two pieces
    double lowerTop = 100 + 6 * pitch;
    double lowerRight = 500;
    double upperConfidence = 0.65;
    bool joined = false;
};

class TableSplitsTest : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

// A 12-row listing detected as rows 0-3 and rows 6-11: the rows between belong to the
// table when they keep to its columns and nothing else claims them; white space, a
// caption, a centred heading, a different width or a doubtful piece keep the two
// tables apart.
TEST_P(TableSplitsTest, PiecesOfOneListingAreJoined) {
    const SplitCase& c = GetParam();
    std::vector<TextCell> lines;
    addRows(lines, 12);
    if (!c.keepRows)
        std::erase_if(lines, [](const TextCell& line) { return line.bbox.t >= 100 + 4 * pitch && line.bbox.t < 100 + 6 * pitch; });
    for (const BBox& box : c.between) addLine(lines, "between", box);
    std::vector<Cluster> detections = {detection(7, DocLabel::text, {50, 40, 500, 60}),
                                       detection(1, DocLabel::table, {50, 100, 500, 100 + 4 * pitch - 1}, c.upperConfidence),
                                       detection(2, DocLabel::table, {50, c.lowerTop, c.lowerRight, 100 + 12 * pitch - 1}, 0.89)};
    detections.insert(detections.end(), c.extra.begin(), c.extra.end());

    const std::vector<Cluster> result = TableSplits::joined(detections, lines);
    if (!c.joined) {
        ASSERT_EQ(result.size(), detections.size());
        EXPECT_EQ(result[1].bbox, detections[1].bbox);
        EXPECT_EQ(result[2].bbox, detections[2].bbox);
        return;
    }
    ASSERT_EQ(result.size(), detections.size() - 1);
    EXPECT_EQ(result[0].id, 7);
    EXPECT_EQ(result[1].id, 1);
    EXPECT_EQ(result[1].bbox, (BBox{50, 100, c.lowerRight, 100 + 12 * pitch - 1}));
    EXPECT_DOUBLE_EQ(result[1].confidence, 0.89);
}

constexpr double gapTop = 100 + 4 * pitch;  // where row 4 would start

INSTANTIATE_TEST_SUITE_P(
    Cases, TableSplitsTest,
    ::testing::Values(
        SplitCase{.name = "RowsBetweenOnTheColumns", .joined = true},
        SplitCase{.name = "CutBetweenTwoRows", .lowerTop = gapTop, .joined = true},
        SplitCase{.name = "WrappedCellBetween", .keepRows = false,
                  .between = {{50, gapTop, 110, gapTop + 7}, {200, gapTop + 8, 240, gapTop + 15}}, .joined = true},
        SplitCase{.name = "SlightlyNarrowerPiece", .lowerRight = 505, .joined = true},
        SplitCase{.name = "WhiteSpaceWiderThanALine", .keepRows = false},
        SplitCase{.name = "CaptionBetween", .keepRows = false, .between = {{50, gapTop + 4, 300, gapTop + 11}},
                  .extra = {detection(3, DocLabel::caption, {45, gapTop, 310, gapTop + 15})}},
        SplitCase{.name = "CentredHeadingBetween", .keepRows = false, .between = {{150, gapTop + 4, 400, gapTop + 11}}},
        SplitCase{.name = "DifferentWidths", .lowerRight = 560},
        SplitCase{.name = "UpperPieceBelowThreshold", .upperConfidence = 0.4}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });
