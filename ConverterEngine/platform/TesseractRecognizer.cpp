#include "platform/TesseractRecognizer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "core/EngineError.h"
#include "core/Whitespace.h"
#include "platform/LibraryMessages.h"
#include "platform/NumberRereading.h"
#include "platform/TesseractLanguages.h"

namespace ce {

namespace {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};
using TessText = std::unique_ptr<char, TextDeleter>;

// Tesseract's recogniser asks OpenMP for four threads per network layer, which on a
// busy machine spins far more than it gains. While one recognition runs, this makes
// every parallel region started from the calling thread inactive (one thread); the
// setting is per thread, so model inference on other threads keeps its threads, and
// it is put back afterwards for later work on this thread.
class SingleThreadedOpenMP {
public:
    SingleThreadedOpenMP() : saved_(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~SingleThreadedOpenMP() { omp_set_max_active_levels(saved_); }
    SingleThreadedOpenMP(const SingleThreadedOpenMP&) = delete;
    SingleThreadedOpenMP& operator=(const SingleThreadedOpenMP&) = delete;

private:
    int saved_;
};

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

using InstanceKey = std::pair<std::string, bool>;  // language set, dictionaries on

std::unique_ptr<tesseract::TessBaseAPI> loadInstance(const std::string& languages, bool dictionaries) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    std::vector<std::string> names;
    std::vector<std::string> values;
    if (!dictionaries) {
        names = {"load_system_dawg", "load_freq_dawg"};
        values = {"0", "0"};
    }
    const std::string directory = TesseractLanguages::dataDirectory().string();
    if (api->Init(directory.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                  false) != 0) {
        throw EngineError::textRecognition("Tesseract cannot load language data " + languages + " from " + directory);
    }
    api->SetVariable("debug_file", "/dev/null");
    return api;
}

// Tesseract's idle instances, shared by all threads, by language set and dictionary
// use. Loading a language set takes a third of a second, and each document converts on
// a thread of its own, so instances outlive the threads that loaded them; there are as
// many of a kind as recognitions of that kind ever ran at once. The mutex guards the
// idle lists; an instance taken out belongs to one recognition until it is given back.
class InstancePool {
public:
    // Never destroyed: its instances would outlive Tesseract's own globals at exit.
    static InstancePool& shared() {
        static auto* pool = new InstancePool;
        return *pool;
    }

    std::unique_ptr<tesseract::TessBaseAPI> take(const InstanceKey& key) {
        {
            const std::lock_guard lock(mutex_);
            auto& idle = idle_[key];
            if (!idle.empty()) {
                auto api = std::move(idle.back());
                idle.pop_back();
                return api;
            }
        }
        return loadInstance(key.first, key.second);
    }

    void giveBack(const InstanceKey& key, std::unique_ptr<tesseract::TessBaseAPI> api) {
        const std::lock_guard lock(mutex_);
        idle_[key].push_back(std::move(api));
    }

private:
    std::mutex mutex_;
    std::map<InstanceKey, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle_;
};

// One instance of the shared pool, held for one recognition and given back cleared.
class PooledInstance {
public:
    explicit PooledInstance(InstanceKey key) : key_(std::move(key)), api_(InstancePool::shared().take(key_)) {}
    ~PooledInstance() {
        api_->Clear();
        InstancePool::shared().giveBack(key_, std::move(api_));
    }
    PooledInstance(const PooledInstance&) = delete;
    PooledInstance& operator=(const PooledInstance&) = delete;

    tesseract::TessBaseAPI& operator*() const { return *api_; }

private:
    InstanceKey key_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The caller's pixels as a Leptonica image: 8-bit grey or 32-bit RGB.
PixPtr pixOf(const RecognizerImage& image) {
    PixPtr pix(pixCreate(image.width, image.height, image.channels == 1 ? 8 : 32));
    if (!pix) throw EngineError::textRecognition("the image cannot be read");
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < image.height; ++y) {
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        const std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.width * image.channels;
        for (int x = 0; x < image.width; ++x) {
            if (image.channels == 1) {
                SET_DATA_BYTE(line, x, row[x]);
            } else {
                const std::uint8_t* p = row + 3 * x;
                composeRGBPixel(p[0], p[1], p[2], &line[x]);
            }
        }
    }
    return pix;
}

// The turn between the straightened image Tesseract reads and the caller's image:
// the straightened image is the caller's turned clockwise by `radians` about its
// centre, so a position read there is turned back counter-clockwise.
struct Straightening {
    double radians = 0;
    double centreX = 0, centreY = 0;

