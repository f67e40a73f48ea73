#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "core/EngineError.h"
#include "image/GrayRaster.h"
#include "image/RGBImage.h"
#include "input/DeskewedPage.h"
#include "input/Skew.h"
#include "platform/ImageFile.h"
#include "platform/SansFont.h"
#include "platform/TesseractLanguages.h"
#include "platform/TesseractRecognizer.h"

using namespace ce;

namespace {

struct DataFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tessdata-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    explicit DataFolder(const std::vector<std::string>& names) {
        std::filesystem::create_directories(path);
        for (const auto& name : names) std::ofstream(path / (name + ".traineddata")) << "x";
    }
    ~DataFolder() { std::filesystem::remove_all(path); }
};

int threadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) (void)entry, ++count;
    return count;
}

// The threads in /proc/self/task once `expected` is reached or two seconds have passed. A joined thread
// can stay listed for a moment: join returns when the kernel clears the thread's id, just before it
// removes the thread. A pool left running stays, and is still counted.
int threadCountSettlingAt(int expected) {
    for (int attempt = 0; attempt < 200 && threadCount() != expected; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount();
}

}  // namespace

TEST(TesseractLanguages, CodesMapToInstalledData) {
    EXPECT_EQ(TesseractLanguages::tesseractName("en-US"), "eng");
    EXPECT_EQ(TesseractLanguages::tesseractName("en-GB"), "eng");
    EXPECT_EQ(TesseractLanguages::tesseractName("es-ES"), "spa");
    EXPECT_EQ(TesseractLanguages::tesseractName("zh-Hant"), "chi_tra");
    EXPECT_EQ(TesseractLanguages::tesseractName("zh-Hant-TW"), "chi_tra");
    EXPECT_EQ(TesseractLanguages::tesseractName("xx-YY"), "");

    const DataFolder both({"eng", "spa"});
    EXPECT_EQ(TesseractLanguages::resolve({}, both.path), "eng+spa");
    EXPECT_EQ(TesseractLanguages::resolve({"es-ES", "en-US"}, both.path), "spa+eng");
    EXPECT_EQ(TesseractLanguages::resolve({"en-US", "en-GB", "zh-Hans"}, both.path), "eng");
    const DataFolder english({"eng"});
    EXPECT_EQ(TesseractLanguages::resolve({}, english.path), "eng");
    EXPECT_EQ(TesseractLanguages::resolve({"es-ES", "en-US"}, english.path), "eng");
    const DataFolder none({});
    try {
        TesseractLanguages::resolve({"es-ES"}, none.path);
        FAIL() << "no language data must throw";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), EngineError::Kind::textRecognition);
        EXPECT_NE(std::string(error.what()).find("es-ES"), std::string::npos);
    }
}

TEST(SansFont, LabelWidthAndInk) {
    const double width = SansFont::typographicWidth("No.", 29.76);
    EXPECT_NEAR(width, 29.76 * (0.722 + 0.556 + 0.278), 1.0);
    GrayRaster raster = GrayRaster::filled(100, 50, 255);
    SansFont::draw(raster, "No.", 29.76, 10, 40, 0);
    int darkest = 255, minX = 100, maxX = -1, minY = 50, maxY = -1;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            if (raster.at(x, y) < 128) {
                darkest = std::min<int>(darkest, raster.at(x, y));
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_LT(darkest, 40);
    EXPECT_NEAR(minX, 12, 2);
    EXPECT_LE(maxX, 10 + width);
    EXPECT_NEAR(maxY, 39, 1);                // sits on the baseline
    EXPECT_NEAR(maxY - minY, 21, 2);         // cap height of Liberation Sans, 0.69 em
}

TEST(TesseractRecognizer, OneThreadPerRecognitionAndMissingDataIsAnError) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    GrayRaster page = GrayRaster::filled(900, 200, 255);
    SansFont::draw(page, "Threads keep to themselves", 40, 40, 110, 0);
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    request.pixelsPerPoint = 300.0 / 72.0;
    const RecognizerImage image{page.pixels.data(), page.width, page.height, 1};

    // Two at once, then two more on new threads that take the instances the first left.
    const int before = threadCount();
    std::vector<std::vector<RecognizedLine>> results(4);
    for (std::size_t first : {0, 2}) {
        std::vector<std::thread> workers;
        for (std::size_t k = first; k < first + 2; ++k)
            workers.emplace_back([&, k] { results[k] = TesseractRecognizer::shared().recognize(image, request); });
        for (auto& worker : workers) worker.join();
    }
    EXPECT_EQ(threadCountSettlingAt(before), before);  // no OpenMP worker threads left behind
    for (const auto& lines : results) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "Threads keep to themselves");
        ASSERT_EQ(lines[0].rangeBoxes.size(), 4u);
        EXPECT_EQ(lines[0].box(0, 7), lines[0].rangeBoxes[0].quad);
        EXPECT_GT(lines[0].confidence, 0.5);
        EXPECT_LE(lines[0].confidence, 1.0);
    }

    request.languages = {"xx-YY"};
    EXPECT_THROW(TesseractRecognizer::shared().recognize(image, request), EngineError);
    EXPECT_THROW(TesseractRecognizer::shared().recognize({nullptr, 0, 0, 1}, {}), EngineError);
}

