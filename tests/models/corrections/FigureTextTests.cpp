/*
 * Checks FigureText::relabelled, which takes a page's detections and text lines and returns the
 * detections relabelled, dropped, trimmed or joined by new regions. Each table-driven test starts
 * from a page of body text held by a text detection with id 0. It then adds the lines a case needs
 * and places one picture or formula detection. Its loop compares the size of the returned list and
 * its ids, labels and boxes with the case. A separate test checks that a page of recognised lines
 * alone leaves its detections as given.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/FigureText.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

// A page of body text: twelve 10-point lines down the lower half of the page.
std::vector<TextCell> bodyLines() {
    std::vector<TextCell> lines;
    for (int k = 0; k < 12; ++k) {
        // Tops run 500, 514, … 654, so the last line ends at 664, inside the body detection {50,
        // 500, 550, 670} that every case puts first.
        const double top = 500 + k * 14.0;
        // The cell's index is its position in the vector, so indexes start at 0 and follow the
        // order of the lines.
        lines.push_back({static_cast<int>(lines.size()), "body text line", {50, top, 550, top + 10}, 1, false});
    }
    return lines;
}

// Full-width 10-point lines every 14 points from `top`: a paragraph.
void addProse(std::vector<TextCell>& lines, double top, int count, bool fromOCR = false) {
    // With top 102 and count 10 the last line spans 228 to 238, so ten lines fit inside a box from
    // 100 to 240, and each line runs 60 to 540 across.
    for (int k = 0; k < count; ++k) addLine(lines, "words of a sentence", {60, top + k * 14, 540, top + k * 14 + 10}, fromOCR);
}

// One detection to place, by label and box, plus a function that adds that case's lines to the
// body lines.
struct Case {
    std::string name;
    DocLabel label;
    BBox box;
    // A plain function pointer, so each case's lambda must capture nothing.
    void (*fill)(std::vector<TextCell>&);
    std::optional<DocLabel> expected;  // none: the detection is dropped
};

}  // namespace

// Pictures whose text-layer lines lie in rows and columns are tables; pictures mostly
// covered by lines are text (dropped, or a title when a few big lines); figures with sparse labels, no text or only recognised text stay pictures;
// formulas without any mathematical symbol are text.
TEST(FigureText, RegionsThatHoldThePagesOwnText) {
    const std::vector<Case> cases = {
        {"ProseParagraphs", DocLabel::picture, {55, 100, 545, 240},
         [](std::vector<TextCell>& l) { addProse(l, 102, 10); }, std::nullopt},
        {"TableOfText", DocLabel::picture, {50, 100, 550, 300},
         [](std::vector<TextCell>& l) {
             // Sixteen rows of four cells, 12 points apart down and 125 across; the last row spans
             // 282 to 291, inside the box's bottom of 300.
             for (int row = 0; row < 16; ++row) {
                 for (int col = 0; col < 4; ++col)
                     addLine(l, "cell", {60.0 + col * 125, 102.0 + row * 12, 150.0 + col * 125, 111.0 + row * 12});
             }
         },
         DocLabel::table},
        {"SparseTableOfNumbers", DocLabel::picture, {50, 100, 550, 400},
         [](std::vector<TextCell>& l) {
             // Twenty rows of six 20-point-wide numbers every 80 points, so most of the box stays
             // empty; the last row ends at 378 of 400.
             for (int row = 0; row < 20; ++row) {
                 for (int col = 0; col < 6; ++col)
                     addLine(l, "12.5", {60.0 + col * 80, 104.0 + row * 14, 80.0 + col * 80, 112.0 + row * 14});
             }
         },
         DocLabel::table},
        {"BigTextInALooseBox", DocLabel::picture, {40, 60, 560, 330},
         [](std::vector<TextCell>& l) { addLine(l, "Big Text", {100, 100, 420, 200}); }, DocLabel::title},
        {"BigTitle", DocLabel::picture, {60, 100, 500, 150},
         [](std::vector<TextCell>& l) { addLine(l, "Annual Report", {70, 108, 480, 140}); }, DocLabel::title},
        {"ManyBigLinesAreNoTitle", DocLabel::picture, {60, 100, 500, 260},
         [](std::vector<TextCell>& l) {
             // Five 26-point lines every 30 points: unlike the single big lines above, the
             // expected result drops this detection.
             for (int k = 0; k < 5; ++k) addLine(l, "Large print", {70, 104.0 + k * 30, 480, 130.0 + k * 30});
         },
         std::nullopt},
        {"ChartWithLabels", DocLabel::picture, {100, 100, 500, 400},
         [](std::vector<TextCell>& l) {
             // Six tick labels every 50 points down the left edge, a line near the bottom from 385
             // to 395 and a two-by-three block of short entries; with these the box must stay a
             // picture with its box unchanged.
             for (int k = 0; k < 6; ++k) addLine(l, std::to_string(k * 10), {104, 110.0 + k * 50, 120, 118.0 + k * 50});
             addLine(l, "Revenue by year", {250, 385, 350, 395});
             for (int row = 0; row < 2; ++row) {
                 for (int col = 0; col < 3; ++col)
                     addLine(l, "North", {300.0 + col * 60, 120.0 + row * 12, 330.0 + col * 60, 128.0 + row * 12});
             }
         },
         DocLabel::picture},
        {"Photo", DocLabel::picture, {100, 100, 500, 400}, [](std::vector<TextCell>&) {}, DocLabel::picture},
        {"TypesetMathematics", DocLabel::picture, {55, 100, 545, 240},
         [](std::vector<TextCell>& l) {
             // Ten lines placed like the prose cases but holding different text; the case expects
             // the picture to stay.
             for (int k = 0; k < 10; ++k) addLine(l, "\xEF\xBF\xBD fdA Vi", {60, 102.0 + k * 14, 540, 112.0 + k * 14});
         },
         DocLabel::picture},
        {"RecognisedProse", DocLabel::picture, {55, 100, 545, 240},
         [](std::vector<TextCell>& l) { addProse(l, 102, 10, true); }, DocLabel::picture},
        {"ProseBesideTheBox", DocLabel::picture, {55, 100, 250, 240},
         [](std::vector<TextCell>& l) { addProse(l, 102, 10); }, DocLabel::picture},
        {"FormulaOfWords", DocLabel::formula, {70, 100, 200, 112},
         [](std::vector<TextCell>& l) { addLine(l, "October 14, 1998", {72, 101, 190, 111}); }, DocLabel::text},
        {"DiagramLabelsInAFormula", DocLabel::formula, {70, 100, 200, 130},
         [](std::vector<TextCell>& l) {
             // Two short lines inside a formula box; the expected result keeps the formula label.
             addLine(l, "g\xE2\x97\xA6" "f", {72, 101, 100, 111});
             addLine(l, "Y g Z", {72, 118, 190, 128});
         },
         DocLabel::formula},
        {"FormulaWithOperator", DocLabel::formula, {70, 100, 200, 112},
         [](std::vector<TextCell>& l) { addLine(l, "q = 1 - p", {72, 101, 190, 111}); }, DocLabel::formula},
        {"FormulaWithGreekLetter", DocLabel::formula, {70, 100, 200, 112},
         [](std::vector<TextCell>& l) { addLine(l, "\xCE\xB3(t) in X", {72, 101, 190, 111}); }, DocLabel::formula},
        {"FormulaWithoutText", DocLabel::formula, {70, 100, 200, 112}, [](std::vector<TextCell>&) {},
         DocLabel::formula},
    };
    // Each case gets a fresh copy of the body lines, so lines added by one case never reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextCell> lines = bodyLines();
        c.fill(lines);
        // The body detection comes first and the case's detection second with id 1; result[0] must
        // stay text in every case.
        const std::vector<Cluster> detections = {detection(0, DocLabel::text, {50, 500, 550, 670}),
                                                 detection(1, c.label, c.box)};
        const std::vector<Cluster> result = FigureText::relabelled(detections, lines);
        // A failed ASSERT returns from the whole test, so later cases are skipped rather than
        // reading an empty result.
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(result[0].label, DocLabel::text);
        // A case without an expected label wants the detection gone, leaving only the body text.
        if (!c.expected) {
            EXPECT_EQ(result.size(), 1u);
            continue;
        }
        // Otherwise the case's detection must keep id 1 and its box; only its label may change.
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[1].id, 1);
        EXPECT_EQ(result[1].label, *c.expected);
        EXPECT_EQ(result[1].bbox, c.box);
    }
}

// A page whose text was recognised leaves every detection as it is.
TEST(FigureText, RecognisedPageChangesNothing) {
    // No body lines here: every line on the page is recognised prose.
    std::vector<TextCell> lines;
    addProse(lines, 102, 10, true);
    // A picture over the recognised prose and a formula below it; both must come back with the
    // labels given.
    const std::vector<Cluster> detections = {detection(1, DocLabel::picture, {55, 100, 545, 240}),
                                             detection(2, DocLabel::formula, {60, 300, 200, 312})};
    const std::vector<Cluster> result = FigureText::relabelled(detections, lines);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].label, DocLabel::picture);
    EXPECT_EQ(result[1].label, DocLabel::formula);
}

namespace {

// A region expected beside the picture, by label and box.
struct Region {
    DocLabel label;
    BBox box;
};

// A case for the chart at {100, 100, 500, 400}: the lines to add, the picture box expected
// afterwards and the regions expected to be split off, in result order.
struct EdgeCase {
    std::string name;
    void (*fill)(std::vector<TextCell>&);
    std::optional<BBox> picture;  // none: nothing of the picture is left
    std::vector<Region> added;
};

// Tick labels down the left edge of the chart {100, 100, 500, 400}.
void addTicks(std::vector<TextCell>& lines) {
    // Tops 140, 180, … 300, each label 16 points wide at the chart's left edge, all well inside
    // the box.
    for (int k = 0; k < 5; ++k) addLine(lines, std::to_string(k * 10), {104, 140.0 + k * 40, 120, 148.0 + k * 40});
}

}  // namespace

// A figure's box that takes in the caption or a prose line of the page around it gives
// that text back as a region of its own and keeps the band between; its own labels
// stay inside.
TEST(FigureText, FiguresGiveBackThePagesText) {
    // The trimmed picture box meets the split-off text: CaptionBelow's caption starts at 370, so
    // the picture ends at 370, and the caption's region spans both its lines, 370 to 393.
    const std::vector<EdgeCase> cases = {
        {"CaptionBelow",
         [](std::vector<TextCell>& l) {
             addTicks(l);
             addLine(l, "Figure 2. Revenue by year for the three divisions", {110, 370, 490, 380});
             addLine(l, "and the online shop.", {110, 383, 300, 393});
         },
         BBox{100, 100, 500, 370}, {{DocLabel::caption, {110, 370, 490, 393}}}},
        {"CaptionAbove",
         [](std::vector<TextCell>& l) {
             addLine(l, "Fig. 3: Map of the northern region", {110, 102, 400, 112});
             addTicks(l);
         },
         BBox{100, 112, 500, 400}, {{DocLabel::caption, {110, 102, 400, 112}}}},
        {"ProseAboveAndBelow",
         [](std::vector<TextCell>& l) {
             // Both prose lines run 102 to 498, almost the chart's full width, unlike the narrow
             // tick labels.
             addLine(l, "the last line of the paragraph above runs into the box", {102, 102, 498, 112});
             addTicks(l);
             addLine(l, "and the paragraph below it starts right under the chart", {102, 388, 498, 398});
         },
         BBox{100, 112, 500, 388},
         {{DocLabel::text, {102, 102, 498, 112}}, {DocLabel::text, {102, 388, 498, 398}}}},
        {"AxisTitleAndTicksStay",
         [](std::vector<TextCell>& l) {
             // An axis title at the bottom and a line near the top, both narrow and inside the
             // chart, so nothing is split off and the box stays whole.
             addTicks(l);
             addLine(l, "Year of the survey", {260, 386, 340, 396});
             addLine(l, "Table rows per year", {130, 105, 260, 115});
         },
         BBox{100, 100, 500, 400}, {}},
    };
    // Same page setup as the first test, but the picture takes id 4 so that split-off regions can
    // be told apart by id.
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextCell> lines = bodyLines();
        c.fill(lines);
        const std::vector<Cluster> detections = {detection(0, DocLabel::text, {50, 500, 550, 670}),
                                                 detection(4, DocLabel::picture, {100, 100, 500, 400})};
        const std::vector<Cluster> result = FigureText::relabelled(detections, lines);
        std::optional<BBox> picture;
        std::vector<Cluster> added;
        // The picture is found by id 4 wherever it sits in the result; every other cluster except
        // the body text counts as added, in result order.
        for (const Cluster& cluster : result) {
            if (cluster.id == 4) {
                EXPECT_EQ(cluster.label, DocLabel::picture);
                picture = cluster.bbox;
            } else if (cluster.id != 0) {
                added.push_back(cluster);
            }
        }
        // An empty optional here means no cluster with id 4 came back.
        EXPECT_EQ(picture, c.picture);
        ASSERT_EQ(added.size(), c.added.size());
        for (std::size_t k = 0; k < added.size(); ++k) {
            EXPECT_EQ(added[k].label, c.added[k].label);
            EXPECT_EQ(added[k].bbox, c.added[k].box);
            // New regions must take ids above the picture's, so they never clash with the given
            // ids 0 and 4.
            EXPECT_GT(added[k].id, 4);
        }
    }
}
