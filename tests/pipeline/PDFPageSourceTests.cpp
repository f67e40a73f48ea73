#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/EngineError.h"
#include "image/PNGHeader.h"
#include "input/TestFiles.h"
#include "pipeline/PDFPageSource.h"
#include "platform/PNGEncoder.h"
#include "support/CaseNames.h"

using namespace ce;
using ce::testing::makePDF;
using ce::testing::ScratchFolder;
using ce::testing::TestPage;

namespace {

// A 200 x 100 point page with a black 20-point square in its top-left corner (unrotated).
TestPage markedPage(const std::string& rotate) {
    return TestPage{.mediaBox = "0 0 200 100", .rotate = rotate, .content = "0 0 0 rg 0 80 20 20 re f"};
}

bool darkAt(const RGBImage& image, int x, int y) { return image.pixels[(y * image.width + x) * 3] < 128; }

PDFPageSource sourceFor(const ScratchFolder& folder, const TestPage& page) {
    return PDFPageSource(PDFDocument::open(folder.write("page.pdf", makePDF({page})))->page(0));
}

}  // namespace

namespace {
struct RotationCase {
    const char* rotate;
    double width, height;
    bool squareRight, squareBottom;  // where the square lands as displayed
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << ce::testing::printable(c.rotate); }

class PDFPageRotation : public ::testing::TestWithParam<RotationCase> {};
}  // namespace

TEST_P(PDFPageRotation, SizeAndDrawingFollowTheDisplayedPage) {
    const RotationCase& c = GetParam();
    ScratchFolder folder;
    const PDFPageSource source = sourceFor(folder, markedPage(c.rotate));
    EXPECT_EQ(source.width(), c.width);
    EXPECT_EQ(source.height(), c.height);
    const RGBImage image = source.render(2);
    ASSERT_EQ(image.width, c.width * 2);
    ASSERT_EQ(image.height, c.height * 2);
    const int x = c.squareRight ? image.width - 10 : 10;
    const int y = c.squareBottom ? image.height - 10 : 10;
    EXPECT_TRUE(darkAt(image, x, y));
    EXPECT_FALSE(darkAt(image, image.width - 1 - x, y));
    EXPECT_FALSE(darkAt(image, x, image.height - 1 - y));
}

INSTANTIATE_TEST_SUITE_P(Rotations, PDFPageRotation,
                         ::testing::Values(RotationCase{"0", 200, 100, false, false},
                                           RotationCase{"90", 100, 200, true, false},
                                           RotationCase{"180", 200, 100, true, true},
                                           RotationCase{"270", 100, 200, false, true},
                                           RotationCase{"45", 100, 200, true, false},
                                           RotationCase{"-90", 100, 200, false, true}),
    [](const auto& info) { return "rotate" + ce::testing::identifier(info.param.rotate); });

TEST(PDFPageSource, RendersTheCropBox) {
    ScratchFolder folder;
    const PDFPageSource source =
        sourceFor(folder, TestPage{"0 0 200 100", "100 0 200 50", "", "0 0 0 rg 100 0 10 10 re f"});
    EXPECT_EQ(source.width(), 100);
    EXPECT_EQ(source.height(), 50);
    const RGBImage image = source.render(1);
    ASSERT_EQ(image.width, 100);
    EXPECT_TRUE(darkAt(image, 3, 46));
    EXPECT_FALSE(darkAt(image, 50, 25));
}

TEST(PDFPageSource, SizesRoundHalfAwayFromZero) {
    ScratchFolder folder;
    const PDFPageSource source = sourceFor(folder, TestPage{.mediaBox = "0 0 11 7"});
    const RGBImage image = source.render(0.5);  // 5.5 x 3.5 pixels
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    const RGBImage tiny = source.render(0.01);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    EXPECT_EQ(tiny.pixels, (std::vector<std::uint8_t>{255, 255, 255}));
}

TEST(PDFPageSource, PixelBudget) {
    ScratchFolder folder;
    // 4000 x 2000 points: exactly 32,000,000 pixels at scale 2.
    const PDFPageSource source = sourceFor(folder, TestPage{.mediaBox = "0 0 4000 2000"});
    EXPECT_EQ(source.cappedScale(2), 2);
    const double above = 2.001;
    EXPECT_NEAR(source.cappedScale(above), 2, 1e-12);  // the scale that fills the budget exactly
    EXPECT_NEAR(source.cappedScale(10), 2, 1e-12);
    // A page a billion points long is drawn no longer than maxRenderSide.
    const PDFPageSource strip = sourceFor(folder, TestPage{.mediaBox = "0 0 1000000000 1"});
    EXPECT_NEAR(strip.cappedScale(1), 32768e-9, 1e-15);
    const RGBImage image = strip.render(1);
    EXPECT_EQ(image.width, 32768);
    EXPECT_EQ(image.height, 1);
}