// A page turned by two degrees either way is read as straight text, and every box
// comes back in the turned page's own coordinates: the lines keep the page's skew
// (so the engine's deskew step measures it) and each word's box holds its own ink.
TEST(TesseractRecognizer, TurnedPageIsReadStraightAndBoxesStayInThePagesFrame) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    const std::vector<std::string> texts = {
        "Whole paragraphs were lost on turned pages because the recogniser read each line",
        "across its slope and broke it apart into pieces, so this layer straightens the page",
        "first and turns every box back again afterwards into the coordinates the caller",
        "gave, which keeps the skew of the page for the engine to measure and correct",
        "later on its own, exactly as it did before the recogniser was given straight text",
        "to read, and nothing on the page is ever turned twice by the two of them together"};
    GrayRaster straight = GrayRaster::filled(2100, 520, 255);
    for (std::size_t i = 0; i < texts.size(); ++i)
        SansFont::draw(straight, texts[i], 30, 60, 100 + 46.0 * static_cast<double>(i), 0);
    RGBImage colour = RGBImage::filled(straight.width, straight.height, 255, 255, 255);
    for (std::size_t i = 0; i < straight.pixels.size(); ++i)
        colour.pixels[3 * i] = colour.pixels[3 * i + 1] = colour.pixels[3 * i + 2] = straight.pixels[i];
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    request.pixelsPerPoint = 300.0 / 72.0;

    for (const double degrees : {2.0, -2.0}) {
        SCOPED_TRACE(degrees);
        const GrayRaster page = *GrayRaster::of(DeskewedPage::rotate(colour, degrees));
        const auto lines =
            TesseractRecognizer::shared().recognize({page.pixels.data(), page.width, page.height, 1}, request);
        ASSERT_EQ(lines.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(lines[i].text, texts[i]);
            const auto angle = Skew::lineAngle(lines[i].quad, page.width, page.height);
            ASSERT_TRUE(angle.has_value());
            EXPECT_NEAR(*angle, degrees, 0.3);
            for (const RangeBox& word : lines[i].rangeBoxes) {
                const NormalizedRect& box = word.quad.boundingBox;
                int ink = 0, pixels = 0;
                for (int y = static_cast<int>((1 - box.maxY) * page.height); y < (1 - box.minY) * page.height; ++y)
                    for (int x = static_cast<int>(box.minX * page.width); x < box.maxX * page.width; ++x, ++pixels)
                        ink += page.at(x, y) < 128;
                EXPECT_GT(ink, pixels / 12) << lines[i].text.substr(word.begin, word.end - word.begin);
            }
        }
        EXPECT_NEAR(*Skew::estimate(lines, page.width, page.height), degrees, 0.2);
    }
}

// A page lit from one corner, as a phone photo is: the dim side is darker than the
// ink on the bright side, so a single threshold for the page loses its text; and the
// same with grey ink on grey paper, where a local threshold set for black print on
// white loses it too.
struct LightingCase {
    std::string name;
    double ink;    // grey of the type where the light is full
    double paper;  // grey of the paper there
};

class UnevenLightTest : public ::testing::TestWithParam<LightingCase> {};

TEST_P(UnevenLightTest, PageKeepsItsText) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    const LightingCase& lighting = GetParam();
    const std::vector<std::string> texts = {"Light falls off across the page", "from the window to the far corner",
                                            "and the paper there turns grey", "yet every line is still readable"};
    GrayRaster page = GrayRaster::filled(1200, 560, 255);
    for (std::size_t i = 0; i < texts.size(); ++i)
        SansFont::draw(page, texts[i], 40, 60, 110 + 110.0 * static_cast<double>(i), 0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const double light = 1.0 - 0.55 * (x + y) / static_cast<double>(page.width + page.height);
            std::uint8_t& pixel = page.pixels[static_cast<std::size_t>(y) * page.width + x];
            pixel = static_cast<std::uint8_t>(
                (lighting.ink + pixel * (lighting.paper - lighting.ink) / 255.0) * light);
        }
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    request.pixelsPerPoint = 300.0 / 72.0;
    const auto lines =
        TesseractRecognizer::shared().recognize({page.pixels.data(), page.width, page.height, 1}, request);
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(lines[i].text, texts[i]);
}

