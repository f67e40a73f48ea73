// Whole documents whose lines the layout model leaves outside every detection: the
// paragraphs come out as the page sets them, read from the text layer or recognised.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "input/TestFiles.h"
#include "models/ModelSet.h"
#include "models/ModelTestSupport.h"
#include "pipeline/DocumentConverter.h"
#include "pipeline/PlatformServices.h"
#include "testsupport/StandInModels.h"

using namespace ce;
using ce::testing::makePDF;
using ce::testing::TestPage;

namespace {

struct Line {
    std::string text;
    double x, y, size;  // left edge and baseline from the page's top, type size, in points
};

const std::string courier = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>";

// A US-letter page drawing the lines in Courier, so that lines of one length end at one edge.
TestPage pageOf(const std::vector<Line>& lines) {
    TestPage page;
    page.mediaBox = "0 0 612 792";
    page.resources = courier;
    for (const Line& line : lines) {
        page.content += "BT /F1 " + std::to_string(line.size) + " Tf " + std::to_string(line.x) + " " +
                        std::to_string(792 - line.y) + " Td (" + line.text + ") Tj ET\n";
    }
    return page;
}

// The lines of a paragraph at 10 points on a pitch of 12, from the baseline `y` down.
std::vector<Line> paragraph(const std::vector<std::string>& texts, double y, double size = 10) {
    std::vector<Line> lines;
    for (const std::string& text : texts) {
        lines.push_back({text, 72, y, size});
        y += 1.2 * size;
    }
    return lines;
}

std::vector<Line> operator+(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> body = {
    "Due to item non-response, the data set is imputed using an iterative",
    "multiple imputation procedure based on a Markov chain Monte Carlo way",
    "of drawing values, so that each household keeps its own answers where",
    "it gave them and gets drawn values only for the questions left open.",
};

// A converter over a stand-in layout model that finds nothing (every line of a page is
// left to post-processing), or the regions a test gives it.
class PageParagraphs : public ce::testing::ScratchModelsTest {
protected:
    void SetUp() override {
        ScratchModelsTest::SetUp();
        useLayout({});
    }

    // A stand-in layout model that finds the given regions (label, and the box as shares of
    // the page: centre x and y, width, height) on every page.
    void useLayout(const std::vector<std::pair<DocLabel, std::array<float, 4>>>& regions) {
        StandInModels::LayoutOptions layout;
        layout.queries = static_cast<int>(std::max<std::size_t>(regions.size(), 1));
        layout.logits.assign(static_cast<std::size_t>(layout.queries) * 17, -10.0f);
        layout.boxes.assign(static_cast<std::size_t>(layout.queries) * 4, 0.0f);
        for (std::size_t q = 0; q < regions.size(); ++q) {
            layout.logits[q * 17 + static_cast<std::size_t>(regions[q].first)] = 8.0f;
            std::copy(regions[q].second.begin(), regions[q].second.end(), layout.boxes.begin() + static_cast<long>(q * 4));
        }
        StandInModels::writeLayoutDetector(models, layout);
        converter.emplace(std::make_shared<ModelSet>(ModelLocation::directory(models), ComputeUnits::cpuOnly,
                                                     PlatformServices::modelRuntime()));
    }

    std::vector<std::vector<std::string>> bodyTexts(const std::vector<TestPage>& pages, bool forceOCR = false) {
        const ce::testing::ScratchFolder folder;
        ConversionOptions options;
        options.extractImages = false;
        options.forceOCR = forceOCR;
        const ConversionResult result = converter->convert(folder.write("doc.pdf", makePDF(pages)), options).get();
        std::vector<std::vector<std::string>> texts;
        for (const ConvertedPage& page : result.pages) {
            texts.emplace_back();
            for (const DocElement& element : page.content.body) texts.back().push_back(element.text);
        }
        return texts;
    }

    std::optional<DocumentConverter> converter;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

}  // namespace

// A paragraph and its heading, in no detection, come out as one heading and one paragraph.
TEST_F(PageParagraphs, LinesInNoDetectionReadAsParagraphs) {
    const std::vector<Line> lines = std::vector<Line>{{"3.2", 72, 100, 12}, {"Measuring Financial Losses", 110, 100, 12}} +
                                    paragraph(body, 130);
    const auto texts = bodyTexts({pageOf(lines)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], (std::vector<std::string>{"3.2 Measuring Financial Losses", joined(body)}));
}

// The same page recognised from its image: the recognised lines make the same paragraph.
TEST_F(PageParagraphs, RecognisedLinesReadAsParagraphs) {
    const auto texts = bodyTexts({pageOf(paragraph(body, 130))}, true);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0].size(), 1u);
    EXPECT_NE(texts[0][0].find("iterative multiple imputation"), std::string::npos) << texts[0][0];
}

// A table note near the foot of two pages, its first line the same on both: the note is one
// paragraph on each page and stays in the text, not taken for a running footer.
TEST_F(PageParagraphs, RepeatedFirstLineOfANoteStaysInTheNote) {
    const std::vector<std::string> first = {"Note: figures in thousands of euros, before tax, for",
                                            "the shops of the north region; the south is shown in",
                                            "the second table, with the same columns as this one,",
                                            "and the west in the annex."};
    const std::vector<std::string> second = {"Note: figures in thousands of euros, before tax, for",
                                             "the shops of the south region; the north is shown in",
                                             "the first table, and the annex holds the west, which",
                                             "opened in the spring."};
    const auto texts = bodyTexts({pageOf(paragraph(body, 100) + paragraph(first, 700, 8)),
                                  pageOf(paragraph(body, 100) + paragraph(second, 700, 8))});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::vector<std::string>{joined(body), joined(first)}));
    EXPECT_EQ(texts[1], (std::vector<std::string>{joined(body), joined(second)}));
}

// A page header the model finds at the top of every page of a three-page document: the big
// title of the first page is its title, and the running header stays out of a later page
// set in small type and of a page whose only text it is.
TEST_F(PageParagraphs, OnlyTheFirstPagesHeaderCanBeItsTitle) {
    useLayout({{DocLabel::pageHeader, {0.5f, 0.055f, 0.84f, 0.07f}}});
    const auto texts = bodyTexts({pageOf(std::vector<Line>{{"Annual Report 2025", 72, 60, 28}} + paragraph(body, 150)),
                                  pageOf(std::vector<Line>{{"Household Survey, Part 2", 72, 50, 11}} +
                                         paragraph(body, 150, 6)),
                                  pageOf({{"Household Survey, Part 3", 72, 50, 11}})});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::vector<std::string>{"Annual Report 2025", joined(body)}));
    EXPECT_EQ(texts[1], (std::vector<std::string>{joined(body)}));
    EXPECT_TRUE(texts[2].empty()) << texts[2].front();
}

// Three columns of one-line list items in Helvetica set solid (9-point type on a 9-point
// pitch), so that each line's box reaches a third of its height into the next one's:
// every column reads top to bottom.
TEST_F(PageParagraphs, LinesWhoseBoxesOverlapReadTopToBottom) {
    TestPage page = pageOf({});
    page.resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    std::vector<std::string> expected;
    for (const double x : {40.0, 225.0, 410.0}) {
        for (int row = 0; row < 6; ++row) {
            const std::string text = "- item " + std::to_string(expected.size() + 1) + " of the list";
            page.content += "BT /F1 9 Tf " + std::to_string(x) + " " + std::to_string(692 - 9 * row) + " Td (" + text +
                            ") Tj ET\n";
            expected.push_back(text);
        }
    }
    const auto texts = bodyTexts({page});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], expected);
}