    NormalizedPoint toCaller(double x, double y, int width, int height) const {
        const double c = std::cos(radians), s = std::sin(radians);
        const double dx = x - centreX, dy = y - centreY;
        return {(centreX + c * dx + s * dy) / width, 1.0 - (centreY - s * dx + c * dy) / height};
    }
};

// Tesseract refuses an image wider or taller than this; a longer one is read reduced.
constexpr int maxTesseractSide = 32767;

// Pages are flattened and straightened from this many pixels on their shorter side: the
// background closing and the skew sweep need a window of pixels around every pixel, and
// a sliver of an image holds no line of text that they would help.
constexpr int minFlattenedSide = 16;

// The page's background is estimated at a quarter of its size by a grey closing 25
// pixels wide there (100 pixels, half an inch at 200 pixels per inch, on the page:
// wider than the strokes and counters of display type, narrower than the fall of light
// across a photo), and mapped to this grey.
constexpr int backgroundReduction = 4;
constexpr int backgroundWindow = 25;
constexpr int paperGrey = 240;

// A shaded ground narrower than the background window (the grey header band of a small
// table, a highlighted row) is found by a second closing 5 pixels wide at a quarter of
// the page's size (20 on the page: wider than the strokes of body and heading type,
// narrower than a band of one line of 6-point type with its padding). Where it finds a
// ground darker than `bandShare` of the wide estimate, yet at least half the paper's
// grey, running at least a background window along the page and reaching no ground
// under half the paper's grey within two of its windows, the ground is the background.
constexpr int bandWindow = 5;
constexpr double bandShare = 0.9;

// The background of the page in grey at a quarter of its size, estimated by a grey
// closing `window` pixels wide there, or null when it cannot be.
PixPtr backgroundMap(Pix* grey, int window) {
    Pix* map = nullptr;
    if (pixGetBackgroundGrayMapMorph(grey, nullptr, backgroundReduction, window, &map) != 0) return {};
    return PixPtr(map);
}

// For every pixel of the narrow estimate, whether a ground under `dark` lies within
// `reach` pixels of it, row-major: the count of such pixels over the box around it,
// read from a table of running sums.
std::vector<bool> nearDarkGround(Pix* bands, l_uint32 dark, l_int32 reach) {
    const l_int32 width = pixGetWidth(bands), height = pixGetHeight(bands), wordsPerLine = pixGetWpl(bands);
    const l_uint32* const data = pixGetData(bands);
    const auto stride = static_cast<std::size_t>(width) + 1;
    std::vector<int> sums(stride * (static_cast<std::size_t>(height) + 1), 0);
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* const line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        for (l_int32 x = 0; x < width; ++x)
            sums[(y + 1) * stride + x + 1] = (GET_DATA_BYTE(line, x) < dark ? 1 : 0) + sums[y * stride + x + 1] +
                                             sums[(y + 1) * stride + x] - sums[y * stride + x];
    }
    std::vector<bool> near(static_cast<std::size_t>(width) * height);
    for (l_int32 y = 0; y < height; ++y)
        for (l_int32 x = 0; x < width; ++x) {
            const std::size_t top = std::max(0, y - reach), bottom = std::min(height, y + reach + 1);
            const std::size_t left = std::max(0, x - reach), right = std::min(width, x + reach + 1);
            near[static_cast<std::size_t>(y) * width + x] =
                sums[bottom * stride + right] - sums[top * stride + right] - sums[bottom * stride + left] +
                    sums[top * stride + left] > 0;
        }
    return near;
}