INSTANTIATE_TEST_SUITE_P(TesseractRecognizer, UnevenLightTest,
                         ::testing::Values(LightingCase{"DarkInkDimCorner", 70, 200},
                                           LightingCase{"GreyInkOnGreyPaper", 135, 185},
                                           LightingCase{"GreyInkOnDarkerPaper", 110, 160}),
                         [](const ::testing::TestParamInfo<LightingCase>& info) { return info.param.name; });

// Light type on a dark panel larger than the background window (a banner, a sidebar)
// keeps its contrast: the panel is not paper in shadow to be lightened.
TEST(TesseractRecognizer, LightTypeOnADarkPanelIsRead) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    const std::vector<std::string> texts = {"Black print above the panel", "White words on the dark panel",
                                            "stay readable in the middle", "Black print again below it"};
    for (const int panelGrey : {40, 110}) {
        SCOPED_TRACE(panelGrey);
        GrayRaster page = GrayRaster::filled(1200, 620, 255);
        for (std::size_t i = 0; i < texts.size(); ++i)
            SansFont::draw(page, texts[i], 40, 60, 100 + 130.0 * static_cast<double>(i), 0);
        for (int y = 170; y < 450; ++y)
            for (int x = 30; x < 1170; ++x) {
                std::uint8_t& pixel = page.pixels[static_cast<std::size_t>(y) * page.width + x];
                pixel = static_cast<std::uint8_t>(panelGrey + (255 - pixel) * (255 - panelGrey) / 255);
            }
        TextRecognizer::Request request;
        request.languages = {"en-US"};
        request.pixelsPerPoint = 300.0 / 72.0;
        std::vector<std::string> read;
        for (const auto& line :
             TesseractRecognizer::shared().recognize({page.pixels.data(), page.width, page.height, 1}, request))
            if (line.text.find_first_not_of(' ') != std::string::npos) read.push_back(line.text);  // not the panel's edge
        EXPECT_EQ(read, texts);
    }
}

// Small tables whose header rows lie on grey bands no taller than a line with its
// padding, as reports shade them: narrower than the window that finds the paper's
// light, each band falls under the page's one threshold with its type unless it is
// flattened as a ground of its own. Every word of the page is read.
TEST(TesseractRecognizer, TypeOnShadedHeaderBandsIsRead) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    struct Table {
        std::uint8_t shade;
        std::vector<std::vector<std::string>> rows;  // the first on the band
    };
    const std::vector<Table> tables = {
        {170, {{"Country", "Coverage", "Exclusion"}, {"Austria", "100", "5"}, {"Belgium", "96", "7"}}},
        {140, {{"Surname", "City", "Amount"}, {"Lidstad", "Paul", "60.00"}, {"Seeba", "Saint", "75.00"}}}};
    constexpr int rowHeight = 36, columnWidth = 260, left = 60;
    GrayRaster page = GrayRaster::filled(1000, 560, 255);
    std::vector<std::string> drawn;
    int top = 50;
    for (const Table& table : tables) {
        const int right = left + columnWidth * static_cast<int>(table.rows[0].size());
        for (int y = top; y < top + rowHeight; ++y)
            for (int x = left; x < right; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = table.shade;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const int rowTop = top + rowHeight * static_cast<int>(r);
            for (int y = rowTop; y < rowTop + 2; ++y)
                for (int x = left; x < right; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 0;
            for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
                SansFont::draw(page, table.rows[r][c], 22, left + 10 + columnWidth * static_cast<double>(c), rowTop + 27, 0);
                drawn.push_back(table.rows[r][c]);
            }
        }
        top += rowHeight * static_cast<int>(table.rows.size()) + 100;
    }
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    request.pixelsPerPoint = 200.0 / 72.0;
    std::vector<std::string> read;
    for (const auto& line : TesseractRecognizer::shared().recognize({page.pixels.data(), page.width, page.height, 1}, request))
        for (const RangeBox& word : line.rangeBoxes) {
            const std::string text = line.text.substr(word.begin, word.end - word.begin);
            if (text.find_first_not_of(' ') != std::string::npos) read.push_back(text);  // not a rule
        }
    std::sort(drawn.begin(), drawn.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, drawn);
}

