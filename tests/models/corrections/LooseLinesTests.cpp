/*
 * Checks LooseLines::grouped, which returns the given detections followed by new text detections
 * for the lines that none of them holds. A helper reads each new detection back as the indexes of
 * the lines it covers, so each case states its expected paragraphs as lists of line indexes. One
 * test covers how lines split into paragraphs. The other checks that lines held by a detection
 * stay out of every group and that the held detection's box comes back as given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/LooseLines.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

// fromOCR defaults to false, so only cases that set it give recognised lines.
struct Line {
    std::string text;
    double l, t, r, size;  // left, top and right edge, type size (line height) in points
    bool fromOCR = false;
};

// The indexes of the lines that each new detection holds, in the order of the new detections.
std::vector<std::vector<int>> groupsOf(const std::vector<Cluster>& detections, std::size_t given,
                                       const std::vector<TextCell>& lines) {
    std::vector<std::vector<int>> groups;
    // Detections from index given onward are the new ones, and each must be labelled text.
    for (std::size_t i = given; i < detections.size(); ++i) {
        EXPECT_EQ(detections[i].label, DocLabel::text);
        std::vector<int> held;
        for (const TextCell& line : lines) {
            // A line counts as held when at least half its area lies in the detection: a 448-by-10
            // line needs 2240 square points inside.
            if (line.bbox.intersectionArea(detections[i].bbox) >= 0.5 * line.bbox.area()) held.push_back(line.index);
        }
        groups.push_back(held);
    }
    return groups;
}

std::vector<TextCell> linesOf(const std::vector<Line>& given) {
    std::vector<TextCell> lines;
    // Cells are added in the order given, so their indexes follow the case's list, and each box
    // ends at t + size.
    for (const Line& line : given) addLine(lines, line.text, {line.l, line.t, line.r, line.t + line.size}, line.fromOCR);
    return lines;
}

}  // namespace

// Lines that no detection holds come out as the paragraphs a reader sees: one group per
// paragraph, never across a column gap, a change of type, a list marker or a caption label.
TEST(LooseLines, GroupsLinesIntoParagraphs) {
    struct Case {
        std::string name;
        std::vector<Line> lines;
        std::vector<std::vector<int>> groups;
    };
    const std::vector<Case> cases = {
        {"ParagraphCutIntoLines",
         {{"Due to item non-response, the SAVE data set is imputed using an iterative multiple", 72, 100, 520, 10},
          {"imputation procedure based on a Markov-Chain Monte-Carlo method (Schunk (2008)). The", 72, 112, 519, 10},
          {"rest of the data is kept as it was.", 72, 124, 250, 10}},
         {{0, 1, 2}}},
        {"FirstLineIndentStartsEachParagraph",
         {{"The quarterly figures show that the shops in the north sold more than", 90, 100, 520, 10},
          {"in any quarter before, while the shops in the south kept their level.", 72, 112, 518, 10},
          {"Then the south followed with a quarter of its own of the same kind as", 90, 124, 520, 10},
          {"the north had had, and the year ended well.", 72, 136, 300, 10}},
         {{0, 1}, {2, 3}}},
        {"HangingIndent",
         {{"Schunk, D. (2008). A Markov chain Monte Carlo algorithm for multiple", 72, 100, 520, 10},
          {"imputation in large surveys. Advances in Statistical Analysis 92,", 90, 112, 518, 10},
          {"pages 101 to 116 of the second issue.", 90, 124, 300, 10}},
         {{0, 1, 2}}},
        {"WideGapPartsParagraphs",
         {{"The quarterly figures show that the shops in the north sold more than", 72, 100, 520, 10},
          {"in any quarter before, while the shops in the south kept their level.", 72, 112, 518, 10},
          {"Then the south followed with a quarter of its own of the same kind as", 72, 136, 520, 10},
          {"the north had had, and the year ended well.", 72, 148, 300, 10}},
         {{0, 1}, {2, 3}}},
        {"LargerHeadingStandsApart",
         {{"Measuring Financial Losses", 72, 100, 300, 14},
          {"The quarterly figures show that the shops in the north sold more than", 72, 117, 520, 10},
          {"in any quarter before.", 72, 129, 200, 10}},
         {{1, 2}}},
        {"NumberAndHeadingOnOneRow",
         {{"3.2", 72, 100, 90, 10},
          {"Measuring Financial Losses", 100, 100, 260, 10},
          {"The quarterly figures show that the shops in the north sold more than", 72, 124, 520, 10},
          {"in any quarter before.", 72, 136, 200, 10}},
         {{0, 1}, {2, 3}}},
        {"ListMarkersStartItems",
         {{"\u2022 the shops in the north, which sold more than in any quarter before", 72, 100, 520, 10},
          {"and kept their staff;", 84, 112, 200, 10},
          {"\u2022 the shops in the south, which sold as much as in the quarter before", 72, 124, 520, 10},
          {"and took on new staff.", 84, 136, 200, 10}},
         {{0, 1}, {2, 3}}},
        {"SymbolFontBulletsStartItems",
         {{"\uF0B7 the shops in the north, which sold more than in any quarter before", 72, 100, 520, 10},
          {"\uF0B7 the shops in the south, which sold as much as in the quarter before", 72, 112, 520, 10},
          {"\uF0B7 the shops in the west, which sold less than in the quarter before", 72, 124, 520, 10}},
         {}},
        {"CaptionLabelStartsItsOwnGroup",
         {{"The quarterly figures show that the shops in the north sold more than in", 72, 100, 520, 10},
          {"Table 3. Sales by quarter and by region, in thousands of euros of the", 72, 112, 520, 10},
          {"year, before tax.", 72, 124, 180, 10}},
         {{1, 2}}},
        {"ShortLineEndsItsParagraph",
         {{"The shops sold more.", 72, 100, 180, 10},
          {"Then the south followed with a quarter of its own of the same kind as", 72, 112, 520, 10},
          {"the north had had.", 72, 124, 200, 10}},
         {{1, 2}}},
        {"TwoColumnsWithANarrowGutterStayApart",
         {{"The quarterly figures show that the shops in", 72, 100, 290, 10},
          {"Then the south followed with a quarter of its", 298, 100, 518, 10},
          {"the north sold more than in any quarter before", 72, 112, 291, 10},
          {"own of the same kind as the north had had, and", 298, 112, 517, 10},
          {"while the shops in the south kept theirs.", 72, 124, 250, 10},
          {"the year ended well for every shop.", 298, 124, 468, 10}},
         {{0, 2, 4}, {1, 3, 5}}},
        {"CellsOfATableNoDetectionHolds",
         {{"ABARIKWU, CONSTANTIA, A", 51, 100, 120, 7},
          {"PHOENIX, AZ", 270, 100, 310, 7},
          {"$153.57", 531, 100, 550, 7},
          {"TOTAL", 51, 107.6, 71, 7},
          {"$153.57", 531, 107.6, 550, 7}},
         {}},
        {"NumberedCellBesideItsRowIsNoHeading",
         {{"632426 BAW", 51, 100, 100, 7}, {"BELLAROMA LLC BELLAROMA LLC", 106, 100, 200, 7}},
         {}},
        {"CentredTitleLines",
         {{"Household Finance and Consumption", 200, 100, 400, 12},
          {"in the Euro Area", 250, 115, 350, 12}},
         {{0, 1}}},
        {"RecognisedLinesOfUnevenHeight",
         {{"Due to item non-response, the data set is imputed using an iterative", 72, 100, 520, 10, true},
          {"imputation procedure based on a chain of many draws, and a method", 72, 112, 516, 12, true},
          {"of its own.", 72, 126, 150, 9.5, true}},
         {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TextCell> lines = linesOf(c.lines);
        // A picture far below every line, from 400 to 600, so it holds none of them; its id 7 is
        // the one new ids must exceed.
        const std::vector<Cluster> given = {detection(7, DocLabel::picture, {72, 400, 520, 600})};
        const std::vector<Cluster> grouped = LooseLines::grouped(given, lines);
        EXPECT_EQ(groupsOf(grouped, given.size(), lines), c.groups);
        // New detections must take ids above the given 7.
        for (std::size_t i = given.size(); i < grouped.size(); ++i) EXPECT_GT(grouped[i].id, 7);
    }
}

// Lines a detection holds stay where they are: a group never takes them and never grows
// over them, and a weak detection that post-processing drops holds nothing.
TEST(LooseLines, NeverMovesHeldLines) {
    // Four lines of one paragraph, 2 points apart, the last one short.
    const std::vector<TextCell> lines = linesOf(
        {{"The quarterly figures show that the shops in the north sold more than", 72, 100, 520, 10},
         {"in any quarter before, while the shops in the south kept their level of", 72, 112, 520, 10},
         {"the year before, and the shops of the west sold less than they had sold", 72, 124, 520, 10},
         {"in the quarter before.", 72, 136, 200, 10}});
    struct Case {
        std::string name;
        Cluster held;
        std::vector<std::vector<int>> groups;
    };
    const std::vector<Case> cases = {
        {"MiddleLineHeld", detection(1, DocLabel::sectionHeader, {70, 111, 522, 123}), {{2, 3}}},
        {"WeakDetectionHoldsNothing", detection(1, DocLabel::text, {70, 111, 522, 123}, 0.3), {{0, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The held detection is the only given one, so new detections start at index 1.
        const std::vector<Cluster> grouped = LooseLines::grouped({c.held}, lines);
        EXPECT_EQ(groupsOf(grouped, 1, lines), c.groups);
        // The given detection comes back first with its box unchanged, so no group grew over it.
        EXPECT_EQ(grouped.front().bbox, c.held.bbox);
    }
}
