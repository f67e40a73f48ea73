#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "input/TestFiles.h"
#include "platform/PDFStructuredText.h"
#include "support/CaseNames.h"

using namespace ce;
using ce::testing::makePDF;
using ce::testing::ScratchFolder;
using ce::testing::TestPage;

namespace {

// Helvetica with code 65 ("A") drawing the "fi" ligature glyph.
const std::string ligatureFont =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
    "/Encoding << /Type /Encoding /Differences [65 /fi] >> >> >> >>";

PageTextView viewOf(const TestPage& page) {
    ScratchFolder folder;
    const auto document = PDFDocument::open(folder.write("text.pdf", makePDF({page})));
    return PDFStructuredText::read(*document->page(0));
}

// The view of a page drawn by `content` in Helvetica (/F1, `entries` added to its font
// dictionary) whose Unicode map is the CMap `map`.
PageTextView viewWithUnicodeMap(const std::string& mediaBox, const std::string& content, const std::string& map,
                                const std::string& entries = "") {
    const TestPage page{.mediaBox = mediaBox,
                        .content = content,
                        .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + entries +
                                     " /ToUnicode " + std::to_string(ce::testing::firstMoreObject(1)) +
                                     " 0 R >> >> >>"};
    ScratchFolder folder;
    const auto document =
        PDFDocument::open(folder.write("text.pdf", makePDF({page}, {ce::testing::streamObject("", map)})));
    return PDFStructuredText::read(*document->page(0));
}

TestPage textPage(const std::string& rotate, const std::string& cropBox = "") {
    return TestPage{.mediaBox = "0 0 400 300",
                    .cropBox = cropBox,
                    .rotate = rotate,
                    .content = "BT /F1 20 Tf 50 200 Td (Aeld proAt) Tj 0 -40 Td (second line) Tj ET",
                    .resources = ligatureFont};
}

}  // namespace

TEST(PDFStructuredText, ExpandsLigaturesAndKeepsSpacesWithTheirBoxes) {
    const PageTextView view = viewOf(textPage(""));
    EXPECT_EQ(view.text, u"field profit\nsecond line\n");
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0].ranges.size(), 1u);
    EXPECT_EQ(view.lines[0].ranges[0].location, 0);
    EXPECT_EQ(view.lines[0].ranges[0].length, 12);
    EXPECT_EQ(view.lines[1].ranges[0].location, 13);
    ASSERT_EQ(view.boxes.size(), view.text.size());
    EXPECT_FALSE(view.boxes[12].has_value());  // the line break

    // The ligature's box is shared out: "f" and "i" side by side, equally wide.
    const auto& f = *view.boxes[0];
    const auto& i = *view.boxes[1];
    EXPECT_NEAR(f.minX, 50, 0.01);
    EXPECT_NEAR(f.maxX, i.minX, 0.01);
    EXPECT_NEAR(f.width(), i.width(), 0.01);
    EXPECT_EQ(f.minY, i.minY);
    // Unrotated page space, y upwards: the glyphs stand on the 200-point baseline.
    EXPECT_LT(f.minY, 200);
    EXPECT_GT(f.maxY, 210);
    ASSERT_TRUE(view.boxes[5].has_value());  // the space between the words
    EXPECT_GT(view.boxes[5]->width(), 0);
    EXPECT_LT(view.boxes[14]->minY, 160);
    EXPECT_EQ(view.rotation, 0);
    EXPECT_EQ(view.cropBox, (PageTextView::Rect{0, 0, 400, 300}));
}

TEST(PDFStructuredText, BoxesStayInUnrotatedPageSpaceOnRotatedAndCroppedPages) {
    const PageTextView upright = viewOf(textPage(""));
    for (const char* rotate : {"90", "180", "270"}) {
        const PageTextView turned = viewOf(textPage(rotate, "20 10 380 290"));
        EXPECT_EQ(turned.rotation, std::stoi(rotate));
        EXPECT_EQ(turned.cropBox, (PageTextView::Rect{20, 10, 380, 290}));
        // Shown with a half turn the text stands upside down, so the view is half-turned:
        // its boxes are turned about the crop box's centre (200, 150).
        const bool halfTurned = std::string(rotate) == "180";
        EXPECT_EQ(turned.halfTurned, halfTurned) << rotate;
        ASSERT_EQ(turned.text, upright.text) << rotate;
        for (std::size_t p = 0; p < upright.boxes.size(); ++p) {
            ASSERT_EQ(turned.boxes[p].has_value(), upright.boxes[p].has_value());
            if (!upright.boxes[p]) continue;
            const PageTextView::Rect& u = *upright.boxes[p];
            const PageTextView::Rect expected =
                halfTurned ? PageTextView::Rect{400 - u.maxX, 300 - u.maxY, 400 - u.minX, 300 - u.minY} : u;
            EXPECT_NEAR(turned.boxes[p]->minX, expected.minX, 0.01) << rotate << " at " << p;
            EXPECT_NEAR(turned.boxes[p]->minY, expected.minY, 0.01) << rotate << " at " << p;
            EXPECT_NEAR(turned.boxes[p]->maxX, expected.maxX, 0.01) << rotate << " at " << p;
            EXPECT_NEAR(turned.boxes[p]->maxY, expected.maxY, 0.01) << rotate << " at " << p;
        }
    }
}