// A photographed score sheet (typeset by the model kit: a name and four two-decimal
// scores a row; blurred, grey and lit from a corner as its photo look makes it, and
// enlarged as the converter enlarges a 170 dpi image for recognition). Tesseract takes
// the digits' height for the x-height of these rows, cuts the numbers' images a third
// too tall, and the points fall out ("653" for "6.53"): read again from their own ink,
// the numbers keep them, and no number is read with a point it does not have.
TEST(TesseractRecognizer, DecimalPointsOfAPhotographedScoreSheetAreKept) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    const std::vector<std::vector<std::string>> scores = {
        {"6.53", "6.15", "7.38", "6.66"}, {"5.26", "6.15", "2.22", "5.46"}, {"4.90", "6.15", "4.45", "4.48"},
        {"2.72", "6.15", "4.45", "6.66"}, {"2.42", "6.15", "2.22", "2.49"}, {"5.48", "6.15", "2.22", "5.33"},
        {"5.19", "6.15", "3.89", "6.15"}, {"2.72", "6.15", "1.61", "6.06"}, {"2.22", "6.15", "4.90", "5.85"},
        {"4.90", "6.15", "5.48", "2.49"}, {"4.88", "6.15", "1.61", "4.99"}, {"7.53", "6.15", "2.22", "4.99"}};
    const RGBImage photo =
        ImageFile::decode(std::filesystem::path(CE_TEST_FIXTURES) / "photos" / "score-sheet.jpg", 0, 0);
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    request.pixelsPerPoint = 216.0 / 72.0;
    const auto lines = TesseractRecognizer::shared().recognize({photo.pixels.data(), photo.width, photo.height, 3}, request);
    const std::regex decimal("\\d\\.\\d\\d");
    int kept = 0;
    std::size_t row = 0;
    for (const auto& line : lines) {
        if (line.text.find_first_not_of(' ') == std::string::npos || line.text.starts_with("Name")) continue;
        ASSERT_LT(row, scores.size()) << line.text;
        const std::set<std::string> printed(scores[row].begin(), scores[row].end());
        for (auto match = std::sregex_iterator(line.text.begin(), line.text.end(), decimal); match != std::sregex_iterator();
             ++match) {
            EXPECT_TRUE(printed.contains(match->str())) << line.text;
            ++kept;
        }
        ++row;
    }
    EXPECT_EQ(row, scores.size());
    EXPECT_GE(kept, 32) << "of 48";  // 6 before the numbers were read again
}

// Slivers and tiny images hold no text and are read as empty pages, not failures;
// an image longer than Tesseract takes is read reduced, its boxes still in its own
// normalised frame.
TEST(TesseractRecognizer, ImagesOfAnySizeAreRead) {
    if (!std::filesystem::exists(TesseractLanguages::dataDirectory() / "eng.traineddata"))
        GTEST_SKIP() << "Tesseract English data (eng.traineddata) is not installed";
    TextRecognizer::Request request;
    request.languages = {"en-US"};
    struct Size {
        const char* name;
        int width, height;
    };
    for (const Size& size : {Size{"one pixel", 1, 1}, Size{"two pixels", 2, 2}, Size{"thin row", 400, 1},
                             Size{"thin column", 1, 400}, Size{"long thin row", 40000, 2},
                             Size{"row under a pixel once within the limit", 200000, 1},
                             Size{"column under a pixel once within the limit", 1, 200000}}) {
        SCOPED_TRACE(size.name);
        const GrayRaster blank = GrayRaster::filled(size.width, size.height, 255);
        EXPECT_TRUE(TesseractRecognizer::shared()
                        .recognize({blank.pixels.data(), blank.width, blank.height, 1}, request)
                        .empty());
    }

    GrayRaster banner = GrayRaster::filled(40000, 300, 255);
    SansFont::draw(banner, "A banner longer than any page", 160, 30000, 200, 0);
    request.pixelsPerPoint = 300.0 / 72.0;
    const auto lines =
        TesseractRecognizer::shared().recognize({banner.pixels.data(), banner.width, banner.height, 1}, request);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "A banner longer than any page");
    EXPECT_NEAR(lines[0].quad.boundingBox.minX, 30000.0 / 40000.0, 0.01);
    EXPECT_LT(lines[0].quad.boundingBox.minY, 1.0 - 200.0 / 300.0);  // the baseline lies inside the box
    EXPECT_GT(lines[0].quad.boundingBox.maxY, 1.0 - 200.0 / 300.0);
}
