/*
 * Checks how RunningHeaders::corrected relabels and widens page-header and page-footer detections
 * on a 792-point page. It tells a real running header from a body line by type size, by the gap to
 * the body below or above, and by a figure right underneath. Each case builds its lines with
 * addLine and addBody and checks the label of the first detection. A second test checks that
 * header and footer boxes grow over lines next to them that they missed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/RunningHeaders.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

// Body lines of 10 points on a pitch of 12 from `top`, each 430 points wide.
void addBody(std::vector<TextCell>& lines, double top, int count) {
    // Line i spans top + 12i to top + 12i + 10, so consecutive lines are 2 points apart; with top
    // 300 and count 3 the lines start at 300, 312 and 324, and the last ends at 334.
    for (int i = 0; i < count; ++i) {
        addLine(lines, "the shops in the north sold more than in any quarter before, while the south",
                {72, top + 12 * i, 502, top + 12 * i + 10});
    }
}

}  // namespace

// A header or footer box on a body line becomes text; real running headers and footers stay.
TEST(RunningHeaders, BodyLinesTakenForHeadersAreText) {
    struct Case {
        std::string name;
        std::vector<TextCell> lines;
        std::vector<Cluster> detections;
        DocLabel label;  // of the first detection after the correction
    };
    std::vector<Case> cases;
    {
        // The header line (336 to 346) has body type and sits 2 points below the body ending at
        // 334 and 2 points above the body starting at 348, exactly on the body's pitch, so it
        // should read as one more body line.
        Case c{"BodyLineBetweenBodyLines", {}, {}, DocLabel::text};
        addBody(c.lines, 300, 3);
        addLine(c.lines, "Sales by quarter, in thousands of euros, before tax", {72, 336, 400, 346});
        addBody(c.lines, 348, 3);
        c.detections = {detection(1, DocLabel::pageHeader, {70, 335, 402, 347}, 0.54)};
        cases.push_back(c);
    }
    {
        // The header box ends at 72 and the picture starts at 76, so the line sits right on top of
        // its figure and becomes text despite confidence 0.9.
        Case c{"FirstLineRightAboveItsFigure", {}, {}, DocLabel::text};
        addLine(c.lines, "Test of figures", {72, 60, 160, 70});
        addBody(c.lines, 400, 3);
        c.detections = {detection(1, DocLabel::pageHeader, {70, 58, 162, 72}, 0.9),
                        detection(2, DocLabel::picture, {72, 76, 500, 380})};
        cases.push_back(c);
    }
    {
        // The header's type is 8 points against the body's 10, even though the body starts only 12
        // points below it.
        Case c{"RunningHeaderInSmallType", {}, {}, DocLabel::pageHeader};
        addLine(c.lines, "Household Finance and Consumption Survey", {72, 40, 300, 48});
        addBody(c.lines, 60, 5);
        c.detections = {detection(1, DocLabel::pageHeader, {70, 38, 302, 50})};
        cases.push_back(c);
    }
    {
        // Body-sized type here, but 30 points lie between the header's bottom (50) and the body
        // (80), against the body's own 2-point gaps.
        Case c{"RunningHeaderInBodyTypeAboveAGap", {}, {}, DocLabel::pageHeader};
        addLine(c.lines, "Household Finance and Consumption Survey", {72, 40, 300, 50});
        addBody(c.lines, 80, 5);
        c.detections = {detection(1, DocLabel::pageHeader, {70, 38, 302, 52})};
        cases.push_back(c);
    }
    {
        // The body ends at 658 and the footer starts at 740, an 82-point gap.
        Case c{"RunningFooterBelowAGap", {}, {}, DocLabel::pageFooter};
        addBody(c.lines, 600, 5);
        addLine(c.lines, "Page 3", {280, 740, 320, 750});
        c.detections = {detection(1, DocLabel::pageFooter, {278, 738, 322, 752})};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto corrected = RunningHeaders::corrected(c.detections, c.lines, 792);
        // Equal sizes show the correction neither drops nor adds detections; only labels are
        // compared.
        ASSERT_EQ(corrected.size(), c.detections.size());
        EXPECT_EQ(corrected[0].label, c.label);
    }
}

// A header's or footer's line that its box missed joins it; a body line below the band does not.
TEST(RunningHeaders, LooseLinesThatContinueAHeaderJoinIt) {
    std::vector<TextCell> lines;
    addLine(lines, "Internal Memorandum", {72, 30, 200, 38});
    addLine(lines, "Finance Office - Confidential", {72, 40, 240, 48});
    addBody(lines, 110, 4);
    addLine(lines, "Page 2 of 9", {72, 737, 140, 745});
    addLine(lines, "Printed on recycled paper", {72, 747, 220, 755});
    const auto corrected = RunningHeaders::corrected(
        {detection(1, DocLabel::pageHeader, {70, 28, 202, 39}), detection(2, DocLabel::pageFooter, {70, 745, 222, 756})},
        lines, 792);
    ASSERT_EQ(corrected.size(), 2u);
    EXPECT_EQ(corrected[0].label, DocLabel::pageHeader);
    // The header grows to take in the "Finance Office" line (72 to 240, 40 to 48): its right edge
    // goes from 202 to 240 and its bottom from 39 to 48. The body from 110 stays out.
    EXPECT_EQ(corrected[0].bbox, (BBox{70, 28, 240, 48}));
    EXPECT_EQ(corrected[1].label, DocLabel::pageFooter);
    // The footer's top moves from 745 up to 737 to take in "Page 2 of 9". Its right edge stays 222
    // because that line ends at 140.
    EXPECT_EQ(corrected[1].bbox, (BBox{70, 737, 222, 756}));
}
