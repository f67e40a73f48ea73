/*
 * Tests the growing of a picture box over the chart labels around it, and the text rule for stroke
 * fragments. Each case puts one picture detection over a fixed 400 × 300 point plot, adds further
 * detections and recognised lines, and runs ChartLabels::joined. The test then checks that only
 * the picture's box changed, and that it changed to the expected box. A separate test bounds the
 * growth by the page area.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/ChartLabels.h"

using namespace ce;
using ce::testing::detection;

namespace {

// The plot of a chart as the layout model boxes it: 400 x 300 points.
const BBox plot = {100, 100, 500, 400};

// fromOCR defaults to true. Cases set it false for a line taken from the text layer, which must
// not be taken in.
struct Line {
    std::string text;
    BBox box;
    bool fromOCR = true;
};

// pictureConfidence defaults to 0.8. The weak-picture case lowers it to 0.4 to show that a
// low-confidence picture is not grown.
struct Case {
    std::string name;
    std::vector<Line> lines;
    std::vector<Cluster> others;  // further detections of the page
    BBox expected;                // the picture's box afterwards
    double pictureConfidence = 0.8;
};

// Each line becomes a cell indexed by its position, with a fixed confidence of 0.9 and its fromOCR
// flag.
std::vector<TextCell> cellsOf(const std::vector<Line>& lines) {
    std::vector<TextCell> cells;
    for (const Line& line : lines)
        cells.push_back({static_cast<int>(cells.size()), line.text, line.box, 0.9, line.fromOCR});
    return cells;
}

}  // namespace

// A picture takes in the short recognised lines along its edges that no region of the
// page's text holds: tick labels, axis titles, a legend and what recognition makes of
// the strokes beside it; prose, captions, headings, lines of paragraphs and text-layer
// lines stay outside, and so do labels too far away.
TEST(ChartLabels, PictureTakesInTheLabelsAlongItsEdges) {
    // For example, tick labels at x 75 to 90 sit left of the plot's left edge at 100, so the
    // picture's left edge moves to 75 and the rest of the box is unchanged.
    const std::vector<Case> cases = {
        {"TickLabelsLeftOfThePlot",
         {{"40", {75, 100, 90, 110}}, {"30", {75, 200, 90, 210}}, {"20", {75, 300, 90, 310}}},
         {},
         {75, 100, 500, 400}},
        {"AxisTitleBelowTheTickLabels",
         {{"2015 2016 2017 2018", {150, 405, 450, 415}}, {"Share of households (%)", {150, 420, 300, 430}}},
         {},
         {100, 100, 500, 430}},
        {"RecognisedLegendSetApartWithItsSwatches",
         {{"=== Male === Female", {300, 50, 450, 62}}},
         {},
         {100, 50, 500, 400}},
        {"MarkersReadAsLettersAboveThePlot", {{"o", {250, 60, 258, 68}}}, {}, {100, 60, 500, 400}},
        {"TickLabelOfTheTextLayerStays", {{"40", {75, 100, 90, 110}, false}}, {}, plot},
        {"LegendWithoutFragmentsSetApartStays", {{"Male Female", {300, 50, 450, 62}}}, {}, plot},
        {"LabelHeldByWeakTextDetectionJoins",
         {{"Urban Rural", {300, 80, 400, 90}}},
         {detection(1, DocLabel::text, {295, 78, 405, 92}, 0.4)},
         {100, 80, 500, 400}},
        {"LabelsMarkedAsPageHeaderJoin",
         {{"Urban Rural", {300, 80, 400, 90}}},
         {detection(1, DocLabel::pageHeader, {295, 78, 405, 92}, 0.66)},
         {100, 80, 500, 400}},
        {"ProseBelowStays",
         {{"The survey asked students about their mood over the past year.", {100, 410, 480, 420}}},
         {},
         plot},
        {"CaptionBelowStays", {{"Figure 3. Symptoms", {100, 410, 220, 420}}}, {}, plot},
        {"HeadingAboveStays",
         {{"Results", {100, 80, 160, 92}}},
         {detection(1, DocLabel::sectionHeader, {98, 78, 162, 94})},
         plot},
        {"ShortLastLineOfAParagraphBesideStays",
         {{"the survey asked students about their mood and the", {505, 370, 700, 380}},
          {"results.", {505, 385, 540, 395}}},
         {detection(1, DocLabel::text, {503, 368, 702, 397})},
         plot},
        {"CaptionContinuationStays",
         {{"Figure 3. Symptoms reported by", {100, 410, 300, 420}}, {"sex.", {100, 422, 125, 432}}},
         {detection(1, DocLabel::caption, {98, 408, 302, 434}, 0.55)},
         plot},
        {"CaptionTextBesideItsLabelStays",
         {{"Figure 1-1", {100, 410, 150, 420}}, {"Processor units", {170, 410, 300, 420}}},
         {},
         plot},
        {"SpecLinesBesideAPhotoInAKeptTextRegionStay",
         {{"Weight 2.4 kg", {510, 120, 580, 130}}, {"Seat 45 x 42 cm", {510, 135, 590, 145}},
          {"Frame: steel", {510, 150, 570, 160}}, {"Price 49 EUR", {510, 165, 570, 175}},
          {"Colour: forest green", {510, 180, 595, 190}}},
         {detection(1, DocLabel::text, {505, 115, 598, 195}, 0.7)},
         plot},
        {"LinesOfAKeptListStay",
         {{"- Weight 2.4 kg", {510, 120, 580, 130}}, {"- Frame: steel", {510, 135, 575, 145}}},
         {detection(1, DocLabel::listItem, {505, 118, 582, 132}, 0.7),
          detection(2, DocLabel::listItem, {505, 133, 577, 147}, 0.7)},
         plot},
        {"LinesOfAKeptKeyValueRegionStay",
         {{"Weight", {510, 120, 540, 130}}, {"2.4 kg", {550, 120, 580, 130}}},
         {detection(1, DocLabel::keyValueRegion, {505, 115, 585, 135}, 0.7)},
         plot},
        {"LabelFarAwayStays", {{"40", {40, 100, 55, 110}}}, {}, plot},
        {"LineReachingPastThePlotStays", {{"Urban Rural", {40, 80, 200, 90}}}, {}, plot},
        {"WeakPictureIsNotGrown", {{"40", {75, 100, 90, 110}}}, {}, plot, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is always index 0 with ID 0, and the case's detections follow it in their
        // given order.
        std::vector<Cluster> detections = {detection(0, DocLabel::picture, plot, c.pictureConfidence)};
        detections.insert(detections.end(), c.others.begin(), c.others.end());
        // The page is 600 × 800 points in every case, large enough that the nine-tenths limit does
        // not come into play.
        const std::vector<Cluster> result = ChartLabels::joined(detections, cellsOf(c.lines), 600, 800);
        // The result keeps the size and order of the detections. Every detection other than the
        // picture must keep its box.
        ASSERT_EQ(result.size(), detections.size());
        EXPECT_EQ(result[0].bbox, c.expected);
        for (std::size_t k = 1; k < result.size(); ++k) EXPECT_EQ(result[k].bbox, detections[k].bbox);
    }
}

// Post-processing drops a picture covering more than nine tenths of the page, so a label
// that would take it there stays outside.
TEST(ChartLabels, PictureGrowsToNineTenthsOfThePageAtMost) {
    // The picture is 480 × 375 = 180,000 square points. On a 500 × 400 page that is exactly nine
    // tenths, and taking in the label at x 0 would make it 490 × 375 = 183,750, so it stays.
    const std::vector<Cluster> detections = {detection(0, DocLabel::picture, {10, 10, 490, 385})};
    const std::vector<TextCell> lines = cellsOf({{"40", {0, 10, 8, 20}}});
    EXPECT_EQ(ChartLabels::joined(detections, lines, 500, 400)[0].bbox, (BBox{10, 10, 490, 385}));
    // On a 500 × 420 page, nine tenths is 189,000, so the grown 183,750 fits and the left edge
    // moves to 0.
    EXPECT_EQ(ChartLabels::joined(detections, lines, 500, 420)[0].bbox, (BBox{0, 10, 490, 385}));
}

TEST(ChartLabels, StrokeFragmentsAreRunsWithoutADigitAndAtMostOneLetter) {
    struct Fragment {
        const char* text;
        bool expected;
    };
    // "it _}" and "it_}" differ only by a space, so the text is judged in its space-separated
    // runs. Empty and blank texts hold no fragment.
    for (const Fragment& f : std::vector<Fragment>{{"=== Male", true},
                                                   {"o o a D", true},
                                                   {"it _}", true},
                                                   {"@ Urban", true},
                                                   {"e] | |", true},
                                                   {"Male Female", false},
                                                   {"2015 2016", false},
                                                   {"10%", false},
                                                   {"it_}", false},
                                                   {"", false},
                                                   {"   ", false}}) {
        EXPECT_EQ(ChartLabels::holdsStrokeFragment(f.text), f.expected) << '"' << f.text << '"';
    }
}