// Helvetica whose map gives code 0xAE (the "fi" glyph) as the two letters "fi", as
// OpenType fonts map their ligatures, drawn upright and turned both ways a quarter turn,
// each line twice over itself (fake bold): the glyph's letters share its box and its
// drawing, so each line reads once, whole.
TEST(PDFStructuredText, LettersOfOneGlyphShareItsBoxAndDrawing) {
    const std::string map =
        ce::testing::toUnicodeMap("1 beginbfchar <AE> <00660069> endbfchar\n"
                                  "1 beginbfrange <20> <7E> <0020> endbfrange\n");
    const std::string lines = "BT /F1 14 Tf 60 250 Td (Con\\256rmed) Tj ET"
                              " BT /F1 14 Tf 0 1 -1 0 40 40 Tm (Noti\\256cation) Tj ET"
                              " BT /F1 14 Tf 0 -1 1 0 260 260 Tm (Con\\256rmed) Tj ET";
    const PageTextView view = viewWithUnicodeMap("0 0 300 300", lines + " " + lines, map);
    EXPECT_EQ(view.text, u"Confirmed\nNotification\nConfirmed\n");
    for (const std::size_t f : {3u, 14u, 26u}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(view.text.substr(f, 2), u"fi");
        ASSERT_TRUE(view.boxes[f] && view.boxes[f + 1]);
        EXPECT_TRUE(view.boxes[f]->hasArea());
        EXPECT_TRUE(view.boxes[f + 1]->hasArea());
    }
}

// Helvetica without a Unicode map whose differences name ligatures by their letters
// ("f_i", "f_f_i", "f_l" with a variant suffix) or by their code points ("uni00660069"),
// as fonts name them: each glyph reads as all its letters, upright and turned both ways
// a quarter turn, by the text matrix and by the transformation. A name with a part that
// names no character ("f_xyz") reads as MuPDF reads it. In a font with a Unicode map,
// the codes the map gives read as it says and the others by their names.
TEST(PDFStructuredText, GlyphNamesOfSeveralLettersReadAsAllOfThem) {
    const std::string names = "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                              "/Differences [174 /f_i /f_f_i /f_l.alt /uni00660069 /f_xyz] >>";
    const std::string map =
        ce::testing::toUnicodeMap("1 beginbfchar <AE> <0066006C> endbfchar\n");
    const int first = ce::testing::firstMoreObject(1);
    const TestPage page{
        .mediaBox = "0 0 300 300",
        .content = "BT /F1 14 Tf 20 270 Td (Con\\256rmed o\\257ce \\260ow Con\\261rmed \\262) Tj ET"
                   " BT /F1 14 Tf 0 1 -1 0 60 20 Tm (Noti\\256cation) Tj ET"
                   " BT /F1 14 Tf 0 -1 1 0 240 250 Tm (Con\\256rmed) Tj ET"
                   " q 0 1 -1 0 100 20 cm BT /F1 14 Tf 0 0 Td (Con\\256rmed) Tj ET Q"
                   " q 0 -1 1 0 200 250 cm BT /F1 14 Tf 0 0 Td (Noti\\256cation) Tj ET Q"
                   " BT /F2 14 Tf 20 30 Td (\\256 \\257) Tj ET",
        .resources = "<< /Font << /F1 " + std::to_string(first) + " 0 R /F2 " + std::to_string(first + 1) + " 0 R >> >>"};
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + names;
    ScratchFolder folder;
    const auto document = PDFDocument::open(folder.write(
        "text.pdf", makePDF({page}, {font + " >>", font + " /ToUnicode " + std::to_string(first + 2) + " 0 R >>",
                                     ce::testing::streamObject("", map)})));
    EXPECT_EQ(PDFStructuredText::read(*document->page(0)).text,
              u"Confirmed office flow Confirmed f\nNotification\nConfirmed\nConfirmed\nNotification\nfl ffi\n");
}

