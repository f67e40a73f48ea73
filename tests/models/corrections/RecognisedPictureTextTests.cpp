#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/RecognisedPictureText.h"

using namespace ce;
using ce::testing::addLine;
using ce::testing::detection;

namespace {

// A page image 1000 x 200 points whose picture detection lies where its one line is.
const BBox pictureBox{40, 64, 641, 130};

struct Case {
    std::string name;
    void (*fill)(std::vector<TextCell>&);
    bool text;  // whether the picture is taken for text (dropped)
};

}  // namespace

// A picture whose recognised lines cover most of it and read as words is text; a photo
// with a label, recognised noise, a doubtful reading and text-layer lines keep it.
TEST(RecognisedPictureText, PicturesThatHoldOnlyText) {
    const std::vector<Case> cases = {
        {"OneLineOfLargeType",
         [](std::vector<TextCell>& l) { addLine(l, "Hello image world 123.", {45, 72, 685, 131}, true); }, true},
        {"TwoLinesOfProse",
         [](std::vector<TextCell>& l) {
             addLine(l, "Opening hours change", {45, 66, 630, 96}, true);
             addLine(l, "from the first of May", {45, 99, 600, 128}, true);
         },
         true},
        {"PhotoWithALabel", [](std::vector<TextCell>& l) { addLine(l, "Entrance", {60, 70, 160, 84}, true); }, false},
        {"RecognisedNoise", [](std::vector<TextCell>& l) { addLine(l, "l I | 1 i", {45, 72, 630, 128}, true); }, false},
        {"DoubtfulReading",
         [](std::vector<TextCell>& l) {
             addLine(l, "Hello image world 123.", {45, 72, 685, 131}, true);
             l.back().confidence = 0.3;
         },
         false},
        {"TextLayerLine",
         [](std::vector<TextCell>& l) { addLine(l, "Hello image world 123.", {45, 72, 685, 131}); }, false},
        {"NoLines", [](std::vector<TextCell>&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextCell> lines;
        c.fill(lines);
        const std::vector<Cluster> detections = {detection(0, DocLabel::text, {40, 150, 600, 190}),
                                                 detection(1, DocLabel::picture, pictureBox)};
        const std::vector<Cluster> result = RecognisedPictureText::relabelled(detections, lines);
        ASSERT_EQ(result.size(), c.text ? 1u : 2u);
        EXPECT_EQ(result[0].id, 0);
        if (!c.text) {
            EXPECT_EQ(result[1].bbox, pictureBox);
        }
    }
}

// Only pictures are looked at: a table or a text region over the same lines stays.
TEST(RecognisedPictureText, OtherRegionsStay) {
    std::vector<TextCell> lines;
    addLine(lines, "Hello image world 123.", {45, 72, 685, 131}, true);
    for (const DocLabel label : {DocLabel::table, DocLabel::text, DocLabel::formula}) {
        const std::vector<Cluster> result = RecognisedPictureText::relabelled({detection(1, label, pictureBox)}, lines);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].label, label);
    }
}