TEST(PDFPageSource, RecognitionImageIsDrawnAtThreeWithinTheBudget) {
    ScratchFolder folder;
    const PDFPageSource letter = sourceFor(folder, TestPage{.mediaBox = "0 0 612 792"});
    for (double maxUpscale : {1.0, 5.0}) {
        const RecognitionImage ocr = letter.ocrImage(maxUpscale);
        EXPECT_EQ(ocr.scale, 3);
        EXPECT_EQ(ocr.image.width, 1836);
        EXPECT_EQ(ocr.image.height, 2376);
    }
    const PDFPageSource large = sourceFor(folder, TestPage{.mediaBox = "0 0 2000 2000"});
    const RecognitionImage ocr = large.ocrImage(1);
    EXPECT_DOUBLE_EQ(ocr.scale, 3 * std::sqrt(32e6 / 36e6));
    EXPECT_LE(static_cast<double>(ocr.image.width) * ocr.image.height, 32e6 + 2 * 5657);
}

TEST(PDFPageSource, HasNoTextLayerWithoutAReader) {
    ScratchFolder folder;
    EXPECT_FALSE(sourceFor(folder, TestPage{}).textLayer().has_value());
}

TEST(PageSourceCrops, SkipTinyAndOutsideRegionsAndKeepTheLaterOfOneId) {
    ScratchFolder folder;
    const PDFPageSource source = sourceFor(folder, markedPage("0"));
    const std::vector<CropRegion> regions = {
        {1, {0, 0, 20, 20}},        // the square: 40 x 40 pixels at scale 2
        {2, {50, 50, 50.4, 90}},    // under 2 pixels wide
        {3, {300, 10, 400, 50}},    // outside the page
        {4, {10, 10, 30, 20}},      // replaced by the next one
        {4, {0.25, 0.25, 10.5, 5}}, // hull 0..21 x 0..10
        {5, {190, 90, 260, 300}},   // clipped to the page: 20 x 20 pixels
    };
    const auto crops = source.crops(regions, 2, PNGEncoder::encode);
    ASSERT_EQ(crops.size(), 3u);
    EXPECT_EQ(pngPixelSize(crops.at(1)), std::make_pair(40LL, 40LL));
    EXPECT_EQ(pngPixelSize(crops.at(4)), std::make_pair(21LL, 10LL));
    EXPECT_EQ(pngPixelSize(crops.at(5)), std::make_pair(20LL, 20LL));
    EXPECT_TRUE(source.crops({}, 2, PNGEncoder::encode).empty());
    // A render handed in is used as it is: here one at scale 1.
    const RGBImage render = source.render(1);
    EXPECT_EQ(pngPixelSize(source.crops({{1, {0, 0, 20, 20}}}, 2, PNGEncoder::encode, &render).at(1)), std::make_pair(20LL, 20LL));
}

TEST(PDFPageSource, CorpusPagesOpenAndRender) {
    const auto corpus = ce::testing::corpusDir();
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "corpus not available";
    int opened = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".pdf") continue;
        SCOPED_TRACE(entry.path().string());
        auto document = PDFDocument::open(entry.path());
        // Locked files, and damaged ones whose page tree MuPDF cannot find or whose first
        // page cannot be loaded (it fails on its own), have no first page to draw.
        if (document->isLocked() || document->pageCount() == 0) continue;
        const auto first = document->page(0);
        if (!first) continue;
        const PDFPageSource source(first);
        const RGBImage image = source.render(1);
        EXPECT_EQ(image.width, std::max(1, static_cast<int>(std::round(source.width()))));
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height * 3);
        ++opened;
    }
    EXPECT_GT(opened, 50);
}

// A page past the drawing budget fails its render and its text layer with the typed
// error that names it.
TEST(PDFPageSource, APageThatDrawsTooMuchFailsWithTheErrorNamingIt) {
    const ScratchFolder folder;
    auto [page, forms] = ce::testing::formsDrawingEachOther(16, "Drawn over and over", 1);
    auto document = PDFDocument::open(folder.write("forms.pdf", makePDF({page}, forms)), {.drawingBudget = 5'000});
    const PDFPageSource source(document->loadPage(0));
    for (const auto& run : std::vector<std::function<void()>>{[&] { source.render(1); }, [&] { source.textLayer(); }}) {
        try {
            run();
            ADD_FAILURE() << "the page did not fail";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), EngineError::Kind::pageTooComplex);
            EXPECT_EQ(std::string(error.what()),
                      "page 1 is too complex to convert: it draws more than 5000 shapes, texts and pictures");
        }
    }
}