// Helvetica whose map gives the "fi" glyph (0xAE) as U+001C, as a real TeX manual's
// font does, and two more glyphs as U+007F and U+0085: control characters are no
// text, and each reads as U+FFFD, a glyph without a character, in its place.
TEST(PDFStructuredText, GlyphsMappedToControlCharactersReadAsUnmapped) {
    const std::string map =
        ce::testing::toUnicodeMap("3 beginbfchar <AE> <001C> <AF> <007F> <B0> <0085> endbfchar\n"
                                  "1 beginbfrange <20> <7E> <0020> endbfrange\n");
    EXPECT_EQ(viewWithUnicodeMap("0 0 300 300", "BT /F1 14 Tf 60 250 Td (Con\\256gure \\257x \\260) Tj ET", map).text,
              u"Con\uFFFDgure \uFFFDx \uFFFD\n");
}

// Helvetica whose map gives four glyphs as line breaks (LF, CR, U+2028 and U+2029), as
// some producers map the glyph they draw between words or at a line's end: such a glyph
// is drawn inside a line, so it reads as a word space, never as a break of the line.
TEST(PDFStructuredText, GlyphsMappedToLineBreaksReadAsWordSpaces) {
    const std::string map =
        ce::testing::toUnicodeMap("4 beginbfchar <B1> <000A> <B2> <000D> <B3> <2028> <B4> <2029> endbfchar\n"
                                  "1 beginbfrange <20> <7E> <0020> endbfrange\n");
    const PageTextView view =
        viewWithUnicodeMap("0 0 400 300",
                           "BT /F1 14 Tf 40 250 Td (one\\261two \\262three\\263four\\264five\\261) Tj"
                           " 0 -30 Td (\\262\\261six) Tj ET",
                           map);
    EXPECT_EQ(view.text, u"one two three four five \n six\n");
    ASSERT_EQ(view.lines.size(), 2u);
    ASSERT_EQ(view.boxes.size(), view.text.size());
    EXPECT_TRUE(view.boxes[3].has_value());  // the space keeps the glyph's box
}

// Accents drawn as glyphs of their own over a letter, as TeX draws them in its older
// fonts (the accent first, the letter set back under it) and as some writers draw them
// after the letter, read as the accented letter; so does TeX's slash over "=", and a
// combining arrow drawn before its letter follows it. Accents drawn beside letters, with
// their own advance, and a combining mark after its letter stay as they are.
TEST(PDFStructuredText, AccentsDrawnOverALetterReadAsTheAccentedLetter) {
    const std::string map =
        ce::testing::toUnicodeMap("8 beginbfchar <01> <00B4> <02> <02DC> <03> <00A8> <04> <0131> <05> <0060>"
                                  " <06> <0338> <07> <20D7> <08> <0301> endbfchar\n"
                                  "1 beginbfrange <20> <7E> <0020> endbfrange\n");
    const std::vector<std::pair<std::string, std::u16string>> lines = {
        {"[(divisi) -111 (\\001) 444 (ons)]", u"divisións"},       // acute centred over "o"
        {"[(perm) 28 (\\001) 305 (\\004tenas)]", u"permítenas"},  // over a dotless i
        {"[(li) -111 (\\002) 444 (na)]", u"liña"},
        {"[(u) 444 (\\003) -111 (ber)]", u"über"},  // drawn after the letter
        {"[(x ) (\\006) 278 (= y)]", u"x ≠ y"},     // a slash without advance
        {"[(f\\() 42 (\\007) 542 (x\\))]", u"f(x\u20D7)"},  // a combining arrow over the letter after it
        {"[(cafe) 444 (\\010) -111 (s)]", u"cafe\u0301s"},  // a combining acute after its letter stands
        {"[(don\\001t \\005a\\005 a\\003)]", u"don´t `a` a¨"},
    };
    std::string content = "BT /F1 20 Tf 30 TL 40 260 Td";
    std::u16string expected;
    for (const auto& [drawn, text] : lines) {
        content += " " + drawn + " TJ T*";
        expected += text + u"\n";
    }
    const PageTextView view = viewWithUnicodeMap(
        "0 0 400 300", content + " ET", map,
        "/Encoding << /Type /Encoding /Differences [1 /acute /tilde /dieresis /dotlessi /grave /slash /asciitilde /acute] >>");
    EXPECT_EQ(view.text, expected);
    ASSERT_EQ(view.boxes.size(), view.text.size());
    // The boxes stay with their characters: "ó" lies between "i" and "n".
    ASSERT_TRUE(view.boxes[5] && view.boxes[6] && view.boxes[7]);
    EXPECT_LE(view.boxes[5]->maxX, view.boxes[6]->minX + 0.01);
    EXPECT_LE(view.boxes[6]->maxX, view.boxes[7]->minX + 0.01);
}

