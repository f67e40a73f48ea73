#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "input/TestFiles.h"
#include "platform/MuPDF.h"
#include "platform/PDFDocument.h"
#include "platform/PDFStructuredText.h"

using namespace ce;
using ce::testing::makePDF;
using ce::testing::ScratchFolder;
using ce::testing::TestPage;

TEST(PDFRotation, SnapsToQuarterTurns) {
    struct Case {
        long long rotate;
        int expected;
    };
    for (Case c : {Case{0, 0}, Case{90, 90}, Case{180, 180}, Case{270, 270}, Case{360, 0}, Case{450, 90},
                   Case{-90, 270}, Case{-450, 270}, Case{44, 0}, Case{45, 90}, Case{314, 270}, Case{315, 0},
                   Case{-45, 0}})
        EXPECT_EQ(normalizedRotation(c.rotate), c.expected) << c.rotate;
}

TEST(PDFDocument, ReadsPagesBoxesAndRotation) {
    ScratchFolder folder;
    const auto file = folder.write("pages.pdf", makePDF({TestPage{}, TestPage{"0 0 300 400", "10 20 5000 380", "-90"},
                                                         TestPage{"0 0 300 400", "", "30"}}));
    auto document = PDFDocument::open(file);
    EXPECT_FALSE(document->isLocked());
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->page(0)->cropBox(), (PDFRect{0, 0, 200, 100}));
    const auto second = document->page(1);
    EXPECT_EQ(second->cropBox(), (PDFRect{10, 20, 300, 380}));  // clipped to the media box
    EXPECT_EQ(second->rotation(), 270);
    EXPECT_EQ(document->page(2)->rotation(), 0);
    EXPECT_EQ(document->page(3), nullptr);
    EXPECT_EQ(document->page(-1), nullptr);
}

TEST(PDFDocument, BadFilesGiveTypedErrors) {
    ScratchFolder folder;
    const std::string good = makePDF({TestPage{.content = "0 0 0 rg 10 10 50 50 re f"}});
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.pdf", ""},
        {"garbage.pdf", std::string(2000, '\x07')},
        {"header-only.pdf", "%PDF-1.7\n"},
        {"truncated.pdf", good.substr(0, good.size() / 2)},
        {"no-xref.pdf", good.substr(0, good.find("xref"))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Opening either fails with PDFError or yields a document whose pages are usable.
        try {
            auto document = PDFDocument::open(folder.write(name, bytes));
            for (int i = 0; i < document->pageCount(); ++i)
                if (auto page = document->page(i)) page->render(1, 10, 10);
        } catch (const PDFError& error) {
            EXPECT_NE(std::string(error.what()), "");
        }
    }
    EXPECT_THROW(PDFDocument::open(folder.path() / "missing.pdf"), PDFError);
}

TEST(PDFDocument, RefusesUseFromAnotherThread) {
    ScratchFolder folder;
    auto document = PDFDocument::open(folder.write("one.pdf", makePDF({TestPage{}})));
    auto page = document->page(0);
    bool threw = false;
    std::thread([&] {
        try {
            page->render(1, 10, 10);
        } catch (const PDFError&) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(page->render(1, 4, 3).pixels.size(), 36u);
}

TEST(PDFDocument, DocumentsOnSeparateThreadsRenderAtOnce) {
    ScratchFolder folder;
    const auto file = folder.write("shared.pdf", makePDF({TestPage{.content = "0 0 1 rg 0 0 200 100 re f"}}));
    std::vector<std::thread> threads;
    std::vector<RGBImage> images(4);
    for (std::size_t i = 0; i < images.size(); ++i)
        threads.emplace_back([&, i] { images[i] = PDFDocument::open(file)->page(0)->render(1, 200, 100); });
    for (auto& thread : threads) thread.join();
    for (const RGBImage& image : images) {
        ASSERT_EQ(image.pixels.size(), 200u * 100u * 3u);
        EXPECT_EQ(image.pixels[0], 0);
        EXPECT_EQ(image.pixels[2], 255);
    }
}

TEST(PDFDocument, CorpusPasswordSamples) {
    const auto corpus = ce::testing::corpusDir();
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "corpus not available";
    for (const char* name : {"sample-files/005-libreoffice-writer-password/libreoffice-writer-password.pdf",
                             "tables/encrypted.pdf"}) {
        auto document = PDFDocument::open(corpus / name);
        EXPECT_TRUE(document->isLocked()) << name;
        EXPECT_THROW(document->pageCount(), PDFError) << name;
    }
    // Encrypted with an owner password only: it opens with the empty user password.
    auto ownerOnly = PDFDocument::open(corpus / "tables/S2MNCEbirdisland.pdf");
    EXPECT_FALSE(ownerOnly->isLocked());
    EXPECT_EQ(ownerOnly->pageCount(), 2);
}

TEST(PDFDocument, CountsOnlyPagesTheTreeHolds) {
    ScratchFolder folder;
    const std::string two = makePDF({TestPage{}, TestPage{"0 0 300 400"}});
    std::string nulls;
    for (int i = 0; i < 100'000; ++i) nulls += "null ";
    struct Case {
        const char* name;
        std::string pdf;
        int pages;
    };
    const std::vector<Case> cases = {
        {"honest", two, 2},
        {"claims a billion", ce::testing::editPDF(two, "/Count 2", "/Count 1000000000"), 2},
        {"claims fewer", ce::testing::editPDF(two, "/Count 2", "/Count 1"), 2},
        {"claims none", ce::testing::editPDF(two, "/Count 2", "/Count 0"), 2},
        {"refers to itself", ce::testing::editPDF(two, "/Kids [", "/Kids [2 0 R "), 3},
        {"refers to itself and claims more", ce::testing::editPDF(two, "/Kids [3 0 R 5 0 R ] /Count 2", "/Kids [2 0 R 3 0 R 5 0 R ] /Count 9"), 3},
        {"null entries", ce::testing::editPDF(two, "/Kids [3 0 R ", "/Kids [null 3 0 R null null "), 2},
        {"entries of other kinds", ce::testing::editPDF(two, "/Kids [3 0 R ", "/Kids [1 0 R 4 0 R 7 (x) 3 0 R "), 2},
        {"a hundred thousand null entries", ce::testing::editPDF(two, "/Kids [3 0 R ", "/Kids [3 0 R " + nulls), 2},
        {"a page listed three times", ce::testing::editPDF(two, "/Kids [3 0 R 5 0 R ] /Count 2", "/Kids [3 0 R 5 0 R 5 0 R 5 0 R ] /Count 2"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = PDFDocument::open(folder.write("tree.pdf", c.pdf));
        EXPECT_EQ(document->pageCount(), c.pages);
    }
    for (const Case& c : {cases[1], cases[cases.size() - 2]}) {
        SCOPED_TRACE(c.name);
        auto document = PDFDocument::open(folder.write("loads.pdf", c.pdf));
        EXPECT_EQ(document->page(1)->cropBox(), (PDFRect{0, 0, 300, 400}));
        EXPECT_EQ(document->page(2), nullptr);
    }
    // Each listing of the page loads it.
    auto listed = PDFDocument::open(folder.write("listed.pdf", cases.back().pdf));
    for (int index = 1; index < 4; ++index) EXPECT_EQ(listed->loadPage(index)->cropBox(), (PDFRect{0, 0, 300, 400}));
}

// A page whose dictionary cannot be parsed fails on its own: the file still opens and
// counts all its pages, and the sound pages load.
TEST(PDFDocument, ADamagedPageDictionaryLeavesTheOtherPagesReadable) {
    ScratchFolder folder;
    std::string pdf = makePDF({TestPage{}, TestPage{"0 0 300 400"}, TestPage{"0 0 300 50"}});
    // One flipped bit turns a key of the second page into something that is not a name.
    pdf[pdf.find("/MediaBox [0 0 300 400]")] ^= 0x80;
    auto document = PDFDocument::open(folder.write("flipped.pdf", pdf));
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->page(0)->cropBox(), (PDFRect{0, 0, 200, 100}));
    EXPECT_EQ(document->page(2)->cropBox(), (PDFRect{0, 0, 300, 50}));
}

// A flipped byte in the catalog or the root of the page tree leaves the tree unreadable;
// the pages are then found among the file's objects, in order, and each loads at its
// index. Where the tree's counts disagree with its pages, every page still loads at
// its own index.
TEST(PDFDocument, PagesOfALostOrMiscountedTreeLoadAtTheirIndex) {
    ScratchFolder folder;
    const std::string three = makePDF({TestPage{}, TestPage{"0 0 300 400"}, TestPage{"0 0 300 50"}});
    const auto flipped = [&](const std::string& at) {
        std::string pdf = three;
        pdf[pdf.find(at)] ^= 0x80;
        return pdf;
    };
    struct Case {
        const char* name;
        std::string pdf;
    };
    for (const Case& c : {Case{"catalog", flipped("/Pages 2 0 R")}, Case{"tree root", flipped("/Kids")},
                          Case{"claims one", ce::testing::editPDF(three, "/Count 3", "/Count 1")},
                          Case{"claims none", ce::testing::editPDF(three, "/Count 3", "/Count 0")}}) {
        SCOPED_TRACE(c.name);
        auto document = PDFDocument::open(folder.write("lost.pdf", c.pdf));
        ASSERT_EQ(document->pageCount(), 3);
        EXPECT_EQ(document->loadPage(0)->cropBox(), (PDFRect{0, 0, 200, 100}));
        EXPECT_EQ(document->loadPage(1)->cropBox(), (PDFRect{0, 0, 300, 400}));
        EXPECT_EQ(document->loadPage(2)->cropBox(), (PDFRect{0, 0, 300, 50}));
    }
}

// A damaged cross-reference table and an object that cannot be parsed (its string
// never closes) made the file unreadable; the object is left out and the pages read.
TEST(PDFDocument, AnUnparsableObjectDoesNotStopTheRepair) {
    ScratchFolder folder;
    std::string pdf = makePDF({TestPage{}, TestPage{"0 0 300 400"}});
    // The document information, last before the cross-reference table, with the
    // closing parenthesis of a string flipped: the string runs on to the end of the file.
    pdf.insert(pdf.find("xref\n"), "9 0 obj\n<< /Producer (a writer\xd6 /Title (notes) >>\nendobj\n");
    pdf.replace(pdf.find("/Root 1 0 R"), 11, "/Root 1 0 R /Info 9 0 R");
    // And a flipped digit in the table.
    pdf[pdf.find(" 00000 n ") - 1] ^= 0xff;
    auto document = PDFDocument::open(folder.write("info.pdf", pdf));
    EXPECT_TRUE(document->damage().has_value());
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->loadPage(1)->cropBox(), (PDFRect{0, 0, 300, 400}));
}

// A page whose forms draw each other over and over (millions of squares from a few
// hundred bytes) gives up its render and its text with an error naming it when it
// passes the drawing budget, instead of drawing for minutes; the other pages of the
// document read. The budget is lowered here; the default passes in the same way.
TEST(PDFDocument, APageThatDrawsTooMuchFailsOnItsOwn) {
    ScratchFolder folder;
    auto [page, forms] = ce::testing::formsDrawingEachOther(24, "Drawn over and over", 2);
    const TestPage second{.content = "BT /F1 12 Tf 10 50 Td (Plain page) Tj ET",
                          .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
    auto document = PDFDocument::open(folder.write("forms.pdf", makePDF({page, second}, forms)), {.drawingBudget = 20'000});
    const auto heavy = document->loadPage(0);
    for (const auto& run : std::vector<std::function<void()>>{[&] { heavy->render(0.05, 10, 5); },
                                                           [&] { PDFStructuredText::read(*heavy); }}) {
        try {
            run();
            ADD_FAILURE() << "the page did not fail";
        } catch (const PDFTooComplexError& error) {
            EXPECT_EQ(std::string(error.what()), "page 1 draws more than 20000 shapes, texts and pictures");
        }
    }
    EXPECT_FALSE(PDFStructuredText::read(*document->loadPage(1)).text.empty());
}

// A user unit of 0, a millionth or one that is no number is ignored: the page reads at a
// unit of 1 instead of drawing nothing and losing its text.
TEST(PDFDocument, AnAbsurdUserUnitIsIgnored) {
    ScratchFolder folder;
    const TestPage page{.content = "BT /F1 12 Tf 10 50 Td (Hello units) Tj ET",
                        .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
    for (const std::string unit : {"0", "0.000001", "-3", "/Big"}) {
        SCOPED_TRACE(unit);
        const std::string pdf = ce::testing::editPDF(makePDF({page}), "/MediaBox", "/UserUnit " + unit + " /MediaBox");
        auto document = PDFDocument::open(folder.write("unit.pdf", pdf));
        EXPECT_EQ(PDFStructuredText::read(*document->loadPage(0)).text, u"Hello units\n");
    }
}

// MuPDF holds back a warning that repeats the one before it and reports how often it came
// once another message comes: the count left over from an earlier file is no damage of
// the next file, which names its own.
TEST(PDFDocument, ADamagedFileNamesItsOwnDamageAfterEarlierRepeatedWarnings) {
    ScratchFolder folder;
    const std::string pdf = makePDF({TestPage{}, TestPage{}});
    const auto cut = folder.write("cut.pdf", pdf.substr(0, pdf.find("2 0 obj")));
    fz_context* ctx = mupdf::threadContext()->ctx;
    for (int time = 0; time < 2; ++time) fz_warn(ctx, "a warning about an earlier file");
    const auto document = PDFDocument::open(cut);
    EXPECT_EQ(document->damage(), std::optional<std::string>("cannot find startxref"));
}

// A cross-reference table whose offsets are all 0 (every object free, as MuPDF reads
// it) is rebuilt from the file's objects, like other broken tables.
TEST(PDFDocument, ATableOfZeroOffsetsIsRebuilt) {
    ScratchFolder folder;
    std::string pdf = makePDF({TestPage{}, TestPage{"0 0 300 400"}});
    for (std::size_t at = pdf.find(" 00000 n "); at != std::string::npos; at = pdf.find(" 00000 n ", at + 1))
        pdf.replace(at - 10, 10, "0000000000");
    auto document = PDFDocument::open(folder.write("zeros.pdf", pdf));
    EXPECT_TRUE(document->damage().has_value());
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->loadPage(1)->cropBox(), (PDFRect{0, 0, 300, 400}));
}

// A page below 300 levels of page-tree nodes, its font resources held by the top node,
// loads and reads its text; so does one whose parents go round in a circle.
TEST(PDFDocument, APageBelowADeepOrCircularChainOfParentsReadsItsText) {
    ScratchFolder folder;
    const std::string font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    for (const bool circular : {false, true}) {
        SCOPED_TRACE(circular ? "circular" : "deep");
        const int depth = 300;
        std::vector<std::string> objects;
        for (int i = 0; i < depth; ++i) {
            const int parent = i == 0 ? (circular ? 2 + depth : 2) : 2 + i;
            objects.push_back("<< /Type /Pages /Kids [" + std::to_string(4 + i) + " 0 R] /Count 1 /Parent " +
                              std::to_string(parent) + " 0 R" + (i == 0 ? " " + font : "") + " >>");
        }
        objects.push_back("<< /Type /Page /Parent " + std::to_string(2 + depth) + " 0 R /MediaBox [0 0 200 100] /Contents " +
                          std::to_string(4 + depth) + " 0 R >>");
        objects.push_back(ce::testing::streamObject("", "BT /F1 12 Tf 10 50 Td (Deep text) Tj ET"));
        const std::string pdf = ce::testing::editPDF(makePDF({}, objects), "/Kids [] /Count 0", "/Kids [3 0 R] /Count 1");
        auto document = PDFDocument::open(folder.write("deep.pdf", pdf));
        ASSERT_EQ(document->pageCount(), 1);
        EXPECT_EQ(PDFStructuredText::read(*document->loadPage(0)).text, u"Deep text\n");
    }
}

// Content streams inside nested arrays are read, in order: MuPDF reads only the streams
// of the top array.
TEST(PDFDocument, ContentStreamsInNestedArraysAreRead) {
    ScratchFolder folder;
    const TestPage page{.content = "BT /F1 12 Tf 10 50 Td (First part) Tj ET",
                        .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
    const std::string second = ce::testing::streamObject("", "BT /F1 12 Tf 10 20 Td (Second part) Tj ET");
    // Nested 20, 100 and 300 deep (past what MuPDF parses) and 10,000 deep.
    std::vector<std::string> nestings = {"[[4 0 R] [[[5 0 R]]]]"};
    for (const std::size_t depth : {20, 100, 300, 10'000})
        nestings.push_back("[4 0 R " + std::string(depth, '[') + "5 0 R" + std::string(depth + 1, ']'));
    for (const std::string& contents : nestings) {
        SCOPED_TRACE(contents.substr(0, 40));
        const std::string pdf = ce::testing::editPDF(makePDF({page}, {second}), "/Contents 4 0 R", "/Contents " + contents);
        auto document = PDFDocument::open(folder.write("nested.pdf", pdf));
        EXPECT_EQ(PDFStructuredText::read(*document->loadPage(0)).text, u"First part\nSecond part\n");
    }
}

// A page whose inline image MuPDF cannot load (a bit depth of 7, a width of 0) keeps its
// text and draws; the image is left out.
TEST(PDFDocument, AnUnreadableInlineImageLosesOnlyItself) {
    ScratchFolder folder;
    for (const std::string& image : {std::string("/W 4 /H 4 /CS /G /BPC 7 ID \x01\x23\x45\x67\x89\xAB\xCD EI"),
                                    std::string("/W 0 /H 4 /CS /G /BPC 8 ID \x01\x23\x45\x67 EI")}) {
        SCOPED_TRACE(image);
        const TestPage page{.content = "BT /F1 12 Tf 10 70 Td (Text before) Tj ET q 20 0 0 20 10 40 cm BI " + image +
                                       " Q BT /F1 12 Tf 10 20 Td (Text after) Tj ET",
                            .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"};
        auto document = PDFDocument::open(folder.write("inline.pdf", makePDF({page})));
        const auto loaded = document->loadPage(0);
        EXPECT_EQ(PDFStructuredText::read(*loaded).text, u"Text before\nText after\n");
        EXPECT_EQ(loaded->render(1, 200, 100).width, 200);
        const auto again = PDFDocument::open(folder.write("inline.pdf", makePDF({page})));
        EXPECT_EQ(again->loadPage(0)->render(1, 200, 100).height, 100);
    }
}