// Clears the patches of `shaded` (4-connected; row-major, `width` x `height`) that are
// no bands: those narrower than the background window (what the narrow closing leaves
// in heavy type) and those that reach a pixel of `nearDark` (the light type of a dark
// panel, or a banner that fades from dark to grey).
void keepBands(std::vector<bool>& shaded, const std::vector<bool>& nearDark, l_int32 width, l_int32 height) {
    const auto index = [&](l_int32 x, l_int32 y) { return static_cast<std::size_t>(y) * width + x; };
    std::vector<bool> seen(shaded.size());
    std::vector<std::pair<l_int32, l_int32>> open, patch;
    for (l_int32 y = 0; y < height; ++y)
        for (l_int32 x = 0; x < width; ++x) {
            if (!shaded[index(x, y)] || seen[index(x, y)]) continue;
            seen[index(x, y)] = true;
            open = {{x, y}};
            patch.clear();
            l_int32 left = x, right = x;
            bool byDarkGround = false;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                patch.emplace_back(px, py);
                byDarkGround = byDarkGround || nearDark[index(px, py)];
                left = std::min(left, px);
                right = std::max(right, px);
                for (const auto& [nx, ny] : {std::pair{px - 1, py}, std::pair{px + 1, py}, std::pair{px, py - 1},
                                             std::pair{px, py + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || !shaded[index(nx, ny)] ||
                        seen[index(nx, ny)])
                        continue;
                    seen[index(nx, ny)] = true;
                    open.emplace_back(nx, ny);
                }
            }
            if (byDarkGround || right - left + 1 < backgroundWindow)
                for (const auto& [px, py] : patch) shaded[index(px, py)] = false;
        }
}

// The page with its lighting flattened (see recognize), in grey, or null when it
// cannot be. A shaded band narrower than the background window is no shadow, yet the
// wide closing passes over it: left as it is, the band falls under the page's one
// threshold with its type. Where the narrow closing finds a mid-grey ground clearly
// darker than the wide estimate, that ground is the background, so the band flattens to
// paper under its dark type. Short patches and those that reach a dark ground keep the
// wide estimate: the narrow closing reads heavy type, and the edges of light type on a
// dark panel, as patches of mid-grey.
// Dark panels with light type (a banner, a sidebar, a slide's ground) are not paper in
// shadow: flattened, their ground would turn paper-white under the light type. Where
// the background estimate lies under half the page's median background, it is set to
// that median, so such a panel keeps its contrast.
PixPtr flattenedPage(Pix* page) {
    const PixPtr grey(pixConvertTo8(page, 0));
    if (!grey) return {};
    const PixPtr map = backgroundMap(grey.get(), backgroundWindow);
    const PixPtr bands = backgroundMap(grey.get(), bandWindow);
    l_uint32 paper = 0;
    if (!map || !bands || pixGetRankValue(map.get(), 1, 0.5f, &paper) != 0) return {};
    const l_int32 mapWidth = pixGetWidth(map.get()), mapHeight = pixGetHeight(map.get());
    if (pixGetWidth(bands.get()) != mapWidth || pixGetHeight(bands.get()) != mapHeight) return {};
    const l_int32 wordsPerLine = pixGetWpl(map.get()), bandWordsPerLine = pixGetWpl(bands.get());
    l_uint32* const data = pixGetData(map.get());
    const l_uint32* const bandData = pixGetData(bands.get());
    const auto index = [&](l_int32 x, l_int32 y) { return static_cast<std::size_t>(y) * mapWidth + x; };
    std::vector<bool> shaded(static_cast<std::size_t>(mapWidth) * mapHeight);
    for (l_int32 y = 0; y < mapHeight; ++y) {
        const l_uint32* const line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        const l_uint32* const bandLine = bandData + static_cast<std::ptrdiff_t>(y) * bandWordsPerLine;
        for (l_int32 x = 0; x < mapWidth; ++x) {
            const l_uint32 band = GET_DATA_BYTE(bandLine, x);
            shaded[index(x, y)] = band < bandShare * GET_DATA_BYTE(line, x) && 2 * band >= paper;
        }
    }
    keepBands(shaded, nearDarkGround(bands.get(), paper / 2, 2 * bandWindow), mapWidth, mapHeight);
    for (l_int32 y = 0; y < mapHeight; ++y) {
        l_uint32* const line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        const l_uint32* const bandLine = bandData + static_cast<std::ptrdiff_t>(y) * bandWordsPerLine;
        for (l_int32 x = 0; x < mapWidth; ++x) {
            if (shaded[index(x, y)]) SET_DATA_BYTE(line, x, GET_DATA_BYTE(bandLine, x));
            if (GET_DATA_BYTE(line, x) < paper / 2) SET_DATA_BYTE(line, x, paper);
        }
    }
    const PixPtr inverse(pixGetInvBackgroundMap(map.get(), paperGrey, 0, 0));
    if (!inverse) return {};
    return PixPtr(pixApplyInvBackgroundGrayMap(grey.get(), inverse.get(), backgroundReduction, backgroundReduction));
}

