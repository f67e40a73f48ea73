#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/TableRows.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

// Six body rows from y = 100, 8 points apart and 7 high: a name at x 50, a city at x
// 200 and an amount right-aligned at x 500; the detected box holds them all.
std::vector<TextCell> bodyRows() {
    std::vector<TextCell> lines;
    for (int r = 0; r < 6; ++r) {
        const double top = 100 + r * 8;
        addLine(lines, "NAME " + std::to_string(r), {50, top, 110, top + 7});
        addLine(lines, "CITY", {200, top, 230, top + 7});
        addLine(lines, "$1" + std::to_string(r) + ".00", {480, top, 500, top + 7});
    }
    return lines;
}

struct RowCase {
    std::string name;
    std::vector<std::pair<std::string, BBox>> above;  // lines above the box
    std::vector<Cluster> extra;                       // detections beside the table
    double top = 100;                                 // the grown box's top, 100 when nothing is taken
};

class TableRowsTest : public ::testing::TestWithParam<RowCase> {};

}  // namespace

// A header row (or two) right above the box, on the table's column edges, joins it; a
// caption, a heading across the columns, a paragraph, a row with its own region, a
// row off the columns or one a blank line away stays out.
TEST_P(TableRowsTest, RowsRightAboveJoinTheTable) {
    const RowCase& c = GetParam();
    std::vector<TextCell> lines = bodyRows();
    for (const auto& [text, box] : c.above) addLine(lines, text, box);
    std::vector<Cluster> detections = {detection(1, DocLabel::table, {50, 100, 500, 147}, 0.9)};
    detections.insert(detections.end(), c.extra.begin(), c.extra.end());

    const std::vector<Cluster> result = TableRows::grown(detections, lines);
    ASSERT_EQ(result.size(), detections.size());
    EXPECT_EQ(result[0].bbox, (BBox{50, c.top, 500, 147}));
    for (std::size_t k = 1; k < result.size(); ++k) EXPECT_EQ(result[k].bbox, detections[k].bbox);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRowsTest,
    ::testing::Values(
        RowCase{.name = "HeaderRow",
                .above = {{"Name", {50, 92, 80, 99}}, {"City", {200, 92, 222, 99}}, {"Amount", {466, 92, 500, 99}}},
                .top = 92},
        RowCase{.name = "HeaderOfTwoLines",
                .above = {{"Physician", {50, 84, 90, 91}}, {"City /", {200, 84, 225, 91}},
                          {"Amount", {466, 84, 500, 91}}, {"name", {50, 92, 75, 99}}, {"State", {200, 92, 222, 99}}},
                .top = 84},
        RowCase{.name = "CaptionOnTheFirstColumn", .above = {{"Table 2. Payments", {50, 92, 140, 99}}}},
        RowCase{.name = "CaptionRegion",
                .above = {{"Table", {50, 92, 75, 99}}, {"Payments", {200, 92, 240, 99}}},
                .extra = {detection(2, DocLabel::caption, {45, 90, 250, 100}, 0.6)}},
        RowCase{.name = "Paragraph",
                .above = {{"the payments listed below were", {50, 92, 190, 99}},
                          {"made in the year to December", {200, 92, 330, 99}}}},
        RowCase{.name = "OffTheColumns", .above = {{"Name", {60, 92, 90, 99}}, {"City", {260, 92, 282, 99}}}},
        RowCase{.name = "HeadingAcrossTheColumns",
                .above = {{"Name", {50, 92, 80, 99}}, {"PAYMENTS IN THE YEAR", {200, 92, 560, 99}}}},
        RowCase{.name = "LastRowOfATableAbove",
                .above = {{"Name", {50, 92, 80, 99}}, {"City", {200, 92, 222, 99}}, {"Amount", {466, 92, 500, 99}}},
                .extra = {detection(2, DocLabel::table, {50, 70, 500, 99.5}, 0.9)}},
        RowCase{.name = "HeaderRowInAWeakTableBox",
                .above = {{"Name", {50, 92, 80, 99}}, {"City", {200, 92, 222, 99}}, {"Amount", {466, 92, 500, 99}}},
                .extra = {detection(2, DocLabel::table, {50, 70, 500, 99.5}, 0.3)},
                .top = 92},
        RowCase{.name = "BlankLineBetween",
                .above = {{"Name", {50, 84, 80, 91}}, {"City", {200, 84, 222, 91}}}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });
