/*
 * Exercises DocumentConversion::run, placeOf, pipelineOptions and ocrLanguages with fake pages and
 * a stub page converter, so only the two tests that open a generated PDF touch a real document.
 * run takes the document path, one PageFactory per page, options, a progress callback, a
 * cancellation predicate and a per-page function, and builds a ConversionResult from what that
 * function returns or throws. A factory that throws fails only its own page, an exception from the
 * per-page function is recorded on that page, and a CancellationError ends the whole run.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/ConversionError.h"
#include "core/EngineError.h"
#include "input/PageSource.h"
#include "input/TestFiles.h"
#include "pipeline/DocumentConversion.h"
#include "pipeline/DocumentConverter.h"
#include "pipeline/PDFPageSource.h"

using namespace ce;
using namespace ce::DocumentConversion;

namespace {
// Width is 100 plus the index, so a result's width tells which source page was converted: index 1
// gives 101.
class FakePage : public PageSource {
public:
    explicit FakePage(int index) : index(index) {}
    double width() const override { return 100 + index; }
    double height() const override { return 200; }
    RGBImage render(double) const override { return RGBImage::filled(10, 20, 255, 255, 255); }
    std::optional<PageText> textLayer() const override { return std::nullopt; }
    RecognitionImage ocrImage(double) const override { return {render(1), 1}; }
    int index;
};

// Each factory captures its own i by value; capturing by reference would leave every factory with
// the loop's final value. The two optional fields of OpenedPage stay empty.
std::vector<PageFactory> pages(int count) {
    std::vector<PageFactory> out;
    for (int i = 0; i < count; ++i) {
        out.push_back([i] { return OpenedPage{std::make_shared<const FakePage>(i), std::nullopt, std::nullopt}; });
    }
    return out;
}

// Copies the page's size and adds one cluster with id 7, which the tests then look for among the
// result page's regions.
PageResult fakeResult(const std::shared_ptr<const PageSource>& page) {
    PageResult r;
    r.pageWidth = page->width();
    r.pageHeight = page->height();
    Cluster c;
    c.id = 7;
    r.clusters = {c};
    return r;
}

// A cancellation predicate that is never true, for tests that do not cancel.
const IsCancelled never = [] { return false; };
}  // namespace

// Range {1, 1} keeps only the second of three pages: its index stays 1 and its width 101, while
// sourcePageCount still counts all three. Progress counts only selected pages, one report before
// the page ({0, 1}) and one after it ({1, 1}).
TEST(DocumentConversion, PageRangeSelectsPagesAndReportsProgress) {
    ConversionOptions options;
    options.pageRange = PageRange{1, 1};
    std::vector<ConversionProgress> progress;
    const ConversionResult result = run("/docs/a.pdf", pages(3), options,
                                        [&](ConversionProgress p) { progress.push_back(p); }, never,
                                        [](const auto& page, const auto&, const auto&, const auto&) { return fakeResult(page); });
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].index, 1);
    EXPECT_EQ(result.pages[0].width, 101);
    EXPECT_EQ(result.sourcePageCount, 3);
    ASSERT_EQ(result.pages[0].regions.size(), 1u);
    EXPECT_EQ(result.pages[0].regions[0].id, 7);
    EXPECT_EQ(progress, (std::vector<ConversionProgress>{{0, 1}, {1, 1}}));
}

// A range starting at page 5 of three selects nothing, reported as the noPages kind rather than as
// an empty result; an empty factory list is the same case.
TEST(DocumentConversion, RangeBeyondTheDocumentHasNoPages) {
    ConversionOptions options;
    options.pageRange = PageRange{5, 9};
    try {
        run("/docs/a.pdf", pages(3), options, {}, never, [](const auto& p, const auto&, const auto&, const auto&) { return fakeResult(p); });
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.kind(), ConversionError::Kind::noPages);
    }
    EXPECT_THROW(run("/docs/empty.pdf", {}, {}, {}, never,
                     [](const auto& p, const auto&, const auto&, const auto&) { return fakeResult(p); }),
                 ConversionError);
}

TEST(DocumentConversion, FailedPagesKeepTheirTextAndTheDocumentSucceeds) {
    auto factories = pages(3);
    // The third page fails while opening and the first (width 100) fails inside conversion;
    // neither stops the other pages.
    factories[2] = [] () -> OpenedPage { throw EngineError::unreadableInput("/docs/scan.tif"); };
    const ConversionResult result =
        run("/docs/scan.tif", factories, {}, {}, never, [](const auto& page, const auto&, const auto&, const auto&) {
            if (page->width() == 100) throw EngineError::modelOutput("layout");
            return fakeResult(page);
        });
    // A failed page keeps its place and size, carries the exception's message as failure and has
    // an empty body.
    ASSERT_EQ(result.pages.size(), 3u);
    EXPECT_EQ(result.pages[0].failure, "unexpected model output: layout");
    EXPECT_EQ(result.pages[0].width, 100);
    EXPECT_TRUE(result.pages[0].content.body.empty());
    EXPECT_FALSE(result.pages[1].failure);
    EXPECT_EQ(result.pages[2].failure, "cannot read input: /docs/scan.tif");
}

// The page function raises the flag on its third call and then sees it through isCancelled, so the
// CancellationError leaves run with converted at 3: no fourth page starts.
TEST(DocumentConversion, CancellationInsideAPageEndsTheConversion) {
    std::atomic<bool> cancelled = false;
    int converted = 0;
    EXPECT_THROW(run("/docs/a.pdf", pages(10), {}, {}, [&] { return cancelled.load(); },
                     [&](const auto& page, const auto&, const IsCancelled& isCancelled, const auto&) {
                         if (++converted == 3) cancelled = true;  // cancelled while page 3 converts
                         if (isCancelled()) throw CancellationError();
                         return fakeResult(page);
                     }),
                 CancellationError);
    EXPECT_EQ(converted, 3);
}

// The first page opens the document and reads, only when asked, the lines at the top of
// the next two pages; the other pages neither open it nor read anything.
TEST(DocumentConversion, EachPageKnowsItsPlace) {
    // Each 200 x 400 page puts its header at y 380, near the top, and "Body" at mid-height; page
    // 0's header differs from the others' "Report 2025".
    const ce::testing::ScratchFolder folder;
    ce::testing::TestPage page;
    page.mediaBox = "0 0 200 400";
    page.resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    std::vector<ce::testing::TestPage> document;
    for (const char* header : {"Title", "Report 2025", "Report 2025", "Report 2025"}) {
        page.content = std::string("BT /F1 10 Tf 20 380 Td (") + header + ") Tj ET BT /F1 10 Tf 20 200 Td (Body) Tj ET";
        document.push_back(page);
    }
    const auto factories = DocumentConverter::pageSources(folder.write("four.pdf", ce::testing::makePDF(document)));
    EXPECT_TRUE(placeOf(0, factories).opensDocument);
    ASSERT_TRUE(placeOf(0, factories).otherPagesTopLines);
    EXPECT_EQ(placeOf(0, factories).otherPagesTopLines(), (std::vector<std::string>{"Report 2025", "Report 2025"}));
    EXPECT_FALSE(placeOf(1, factories).opensDocument);
    EXPECT_FALSE(placeOf(1, factories).otherPagesTopLines);
    // With a single factory there are no other pages, so even page 0 gets no top-lines callback.
    EXPECT_FALSE(placeOf(0, {factories.front()}).otherPagesTopLines);
}

TEST(DocumentConversion, OptionsBecomePipelineOptionsAndLanguages) {
    ConversionOptions options(ConversionOptions::Language::spanish);
    options.extractImages = false;
    options.forceOCR = true;
    const ConverterOptions pipeline = pipelineOptions(options);
    EXPECT_EQ(pipeline.pictureScale, 0);
    EXPECT_TRUE(pipeline.forceOCR);
    // Spanish yields its own locale first and English after it; an explicitly empty ocrLanguages
    // list overrides that default and yields no languages.
    EXPECT_EQ(ocrLanguages(options), (std::vector<std::string>{"es-ES", "en-US"}));
    options.ocrLanguages = std::vector<std::string>{};
    EXPECT_TRUE(ocrLanguages(options).empty());
}

// A long document holds one page at a time: each PDF page is loaded when its turn comes
// and released once it is converted.
TEST(DocumentConversion, PDFPagesAreReleasedOnceConverted) {
    const ce::testing::ScratchFolder folder;
    const auto url = folder.write("three.pdf", ce::testing::makePDF({{}, {}, {}}));
    // Weak pointers record each converted PDF page without keeping it alive; before each
    // conversion the test counts the earlier pages still alive.
    std::vector<std::weak_ptr<const PDFPage>> seen;
    std::vector<int> aliveWhileConverting;
    run(url, DocumentConverter::pageSources(url), ConversionOptions{}, {}, [] { return false; },
        [&](const std::shared_ptr<const PageSource>& page, const std::vector<std::string>&, const IsCancelled&,
            const DocumentPlace&) {
            int alive = 0;
            for (const auto& earlier : seen) alive += earlier.expired() ? 0 : 1;
            aliveWhileConverting.push_back(alive);
            seen.push_back(dynamic_cast<const PDFPageSource&>(*page).page());
            return fakeResult(page);
        });
    // Zero at each of the three conversions means every earlier page was released before the next
    // one was converted.
    EXPECT_EQ(aliveWhileConverting, (std::vector<int>{0, 0, 0}));
}