// The caller's image as Tesseract reads it: reduced to Tesseract's size limit when a
// side exceeds it (positions are normalised to the image, so boxes come back in the
// caller's frame either way); none when the reduced image would be under a pixel across.
PixPtr readableImage(const RecognizerImage& image) {
    PixPtr pix = pixOf(image);
    const int longer = std::max(image.width, image.height);
    if (longer <= maxTesseractSide) return pix;
    const auto factor = static_cast<l_float32>(maxTesseractSide) / static_cast<l_float32>(longer);
    // So long and thin that, brought within the limit, it would be less than a pixel
    // across: nothing in it can be read.
    if (static_cast<l_float32>(std::min(image.width, image.height)) * factor < 1) return {};
    PixPtr reduced(pixScale(pix.get(), factor, factor));
    if (!reduced || pixGetWidth(reduced.get()) > maxTesseractSide || pixGetHeight(reduced.get()) > maxTesseractSide)
        throw EngineError::textRecognition("the image is too large to be recognised");
    return reduced;
}

// Leptonica's skew finder trusts a sweep from this confidence on; below this angle
// turning the page would change nothing Tesseract sees.
constexpr float minSkewConfidence = 3.0f;
constexpr float minSkewDegrees = 0.1f;

// The clockwise turn in radians that straightens the page Tesseract has been given,
// measured on Tesseract's own thresholded image; 0 when the page is straight or its
// skew cannot be trusted.
double straighteningRadians(tesseract::TessBaseAPI& api) {
    const PixPtr binary(api.GetThresholdedImage());
    if (!binary) return 0;
    l_float32 degrees = 0, confidence = 0;
    if (pixFindSkew(binary.get(), &degrees, &confidence) != 0) return 0;
    if (confidence < minSkewConfidence || std::abs(degrees) < minSkewDegrees) return 0;
    return degrees * std::numbers::pi / 180.0;
}

// The outline of a pixel box of the straightened image whose text runs along a line of
// the given slope (pixel units, y downwards), in the caller's normalised coordinates:
// the top and bottom edges follow the slope, the quad just fits the box (its height is
// the box height less the rise along its width), and the bounding box is the
// axis-aligned box around the corners once they are turned back.
TextQuad tiltedQuad(const PixelBox& box, double slope, int width, int height, const Straightening& turn) {
    const double w = box.right - box.left;
    const double rise = slope * w;
    const double textHeight = std::max(1.0, (box.bottom - box.top) - std::abs(rise));
    const double topAtLeft = rise >= 0 ? box.top : box.top - rise;
    const double topAtRight = topAtLeft + rise;
    const auto point = [&](double x, double y) { return turn.toCaller(x, y, width, height); };
    TextQuad quad;
    quad.topLeft = point(box.left, topAtLeft);
    quad.topRight = point(box.right, topAtRight);
    quad.bottomLeft = point(box.left, topAtLeft + textHeight);
    quad.bottomRight = point(box.right, topAtRight + textHeight);
    if (turn.radians == 0) {
        quad.boundingBox = {static_cast<double>(box.left) / width, 1.0 - static_cast<double>(box.bottom) / height,
                            static_cast<double>(box.right) / width, 1.0 - static_cast<double>(box.top) / height};
        return quad;
    }
    NormalizedRect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const double x : {double(box.left), double(box.right)})
        for (const double y : {double(box.top), double(box.bottom)}) {
            const NormalizedPoint p = point(x, y);
            bounds = {std::min(bounds.minX, p.x), std::min(bounds.minY, p.y), std::max(bounds.maxX, p.x),
                      std::max(bounds.maxY, p.y)};
        }
    quad.boundingBox = bounds;
    return quad;
}