// A Hebrew word stored as drawn, left to right, with its qamats drawn before the bet it
// stands over: put into reading order, the mark follows its letter ("בָא").
TEST(PDFStructuredText, MarksOfRightToLeftWordsStoredAsDrawnFollowTheirLetters) {
    const std::string font =
        "<< /Font << /F1 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs << /afii57664 " + std::to_string(ce::testing::firstMoreObject(1)) + " 0 R /afii57665 " +
        std::to_string(ce::testing::firstMoreObject(1)) + " 0 R /afii57797 " +
        std::to_string(ce::testing::firstMoreObject(1)) +
        " 0 R >> /Encoding << /Type /Encoding /Differences [65 /afii57664 /afii57665 77 /afii57797] >>"
        " /FirstChar 65 /LastChar 77 /Widths [600 600 0 0 0 0 0 0 0 0 0 0 300] >> >> >>";
    const TestPage page{.mediaBox = "0 0 300 300",
                        .content = "BT /F1 20 Tf 60 200 Td [(A) -150 (M) 450 (B)] TJ ET",
                        .resources = font};
    ScratchFolder folder;
    const auto document =
        PDFDocument::open(folder.write("text.pdf", makePDF({page}, {ce::testing::streamObject("", "0 0 d0")})));
    EXPECT_EQ(PDFStructuredText::read(*document->page(0)).text, u"\u05D1\u05B8\u05D0\n");
}

// Helvetica whose map gives the period as a space and a period, as a real statistical
// table's font does: the glyph is the period, in the period's place, so numbers keep
// their decimal point ("11,062.6", not "11,062 .6"). A sign without advance after a word
// space (TeX draws the bar of its "maps to" arrow so; here "|" of a font whose glyphs
// draw nothing) keeps the space before it.
TEST(PDFStructuredText, AGlyphMappedToASpaceAndACharacterReadsAsTheCharacter) {
    const std::string map =
        ce::testing::toUnicodeMap("1 beginbfchar <2E> <0020002E> endbfchar\n"
                                  "2 beginbfrange <20> <2D> <0020> <2F> <7E> <002F> endbfrange\n");
    const TestPage page{.mediaBox = "0 0 400 300",
                        .content = "BT /F1 12 Tf 40 250 Td (11,062.6 and 0.5 Total.) Tj ET"
                                   " BT /F2 12 Tf 40 200 Td (x) Tj 10 0 Td (|y) Tj ET",
                        .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /ToUnicode " +
                                     std::to_string(ce::testing::firstMoreObject(1)) +
                                     " 0 R >> /F2 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000]"
                                     " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /x " +
                                     std::to_string(ce::testing::firstMoreObject(1) + 1) + " 0 R /y " +
                                     std::to_string(ce::testing::firstMoreObject(1) + 1) + " 0 R /bar " +
                                     std::to_string(ce::testing::firstMoreObject(1) + 1) +
                                     " 0 R >> /Encoding << /Type /Encoding /Differences [120 /x /y 124 /bar] >>"
                                     " /FirstChar 120 /LastChar 124 /Widths [500 500 0 0 0] >> >> >>"};
    ScratchFolder folder;
    const auto document = PDFDocument::open(folder.write(
        "text.pdf",
        makePDF({page}, {ce::testing::streamObject("", map), ce::testing::streamObject("", "0 0 d0")})));
    const PageTextView view = PDFStructuredText::read(*document->page(0));
    EXPECT_EQ(view.text, u"11,062.6 and 0.5 Total.\nx |y\n");
    ASSERT_EQ(view.boxes.size(), view.text.size());
    ASSERT_TRUE(view.boxes[6] && view.boxes[7]);
    EXPECT_TRUE(view.boxes[6]->hasArea());  // the period, drawn where the glyph is
    EXPECT_NEAR(view.boxes[6]->maxX, view.boxes[7]->minX, 0.01);
}