// An image that cannot be read loses only itself: the page draws, and its text before
// and after the image is read.
TEST(PDFPageSource, AnImageThatCannotBeReadLeavesTheRestOfThePage) {
    const ScratchFolder folder;
    struct Case {
        const char* name;
        std::string image;  // the image's dictionary entries
        std::string data;
    };
    const std::string gray = "/ColorSpace /DeviceGray /BitsPerComponent 8";
    const std::vector<Case> cases = {
        {"seven bits per component", "/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 7", std::string(56, '\x80')},
        {"JPEG 2000 of garbage", "/Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode", "garbage garbage garbage"},
        {"width 0", "/Width 0 /Height 8 " + gray, std::string(64, '\x80')},
        {"negative width", "/Width -5 /Height 8 " + gray, std::string(64, '\x80')},
        {"flate data of garbage", "/Width 8 /Height 8 /Filter /FlateDecode " + gray, "not flate data at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestPage page{
            .content = "BT /F1 12 Tf 10 80 Td (Before the picture) Tj ET q 50 0 0 20 10 40 cm /Im Do Q "
                       "BT /F1 12 Tf 10 20 Td (After the picture) Tj ET",
            .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /Im " +
                         std::to_string(ce::testing::firstMoreObject(1)) + " 0 R >> >>"};
        const auto url = folder.write("image.pdf",
                                      makePDF({page}, {ce::testing::streamObject("/Type /XObject /Subtype /Image " + c.image, c.data)}));
        const PDFPageSource source(PDFDocument::open(url)->loadPage(0));
        EXPECT_EQ(source.render(1).width, 200);
        const auto text = source.textLayer();
        ASSERT_TRUE(text.has_value());
        ASSERT_EQ(text->lines.size(), 2u);
        EXPECT_EQ(text->lines[0].text, "Before the picture");
        EXPECT_EQ(text->lines[1].text, "After the picture");
    }
}

namespace {
// A font whose program or dictionary the file has lost is drawn with a stand-in font.
// Where its codes name no characters (two-byte glyph numbers, as a subset font writes
// them), neither the text layer nor the drawing shows the page's text, and the page
// fails saying why; where a Unicode map names them, or the font is whole, the layer
// is read as usual.
struct LostFontCase {
    const char* name;
    std::string font;                // the /F1 entry of the page's resources
    std::vector<std::string> more;   // objects after the page, numbered from 5
    bool fails;
    std::string reads;  // the layer's text, when it is read and checked
};

void PrintTo(const LostFontCase& c, std::ostream* os) { *os << c.name; }

class LostFonts : public ::testing::TestWithParam<LostFontCase> {};

// "Annual Report" as glyph numbers of a TrueType font in the standard glyph order.
const std::string annualReportGlyphs = "<00240051005100580044004F0003003500480053005200550057>";

const std::string compositeFont = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding /Identity-H "
                                  "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans "
                                  "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                  "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 "
                                  "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                                  "/CapHeight 700 /StemV 80 /FontFile2 99 0 R >> >>]";
const std::string toUnicode = ce::testing::streamObject(
    "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Map def "
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n1 beginbfrange <0003> <0060> <0020> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end");
}  // namespace

TEST_P(LostFonts, APageDrawnInLostFontsWithoutCharactersFails) {
    const LostFontCase& c = GetParam();
    ScratchFolder folder;
    const TestPage page{.mediaBox = "0 0 612 792",
                        .content = "BT /F1 24 Tf 72 700 Td " + annualReportGlyphs + " Tj ET",
                        .resources = "<< /Font << /F1 " + c.font + " >> >>"};
    const PDFPageSource source(PDFDocument::open(folder.write("lost.pdf", makePDF({page}, c.more)))->page(0));
    if (c.fails) {
        try {
            (void)source.textLayer();
            FAIL() << "the layer was read";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), EngineError::Kind::unreadableInput);
            EXPECT_NE(error.reason().find("page 1 draws its text in fonts that the file has lost"), std::string::npos)
                << error.reason();
        }
    } else {
        const std::optional<PageText> layer = source.textLayer();
        ASSERT_TRUE(layer);
        if (!c.reads.empty()) {
            ASSERT_EQ(layer->lines.size(), 1u);
            EXPECT_EQ(layer->lines[0].text, c.reads);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PDFPageSource, LostFonts,
    ::testing::Values(LostFontCase{"FontDictionaryLost", "99 0 R", {}, true},
                      LostFontCase{"ProgramLost", "5 0 R", {compositeFont + " >>"}, true},
                      LostFontCase{"ProgramLostButMapped", "5 0 R", {compositeFont + " /ToUnicode 6 0 R >>", toUnicode},
                                   false, "Annual Report"},
                      LostFontCase{"ProgramNeverEmbedded", "5 0 R",
                                   {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}, false}),
    [](const auto& info) { return std::string(info.param.name); });
