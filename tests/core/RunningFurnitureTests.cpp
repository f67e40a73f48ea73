/*
 * Tests RunningFurniture::remove, which moves body elements repeated across pages in the top and
 * bottom bands or side margins into each page's furniture, and its helpers normalisedKey and
 * pageNumberSlots. The helpers build 600 by 800 pages from per-page element lists. Each test runs
 * remove over them, then counts what moved and what stayed. Cases cover page numbers that advance,
 * horizontal tolerance, text normalisation, a length limit, pictures and margin slugs, plus rules
 * that hold for any input: repeats need two pages, the body is never emptied, pages without size
 * are skipped, order is kept, and model furniture stays put.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunningFurniture.h"

using namespace ce;

namespace {

// Every page gets this size. The band and margin positions in the helpers are chosen against these
// sides: a top of 760 is 0.95 of 800.
constexpr double pageW = 600;
constexpr double pageH = 800;

// Only the kind, text and box vary. The label is always text, so the candidate is found by
// position and repetition, not by a model label.
DocElement textAt(const std::string& text, BBox box, DocElementKind kind = DocElementKind::text) {
    return DocElement(kind, text, 0, box, std::nullopt, 0, DocLabel::text);
}

// Centred in the bottom band (t / H = 0.95).
DocElement footer(const std::string& text) { return textAt(text, {250, 760, 350, 780}); }
// In the top band, its centre shifted right by `dx` of the page width.
DocElement header(const std::string& text, double dx = 0) {
    // dx is a fraction of the page width. For example, dx 0.04 moves the box 24 points to 274 to
    // 374, which puts its centre 0.04 of the width from the unshifted 300.
    return textAt(text, {250 + dx * pageW, 40, 350 + dx * pageW, 60});
}
// A captioned picture gets a caption element 5 points tall right under its box. That case expects
// the picture not to be moved.
DocElement picture(BBox box, bool captioned = false) {
    DocElement e(DocElementKind::picture, "", 0, box, std::nullopt, 0, DocLabel::picture);
    if (captioned) e.captions.push_back(textAt("Logo", {box.l, box.b, box.r, box.b + 5}, DocElementKind::caption));
    return e;
}

// Width and height are set on every page because a page with zero width is skipped. The index
// follows list position.
std::vector<ConvertedPage> pagesOf(const std::vector<std::vector<DocElement>>& bodies) {
    std::vector<ConvertedPage> pages;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        ConvertedPage page;
        page.index = static_cast<int>(i);
        page.width = pageW;
        page.height = pageH;
        page.content.body = bodies[i];
        pages.push_back(page);
    }
    return pages;
}

// A typesetter's slug as printed up the side margin of each page.
std::string slug(const std::string& time, const std::string& frame, const std::string& format) {
    // Only the time, frame and format vary. The cases change them to show that a slug moves only
    // when one number advances by one page per page.
    return "VerDate Sep<11>2014 " + time + " Jan 22, 2020 Jkt 250001 PO 00000 Frm " + frame + " Fmt 4701 Sfmt " +
           format + " E:\\FR\\FM\\23JAR1.SGM 23JAR1";
}

// Concatenates unit the given number of times, or returns an empty string for zero or less.
std::string repeated(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

struct MoveCase {
    const char* name;
    std::vector<std::vector<DocElement>> bodies;  // every page also holds one middle paragraph
    bool moved;                                   // whether the band elements become furniture
};

}  // namespace

TEST(RunningFurniture, MovesOnlyRepeatsThatMatch) {
    // Each unit is "e" followed by a combining acute: one grapheme, two code points and three
    // UTF-8 bytes. The 200 and 201 cases therefore show that the limit counts graphemes.
    const std::string e200 = repeated("e\u0301", 200);  // 200 graphemes, 400 code points
    const std::string e201 = repeated("e\u0301", 201);
    // Only the first number of "Page 3/4" is a page-number slot: it may advance by one per page or
    // stay the same, while the total must not change. The case where the centres are 24 points
    // apart moves and the one 36 points apart does not, so the horizontal tolerance lies between.
    // The margin cases move only for slug-like text or for bare page numbers at the outer edge.
    const MoveCase cases[] = {
        {"page of total advances", {{footer("Page 1/4")}, {footer("Page 2/4")}, {footer("Page 3/4")}, {footer("Page 4/4")}}, true},
        {"same page of total everywhere", {{footer("Page 3/4")}, {footer("Page 3/4")}, {footer("Page 3/4")}}, true},
        {"only the total differs", {{footer("Page 3/4")}, {footer("Page 3/7")}}, false},
        {"page number advances", {{footer("Page 3")}, {footer("Page 4")}}, true},
        {"page number jumps", {{footer("Page 3")}, {footer("Page 7")}}, false},
        {"page number runs backwards", {{footer("Page 4")}, {footer("Page 3")}}, false},
        {"chapter run equal, last run advances", {{header("Chapter 2 — 14")}, {header("Chapter 2 — 15")}}, true},
        {"number outside a page-number slot", {{header("Report 2024")}, {header("Report 2025")}}, false},
        {"numbers too large to read", {{footer("Page 99999999999999999998")}, {footer("Page 99999999999999999999")}}, false},
        {"centres 0.04 apart", {{header("Annual report")}, {header("Annual report", 0.04)}}, true},
        {"centres 0.06 apart", {{header("Annual report")}, {header("Annual report", 0.06)}}, false},
        {"white space and case differ", {{header("Annual  Report")}, {header("annual\treport ")}}, true},
        {"top versus bottom band", {{header("Annual report")}, {footer("Annual report")}}, false},
        {"200 graphemes", {{header(e200)}, {header(e200)}}, true},
        {"201 graphemes", {{header(e201)}, {header(e201)}}, false},
        {"uncaptioned pictures", {{picture({20, 20, 80, 60})}, {picture({21, 20, 81, 61})}}, true},
        {"captioned picture", {{picture({20, 20, 80, 60}, true)}, {picture({20, 20, 80, 60}, true)}}, false},
        {"pictures of different height", {{picture({20, 20, 80, 60})}, {picture({20, 8, 80, 80})}}, false},
        {"reaches into the middle band", {{textAt("Annual report", {250, 40, 350, 130})}, {textAt("Annual report", {250, 40, 350, 130})}}, false},
        {"margin slug whose numbers advance", {{textAt("Frm 00012", {560, 400, 590, 410})}, {textAt("Frm 00013", {560, 400, 590, 410})}}, true},
        {"margin slug whose number jumps", {{textAt("Frm 00012", {10, 400, 40, 410})}, {textAt("Frm 00019", {10, 400, 40, 410})}}, false},
        {"bare numbers in the margin are no slug", {{textAt("7.6", {560, 400, 590, 410})}, {textAt("7.7", {560, 400, 590, 410})}}, false},
        {"left and right margins differ", {{textAt("12", {10, 400, 40, 410})}, {textAt("13", {560, 400, 590, 410})}}, false},
        {"bare margin page numbers advance", {{textAt("12", {565, 400, 580, 410})}, {textAt("13", {565, 400, 580, 410})}, {textAt("14", {565, 400, 580, 410})}}, true},
        {"bare margin numbers that jump", {{textAt("12", {565, 400, 580, 410})}, {textAt("15", {565, 400, 580, 410})}}, false},
        {"margin page numbers on alternate sides", {{textAt("7", {565, 400, 580, 410})}, {textAt("8", {20, 400, 35, 410})}, {textAt("9", {565, 400, 580, 410})}, {textAt("10", {20, 400, 35, 410})}}, true},
        {"bare number beside the body column", {{textAt("12", {520, 400, 540, 410})}, {textAt("13", {520, 400, 540, 410})}}, false},
        {"slug whose other numbers change", {{textAt(slug("17:29", "00012", "4701"), {10, 150, 30, 650})}, {textAt(slug("17:31", "00013", "4702"), {10, 150, 30, 650})}}, true},
        {"margin note whose other number changes", {{textAt("Note 3, 1998", {10, 400, 50, 410})}, {textAt("Note 4, 2001", {10, 400, 50, 410})}}, false},
        {"slug without an advancing number", {{textAt(slug("17:29", "00012", "4701"), {10, 150, 30, 650})}, {textAt(slug("17:31", "00015", "4701"), {10, 150, 30, 650})}}, false},
        {"table kind is never a candidate", {{textAt("x", {250, 40, 350, 60}, DocElementKind::table)}, {textAt("x", {250, 40, 350, 60}, DocElementKind::table)}}, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are copied before the middle paragraph is added. A page then never holds only
        // repeats, so the never-empty rule does not stop a move.
        auto bodies = c.bodies;
        for (auto& body : bodies) body.push_back(textAt("Body text", {50, 300, 550, 400}));
        auto pages = pagesOf(bodies);
        RunningFurniture::remove(pages);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& content = pages[p].content;
            // remove only shifts elements between body and furniture, so the total per page must
            // equal the body the page started with.
            ASSERT_EQ(content.body.size() + content.furniture.size(), bodies[p].size());
            EXPECT_EQ(content.furniture.size(), c.moved ? 1u : 0u);
            // The middle paragraph is never a candidate and must stay last in the body.
            EXPECT_EQ(content.body.back().text, "Body text");
        }
    }
}

TEST(RunningFurniture, RepeatOnTheSamePageOrASinglePageStays) {
    // With one page there is nothing to repeat against, so both band elements stay.
    auto single = pagesOf({{footer("Page 1"), header("Page 1")}});
    RunningFurniture::remove(single);
    EXPECT_EQ(single[0].content.body.size(), 2u);

    // The same text twice on page one, with an empty second page, stays: a match must come from a
    // different page.
    auto samePage = pagesOf({{header("Annual report"), textAt("Annual report", {250, 40, 350, 60})}, {}});
    RunningFurniture::remove(samePage);
    EXPECT_EQ(samePage[0].content.body.size(), 2u);
}

// Pages that hold nothing but one repeated line keep it: removal alone never leaves a
// document without a body. One body element elsewhere lets the repeats go.
TEST(RunningFurniture, NeverEmptiesTheDocument) {
    // Every body element here repeats: the header on three pages and the footer "Page 3" to "Page
    // 4". Moving them would leave no body, so nothing moves and page three keeps both.
    auto onlyRepeats = pagesOf({{header("Minutes of the meeting")}, {header("Minutes of the meeting")}, {header("Minutes of the meeting"), footer("Page 3")}, {footer("Page 4")}});
    RunningFurniture::remove(onlyRepeats);
    for (const ConvertedPage& page : onlyRepeats) EXPECT_TRUE(page.content.furniture.empty());
    EXPECT_EQ(onlyRepeats[2].content.body.size(), 2u);

    // Page two's paragraph remains in the body, so the header can leave both pages, even leaving
    // page one's body empty.
    auto withBody = pagesOf({{header("Minutes of the meeting")}, {header("Minutes of the meeting"), textAt("Body text", {50, 300, 550, 400})}});
    RunningFurniture::remove(withBody);
    EXPECT_EQ(withBody[0].content.furniture.size(), 1u);
    EXPECT_TRUE(withBody[0].content.body.empty());
    ASSERT_EQ(withBody[1].content.body.size(), 1u);
    EXPECT_EQ(withBody[1].content.body[0].text, "Body text");
}

TEST(RunningFurniture, PagesWithoutSizeAreSkipped) {
    auto pages = pagesOf({{header("Annual report")}, {header("Annual report")}});
    // Page two has no width and is skipped, so page one's header has nothing to match and stays.
    pages[1].width = 0;
    RunningFurniture::remove(pages);
    EXPECT_TRUE(pages[0].content.furniture.empty());
    EXPECT_TRUE(pages[1].content.furniture.empty());
}

TEST(RunningFurniture, ExistingFurnitureStaysFirstAndBodyKeepsItsOrder) {
    DocElement existing = header("Detected header");
    existing.label = DocLabel::pageHeader;
    auto pages = pagesOf({{header("Annual report"), textAt("A", {50, 300, 550, 400}), footer("Page 1"),
                           textAt("B", {50, 400, 550, 500})},
                          {header("Annual report"), footer("Page 2")}});
    // Furniture that was already there comes first. Moved elements follow in their body order,
    // header before footer, and the body keeps A before B.
    pages[0].content.furniture.push_back(existing);
    pages[1].content.furniture.push_back(existing);  // it repeats, so it stays furniture
    RunningFurniture::remove(pages);

    const auto& first = pages[0].content;
    ASSERT_EQ(first.furniture.size(), 3u);
    EXPECT_EQ(first.furniture[0].text, "Detected header");
    EXPECT_EQ(first.furniture[1].text, "Annual report");
    EXPECT_EQ(first.furniture[2].text, "Page 1");
    ASSERT_EQ(first.body.size(), 2u);
    EXPECT_EQ(first.body[0].text, "A");
    EXPECT_EQ(first.body[1].text, "B");
    EXPECT_TRUE(pages[1].content.body.empty());
}

TEST(RunningFurniture, KeysAndPageNumberSlots) {
    // Text is lowercased, runs of white space become one space, and each digit run becomes #. A
    // literal # in the text becomes U+FF03 so it cannot be taken for a number.
    EXPECT_EQ(RunningFurniture::normalisedKey("Page  12 of 30 #1"), "page # of # \uFF03#");
    struct SlotCase {
        const char* key;
        std::set<int> slots;
    };
    // Slots index the # marks of a key, counted from 0. In "chapter # — #" only the second may
    // advance. "report #" and "the # owners" have no slot, which keeps years and counts from being
    // read as page numbers.
    const SlotCase cases[] = {
        {"page # of #", {0}},      {"# of #", {0}},        {"- # -", {0}},
        {"chapter # — #", {1}},    {"# | annual report", {0}}, {"report #", {}},
        {"pág. #-#", {1}},         {"p. #", {0}},           {"the # owners", {}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RunningFurniture::pageNumberSlots(c.key), c.slots);
    }
}

// Headers and footers that the layout model found are furniture wherever they sit and
// whether or not they repeat; the pass over the pages never gives them back to the body.
TEST(RunningFurniture, ModelFurnitureStaysFurniture) {
    // Labels by position: the top half becomes a page header and the bottom half a page footer.
    auto detected = [](DocElement e) {
        e.label = e.bbox.t < pageH / 2 ? DocLabel::pageHeader : DocLabel::pageFooter;
        return e;
    };
    // At 210 characters the footer is longer than the 200 graphemes a repeat candidate may have,
    // yet as model furniture it must stay furniture.
    const std::string longFooter = repeated("Registered office 1 Main Street. ", 6) + "Company no 1";  // 210 characters
    struct Case {
        const char* name;
        std::vector<std::vector<DocElement>> furniture;  // per page; every body holds one paragraph
    };
    const Case cases[] = {
        {"two-line memo header of a one-page document",
         {{detected(textAt("MEMORANDUM", {50, 30, 250, 45})), detected(textAt("Internal use only", {50, 48, 250, 60}))}}},
        {"header left on page 1 and right on page 2",
         {{detected(textAt("ACME Ltd", {50, 40, 150, 60}))}, {detected(textAt("ACME Ltd", {450, 40, 550, 60}))}}},
        {"210-character footer on three pages",
         {{detected(footer(longFooter))}, {detected(footer(longFooter))}, {detected(footer(longFooter))}}},
        {"header outside the bands", {{detected(textAt("Annual report", {250, 200, 350, 220}))}}},
    };
    // Checks the length the case relies on, in case the repeated text changes.
    ASSERT_EQ(longFooter.size(), 210u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every page starts with one body paragraph, and its furniture is set directly, bypassing
        // the body.
        auto pages = pagesOf(std::vector<std::vector<DocElement>>(c.furniture.size(), {textAt("Body text", {50, 300, 550, 400})}));
        for (std::size_t p = 0; p < pages.size(); ++p) pages[p].content.furniture = c.furniture[p];
        RunningFurniture::remove(pages);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            ASSERT_EQ(pages[p].content.body.size(), 1u) << "page " << p;
            EXPECT_EQ(pages[p].content.body[0].text, "Body text");
            EXPECT_EQ(pages[p].content.furniture.size(), c.furniture[p].size()) << "page " << p;
        }
    }
}