TEST(PDFStructuredText, PageWithoutTextGivesAnEmptyView) {
    const PageTextView view = viewOf(TestPage{.content = "0 0 0 rg 0 0 20 20 re f"});
    EXPECT_TRUE(view.text.empty());
    EXPECT_TRUE(view.lines.empty());
}

namespace {

const std::string helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

struct RedrawCase {
    const char* name;
    std::string content;  // the page's content stream, Helvetica as /F1
    std::u16string text;  // the view's text
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << ce::testing::printable(c.name); }

class PDFStructuredTextRedraws : public ::testing::TestWithParam<RedrawCase> {};

const std::string sentence = "(Hello all, we will tell you the full story)";

}  // namespace

// Text drawn again over itself, a little offset, to look bold or shadowed is read once.
// Double letters stay however tightly they are set: condensed, tracked or small type
// advances from one letter to the next, so the two boxes lie side by side. Different
// letters drawn over each other and the same digit in the next row of a dense table
// (their boxes overlap by a little) stay too.
TEST_P(PDFStructuredTextRedraws, ReadsEachLetterOnce) {
    const RedrawCase& c = GetParam();
    const PageTextView view = viewOf(TestPage{.mediaBox = "0 0 400 300", .content = c.content, .resources = helvetica});
    EXPECT_EQ(view.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, PDFStructuredTextRedraws,
    ::testing::Values(
        RedrawCase{"FakeBold",
                   "BT /F1 20 Tf 50 200 Td (Kruger) Tj ET BT /F1 20 Tf 50.7 200.4 Td (Kruger) Tj ET "
                   "BT /F1 10 Tf 50 150 Td (will) Tj ET BT /F1 10 Tf 50.25 150 Td (will) Tj ET "
                   "BT /F1 10 Tf 50.5 150 Td (will) Tj ET",
                   u"Kruger\nwill\n"},
        // Each letter drawn twice before the next, the pen moved back by its width less 0.02 em.
        RedrawCase{"FakeBoldLetterByLetter", "BT /F1 10 Tf 50 150 Td [(w) 702 (w) (i) 202 (i)] TJ ET", u"wi\n"},
        RedrawCase{"Shadow", "BT /F1 20 Tf 51.2 198.8 Td (full) Tj ET BT /F1 20 Tf 50 200 Td (full) Tj ET", u"full\n"},
        RedrawCase{"TouchingDoubleLetters", "BT /F1 20 Tf 50 150 Td (small) Tj ET", u"small\n"},
        RedrawCase{"Condensed", "BT /F1 10 Tf 80 Tz 20 150 Td " + sentence + " Tj ET",
                   u"Hello all, we will tell you the full story\n"},
        RedrawCase{"Tracked", "BT /F1 10 Tf -0.3 Tc 20 150 Td " + sentence + " Tj ET",
                   u"Hello all, we will tell you the full story\n"},
        RedrawCase{"SmallAndTight", "BT /F1 7 Tf 90 Tz -0.1 Tc 20 150 Td (conseiller) Tj ET", u"conseiller\n"},
        RedrawCase{"DifferentLettersOverEachOther",
                   "BT /F1 20 Tf 50 100 Td (O) Tj ET BT /F1 20 Tf 50 100 Td (C) Tj ET", u"OC\n"},
        RedrawCase{"SameDigitInTheNextTableRow", "BT /F1 20 Tf 50 60 Td (7) Tj ET BT /F1 20 Tf 50 47 Td (7) Tj ET",
                   u"77\n"}),
    ce::testing::ByName());

// Hebrew drawn as it is shown, left to right (the last letter first), reads from its
// first letter; each letter keeps its own box. Codes A to D draw the letters of
// "שלום" (peace).
TEST(PDFStructuredText, RightToLeftTextDrawnLeftToRightReadsInLogicalOrder) {
    const PageTextView view = viewOf(TestPage{.mediaBox = "0 0 400 300",
                                              .content = "BT /F1 20 Tf 50 200 Td (DCBA) Tj ET BT /F1 20 Tf 50 150 Td (AB x) Tj ET",
                                              .resources = ce::testing::hebrewFont});
    // A right-to-left line read from the right: the Latin letter at its right end comes first.
    EXPECT_EQ(view.text, u"\u05E9\u05DC\u05D5\u05DD\nx \u05DC\u05E9\n");
    ASSERT_TRUE(view.boxes[0] && view.boxes[3]);
    EXPECT_GT(view.boxes[0]->minX, view.boxes[3]->minX);  // the first letter stands at the right
}

// A right-to-left table row: the reader puts the label (codes A to D, "שלום") and the
// numbers of the columns into one line with nothing between them. The line is cut where
// they lie apart, its parts read from the right; a number ending in a space before the
// label stays with it, its sign in front. Hebrew set with a letter spacing of 0.3 em,
// which the reader also writes without spaces, stays one word.
TEST(PDFStructuredText, CutsRightToLeftLinesWhereTheirTextLiesApart) {
    const PageTextView view = viewOf(TestPage{
        .mediaBox = "0 0 400 300",
        .content = "BT /F1 10 Tf 300 200 Td (DCBA) Tj ET BT /F1 10 Tf 50 200 Td [(2.6)-3806(3.2)-3091(-3.0)] TJ ET "
                   "BT /F1 10 Tf 50 150 Td [(2.6)-3806(-1.7)] TJ ET BT /F1 10 Tf 150 150 Td (  DCBA) Tj ET "
                   "BT /F1 10 Tf 3 Tc 50 100 Td (DCBA) Tj ET",
        .resources = ce::testing::hebrewFont});
    const std::u16string peace = u"\u05E9\u05DC\u05D5\u05DD";
    EXPECT_EQ(view.text, peace + u"\n-3.0\n3.2\n2.6\n" + peace + u" -1.7\n2.6\n" + peace + u"\n");
    ASSERT_EQ(view.lines.size(), 7u);
    // Every character keeps its own box: "-3.0" stands between "3.2" and the label.
    const auto minus = view.text.find(u"-3.0");
    const auto three = view.text.find(u"3.2");
    ASSERT_TRUE(view.boxes[minus] && view.boxes[three] && view.boxes[0]);
    EXPECT_GT(view.boxes[minus]->minX, view.boxes[three]->maxX);
    EXPECT_GT(view.boxes[0]->minX, view.boxes[minus]->maxX);
}

// Some PDFs draw a tab (code B here) as the space between words: it reads as one word
// space however many are drawn, never as a tab that a word processor turns into a stop.
TEST(PDFStructuredText, TabsBetweenWordsReadAsOneSpace) {
    const PageTextView view = viewOf(TestPage{
        .mediaBox = "0 0 400 300",
        .content = "BT /F1 12 Tf 50 200 Td (heartBdisease) Tj 0 -30 Td (andBBB5.7%) Tj ET",
        .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                     "/Encoding << /Type /Encoding /Differences [66 /uni0009] >> >> >> >>"});
    EXPECT_EQ(view.text, u"heart disease\nand 5.7%\n");
}

// A line of 3,500 characters (words of five letters and a space, squeezed along a wide
// page) is cut into lines at word breaks once each holds 1,000 characters; no character
// is lost.
TEST(PDFStructuredText, LongLinesAreCutAtWordBreaks) {
    std::string text;
    while (text.size() < 3500) text += "abcd ";
    TestPage page{.mediaBox = "0 0 2000 100",
                  .content = "BT /F1 10 Tf 10 Tz 10 50 Td (" + text + ") Tj ET",
                  .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
    const PageTextView view = viewOf(page);
    ASSERT_EQ(view.lines.size(), 4u);
    std::u16string all;
    for (const PageTextView::Line& line : view.lines) {
        const PageTextView::Range range = line.ranges.front();
        EXPECT_LE(range.length, 1000);
        all += view.text.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length));
    }
    EXPECT_EQ(all, std::u16string(text.begin(), text.end()));
}

// A page's text layer reads no more characters than its text budget: a text that runs
// past it gives its first characters, later texts none.
TEST(PDFStructuredText, ReadsNoMoreThanTheTextBudget) {
    TestPage page{.mediaBox = "0 0 400 300",
                  .content = "BT /F1 10 Tf 10 200 Td (first line) Tj 0 -20 Td (second line) Tj 0 -20 Td (third) Tj ET",
                  .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
    ScratchFolder folder;
    PDFDocument::Options options;
    options.textBudget = 16;
    const auto document = PDFDocument::open(folder.write("text.pdf", makePDF({page})), options);
    EXPECT_EQ(PDFStructuredText::read(*document->page(0)).text, u"first line\nsecond\n");
}