double baselineSlope(const tesseract::ResultIterator& it) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) || x2 == x1) return 0;
    return static_cast<double>(y2 - y1) / (x2 - x1);
}

// A word as Tesseract read it, in pixels of the image it read.
struct ReadWord {
    std::string text;
    PixelBox box;
};

// A text line as Tesseract read it: its words, its baseline's slope and the x-height
// Tesseract estimated for it.
struct ReadLine {
    PixelBox box;
    double slope = 0;
    double confidence = 0;
    double xHeight = 0;
    std::vector<ReadWord> words;
};

// Whole numbers read again are cut with a margin of a quarter of their height (at least
// Tesseract's own padding of 4 pixels) and sharpened by an unsharp mask a sixth of their
// height wide: a blurred decimal point that runs into the digits beside it stands apart
// again.
constexpr int minRereadMargin = 4;
constexpr double rereadMarginShare = 0.25;
constexpr double sharpeningWidthShare = 1.0 / 6;
constexpr float sharpeningAmount = 1.0f;

// The text Tesseract reads in `box` of `image` taken as one line of its own, whose
// word image is the crop itself; empty when nothing is read.
std::string readAlone(tesseract::TessBaseAPI& api, Pix* image, const PixelBox& box, int resolution) {
    const int height = box.bottom - box.top;
    const int margin = std::max(minRereadMargin, static_cast<int>(rereadMarginShare * height));
    BOX* clip = boxCreate(box.left - margin, box.top - margin, box.right - box.left + 2 * margin, height + 2 * margin);
    const PixPtr crop(pixClipRectangle(image, clip, nullptr));
    boxDestroy(&clip);
    if (!crop) return {};
    const PixPtr grey(pixConvertTo8(crop.get(), 0));
    if (!grey) return {};
    const int sharpeningWidth = std::max(1, static_cast<int>(std::lround(sharpeningWidthShare * height)));
    const PixPtr sharpened(pixUnsharpMaskingGray(grey.get(), sharpeningWidth, sharpeningAmount));
    if (!sharpened) return {};
    api.SetPageSegMode(tesseract::PSM_RAW_LINE);
    api.SetImage(sharpened.get());
    api.SetSourceResolution(resolution);
    const TessText text(api.GetUTF8Text());
    if (!text) return {};
    return trimmingTrailingWhitespace(text.get(), WhitespaceSet::whiteSpace);
}

// Reads the whole numbers of lines whose x-height Tesseract took from their digits
// again, each from its own ink, and keeps a second reading that only adds decimal
// separators (see NumberRereading).
void rereadNumbers(tesseract::TessBaseAPI& api, Pix* image, int resolution, std::vector<ReadLine>& lines) {
    for (ReadLine& line : lines) {
        std::vector<int> numberHeights;
        for (const ReadWord& word : line.words)
            if (NumberRereading::isNumber(word.text)) numberHeights.push_back(word.box.bottom - word.box.top);
        if (!NumberRereading::xHeightIsDigitHeight(line.xHeight, numberHeights)) continue;
        for (ReadWord& word : line.words) {
            if (!NumberRereading::isWholeNumber(word.text)) continue;
            if (auto kept = NumberRereading::withSeparators(word.text, readAlone(api, image, word.box, resolution)))
                word.text = std::move(*kept);
        }
    }
}

}  // namespace

const TesseractRecognizer& TesseractRecognizer::shared() {
    static const TesseractRecognizer recognizer;
    return recognizer;
}

std::vector<RecognizedLine> TesseractRecognizer::recognize(const RecognizerImage& image, const Request& request) const {
    LibraryMessages::routeToLog();
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        (image.channels != 1 && image.channels != 3))
        throw EngineError::textRecognition("the image cannot be read");
    const std::string languages =
        TesseractLanguages::resolve(request.languages, TesseractLanguages::dataDirectory());
    const SingleThreadedOpenMP oneThread;
    const PooledInstance instance({languages, request.languageCorrection});
    tesseract::TessBaseAPI& api = *instance;
    api.SetPageSegMode(request.layout == Layout::page ? tesseract::PSM_AUTO : tesseract::PSM_SINGLE_COLUMN);
    // A page's lighting is flattened first: its background (the paper, found by a grey
    // closing wide enough to cover any glyph) is divided out, so that the paper reads
    // nearly white everywhere and the ink keeps its contrast to it. The page is then
    // thresholded once, at Otsu's level. A phone photo's grey paper, dim corners and soft
    // grey type otherwise fall on the wrong side of any threshold, global or local, and
    // whole paragraphs are lost; clean and scanned pages read the same either way.
    // Strips are crops of a page already read and keep the plain global threshold.
    const PixPtr pix = readableImage(image);
    if (!pix) return {};
    const int width = pixGetWidth(pix.get()), height = pixGetHeight(pix.get());
    const bool page = request.layout == Layout::page && std::min(width, height) >= minFlattenedSide;
    api.SetVariable("thresholding_method", "0");
    PixPtr flattened;
    if (page) flattened = flattenedPage(pix.get());
    Pix* const source = flattened ? flattened.get() : pix.get();
    const double reduction = static_cast<double>(width) / image.width;
    const int resolution =
        std::clamp(static_cast<int>(std::lround(72.0 * request.pixelsPerPoint * reduction)), 70, 2400);
    // A page is read straightened: Tesseract's line finding and recogniser lose whole
    // paragraphs on a page turned by a degree or two. Every box is turned back into the
    // caller's image, so callers see the page's own skew and deskew it themselves.
    // Strips are crops of an already deskewed page and are read as they are.
    api.SetImage(source);
    api.SetSourceResolution(resolution);
    Straightening turn{0, width / 2.0, height / 2.0};
    PixPtr straightened;
    if (page) turn.radians = straighteningRadians(api);
    if (turn.radians != 0) {
        straightened.reset(pixRotate(source, static_cast<l_float32>(turn.radians), L_ROTATE_AREA_MAP,
                                     L_BRING_IN_WHITE, 0, 0));
        if (!straightened) {
            api.Clear();
            throw EngineError::textRecognition("the image could not be straightened");
        }
        api.SetImage(straightened.get());
        api.SetSourceResolution(resolution);
    }
    const int status = api.Recognize(nullptr);
    if (status != 0) {
        api.Clear();
        throw EngineError::textRecognition("Tesseract could not recognise the image");
    }

    std::vector<ReadLine> read;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
            ReadLine line;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top, &line.box.right, &line.box.bottom);
            line.slope = baselineSlope(*it);
            line.confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0);
            float rowHeight = 0, descenders = 0, ascenders = 0;
            it->RowAttributes(&rowHeight, &descenders, &ascenders);
            line.xHeight = rowHeight - ascenders + descenders;
            do {
                if (it->Empty(tesseract::RIL_WORD)) continue;
                const TessText word(it->GetUTF8Text(tesseract::RIL_WORD));
                if (!word || *word == '\0') continue;
                ReadWord& readWord = line.words.emplace_back();
                readWord.text = word.get();
                it->BoundingBox(tesseract::RIL_WORD, &readWord.box.left, &readWord.box.top, &readWord.box.right,
                                &readWord.box.bottom);
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
                     it->Next(tesseract::RIL_WORD));
            read.push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    it.reset();
    rereadNumbers(api, straightened ? straightened.get() : source, resolution, read);

    std::vector<RecognizedLine> lines;
    for (const ReadLine& readLine : read) {
        RecognizedLine line;
        line.quad = tiltedQuad(readLine.box, readLine.slope, width, height, turn);
        line.confidence = readLine.confidence;
        for (const ReadWord& word : readLine.words) {
            if (!line.text.empty()) line.text += ' ';
            const std::size_t begin = line.text.size();
            line.text += word.text;
            line.rangeBoxes.push_back({begin, line.text.size(), tiltedQuad(word.box, readLine.slope, width, height, turn)});
        }
        if (!line.text.empty()) lines.push_back(std::move(line));
    }
    api.Clear();
    return lines;
}

}  // namespace ce
