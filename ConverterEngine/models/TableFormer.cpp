/*
 * Reads a table's structure from a rendered page with three models run in turn: an encoder over a
 * 448×448 crop of the table, a decoder step run once per tag to build an OTSL tag sequence, and a
 * cell head that gives three class scores and a box for each decoder state kept for a cell.
 * predict scales the table box and text cells by tableScale and back again; predictDetails crops
 * and resizes the page and times each stage; infer chains encode, decode and cellHead and widens
 * horizontal-span boxes; buildResponse turns the tags into HTML and matches text cells to table
 * cells through TableMatcher. The tag-to-ID map and its inverse are built once in the constructor
 * and only read afterwards.
 */
#include "models/TableFormer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "core/EngineError.h"
#include "core/Whitespace.h"
#include "image/CVResize.h"
#include "models/OTSL.h"
#include "models/TableMatcher.h"

namespace ce {

namespace {
// hiddenSize and layers fix the decoder cache layout as layers × width × hiddenSize floats. The
// step model must return at least layers * hiddenSize "layer_inputs" and hiddenSize "hidden"
// values, and each state passed to the cell head holds hiddenSize values.
constexpr int hiddenSize = 512;
constexpr int layers = 6;
// Because decode stops once this many tags are emitted, a step never runs with more than 1024
// sequence entries, so pos stays below the largest cache width of 1024.
constexpr std::size_t maxOutputTokens = 1024;
// The cell head is always given exactly this many rows; a short last batch is padded with zero
// rows.
constexpr int headBatch = 32;
const char* const encoderName = "TableEncoder";
const char* const stepName = "TableDecoderStep";
const char* const headName = "TableCellHead";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A missing output throws modelOutput naming the model, so a model with an unexpected interface
// fails with its name rather than a map error.
const MultiArray& output(const FeatureValues& outputs, const char* key, const char* model) {
    const auto it = outputs.find(key);
    if (it == outputs.end()) throw EngineError::modelOutput(model);
    return it->second;
}

// Requiring at least atLeast values keeps the fixed-offset reads made by callers in bounds; extra
// values are ignored.
std::vector<float> outputValues(const FeatureValues& outputs, const char* key, const char* model, std::size_t atLeast) {
    std::vector<float> values = output(outputs, key, model).floatValues();
    if (values.size() < atLeast) throw EngineError::modelOutput(model);
    return values;
}

// Only a strictly greater value replaces the best, so ties go to the lowest index and a count of 0
// returns 0 without reading anything.
int argmax(const float* values, std::size_t count) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < count; ++k) {
        if (values[k] > values[best]) best = k;
    }
    return static_cast<int>(best);
}

// A row-major float array viewing `buffer` without copying it.
MultiArray view(const std::shared_ptr<std::vector<float>>& buffer, std::vector<std::int64_t> shape) {
    MultiArray array;
    array.type = ElementType::float32;
    array.strides = MultiArray::rowMajorStrides(shape);
    array.shape = std::move(shape);
    array.data = buffer->data();
    // owner shares the buffer, so data stays valid while the array is in use, even after decode
    // replaces its own pointer with a grown buffer.
    array.owner = buffer;
    return array;
}

// The smallest listed width not below length, capped at 1024; for example 33 gives 64. Growing in
// doublings means the cache is reallocated at most six times per decode.
int cacheWidth(std::size_t length) {
    for (int w : {32, 64, 128, 256, 512, 1024}) {
        if (static_cast<std::size_t>(w) >= length) return w;
    }
    return 1024;
}

// Rounds a scaled table edge and clamps it into 0...size as a slice bound.
int sliceBound(double value, int size) {
    const double rounded = std::nearbyint(value);
    if (!(rounded > 0)) return 0;
    return static_cast<int>(std::min(rounded, static_cast<double>(size)));
}

// lcel and xcel are not in this set; decode handles the first lcel of a run separately and turns
// xcel into lcel before this test.
bool isOTSLCellState(const std::string& name) {
    return name == "fcel" || name == "ecel" || name == "ched" || name == "rhed" || name == "srow" || name == "nl" ||
           name == "ucel";
}
}  // namespace

// Used as-is when the step model has no "word_map_tag" metadata or it fails parseTokenMap.
const std::map<std::string, int>& TableFormer::fallbackTokenMap() {
    static const std::map<std::string, int> map = {
        {"<pad>", 0}, {"<unk>", 1}, {"<start>", 2}, {"<end>", 3}, {"ecel", 4},  {"fcel", 5},  {"lcel", 6},
        {"ucel", 7},  {"xcel", 8},  {"nl", 9},      {"ched", 10}, {"rhed", 11}, {"srow", 12},
    };
    return map;
}

// Returns nullopt for text that is not valid JSON (parsing with exceptions off yields a
// non-object), a non-object, a non-integer ID, an ID outside 0 to 1,000,000, a repeated ID, or a
// missing required tag. Rejecting repeated IDs keeps the inverse map in tagNames_ one-to-one;
// "<pad>" and "<unk>" are not required.
std::optional<std::map<std::string, int>> TableFormer::parseTokenMap(const std::string& json) {
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    std::map<std::string, int> map;
    std::set<int> ids;
    for (const auto& [name, id] : parsed.items()) {
        if (!id.is_number_integer()) return std::nullopt;
        const auto value = id.get<long long>();
        if (value < 0 || value > 1'000'000 || !ids.insert(static_cast<int>(value)).second) return std::nullopt;
        map[name] = static_cast<int>(value);
    }
    for (const char* required : {"<start>", "<end>", "ecel", "fcel", "lcel", "ucel", "xcel", "nl", "ched", "rhed", "srow"}) {
        if (!map.count(required)) return std::nullopt;
    }
    return map;
}

// The fallback map is replaced wholesale only when the metadata parses, and tagNames_ is built
// afterwards so it always inverts the map in use. A multi-array "image" input selects planar
// floats in encode; any other kind, or no "image" description at all, selects the pixel-buffer
// bytes.
TableFormer::TableFormer(TableModels models) : models_(std::move(models)), tagIDs_(fallbackTokenMap()) {
    const auto& metadata = models_.step->metadata();
    if (const auto it = metadata.find("word_map_tag"); it != metadata.end()) {
        if (auto map = parseTokenMap(it->second)) tagIDs_ = std::move(*map);
    }
    const FeatureDescription* image = models_.encoder->input("image");
    encoderTakesFloat_ = image && image->kind == FeatureKind::multiArray;
    for (const auto& [name, id] : tagIDs_) tagNames_[id] = name;
}

// IDs missing from the map read as "<unk>" even when the map itself has no "<unk>" entry.
std::string TableFormer::tagName(int id) const {
    const auto it = tagNames_.find(id);
    return it == tagNames_.end() ? "<unk>" : it->second;
}

// at throws std::out_of_range for an absent name; decode asks only for tags that parseTokenMap
// requires and the fallback map holds.
int TableFormer::tagID(const std::string& name) const { return tagIDs_.at(name); }

// Box edges are rounded to whole page units before scaling, so a left edge of 10.4 becomes 10 *
// tableScale. Blank text cells are dropped before matching.
TableStructure TableFormer::predict(const RGBImage& page, double renderScale, double pageWidth, double pageHeight,
                                    const BBox& tableBBox, int clusterID, const std::vector<TextCell>& tokens,
                                    const RecoverEmpty& recoverEmpty) const {
    const std::array<double, 4> box = {std::nearbyint(tableBBox.l) * tableScale, std::nearbyint(tableBBox.t) * tableScale,
                                       std::nearbyint(tableBBox.r) * tableScale, std::nearbyint(tableBBox.b) * tableScale};
    std::vector<TextCell> cells;
    for (const TextCell& token : tokens) {
        if (isBlank(token.text)) continue;
        TextCell scaled = token;
        scaled.bbox = token.bbox.scaled(tableScale);
        cells.push_back(std::move(scaled));
    }
    std::optional<std::pair<int, int>> target;
    // When the page was rendered at a scale other than tableScale, its pixels no longer match
    // coordinates in tableScale units, so the frame is the page size at tableScale; for example
    // tableScale 2 and a 612×792 page give 1224×1584, each side at least 1.
    if (renderScale != tableScale) {
        target = std::make_pair(static_cast<int>(std::max(1.0, std::nearbyint(tableScale * pageWidth))),
                                static_cast<int>(std::max(1.0, std::nearbyint(tableScale * pageHeight))));
    }
    TableStructure structure = predictDetails(page, box, cells, target, recoverEmpty).structure;
    structure.clusterID = clusterID;
    for (TableCellItem& cell : structure.cells) {
        // Converts cell boxes from tableScale units back to page units.
        if (cell.bbox) cell.bbox = cell.bbox->scaled(1.0 / tableScale);
    }
    return structure;
}

TableFormer::Details TableFormer::predictDetails(const RGBImage& page, const std::array<double, 4>& tableBox,
                                                 const std::vector<TextCell>& cells,
                                                 std::optional<std::pair<int, int>> targetSize,
                                                 const RecoverEmpty& recoverEmpty) const {
    auto clock = std::chrono::steady_clock::now();
    const int H = targetSize ? targetSize->second : page.height;
    const int W = targetSize ? targetSize->first : page.width;
    if (H < 1 || W < 1 || page.width < 1 || page.height < 1) throw TableFormerError();
    // m maps the frame to a height of 1024; for a 1224×1584 frame m is about 0.6465, scaledWidth
    // is 791, and a box left edge of 200 becomes column 129.
    const double m = 1024.0 / H;
    const int scaledWidth = std::max(1, static_cast<int>(m * W));
    const int x0 = sliceBound(tableBox[0] * m, scaledWidth);
    const int y0 = sliceBound(tableBox[1] * m, 1024);
    const int x1 = sliceBound(tableBox[2] * m, scaledWidth);
    const int y1 = sliceBound(tableBox[3] * m, 1024);
    // Only the table's box of the page scaled to a height of 1024.
    const RGBImage crop = CVResize::resizedRegion(page, scaledWidth, 1024, {x0, y0, std::max(x0, x1), std::max(y0, y1)});
    // A box that clamps to nothing, such as one wholly outside the frame, leaves an empty crop and
    // throws here rather than reaching the encoder.
    if (crop.width < 1 || crop.height < 1) throw TableFormerError();

    // Both forms are kept: values448 feeds a float encoder and image448 feeds a byte encoder and
    // is returned as crop448. values448 holds interleaved RGB per pixel, as encode indexes it.
    const std::vector<double> values = CVResize::cropResize448(crop);
    RGBImage image448 = CVResize::toRGB8(values, 448, 448);
    std::map<std::string, double> timings;
    timings["preprocess"] = secondsSince(clock);

    clock = std::chrono::steady_clock::now();
    const Inference inference = infer(values, image448);
    timings["model"] = secondsSince(clock);

    clock = std::chrono::steady_clock::now();
    Details details = buildResponse(inference.tagSeq, inference.boxes, inference.classes, tableBox, cells, recoverEmpty);
    timings["matching"] = secondsSince(clock);
    details.crop448 = std::move(image448);
    details.timings = std::move(timings);
    // insert keeps existing keys; the inference keys (encoder, decoder, cell head) differ from
    // preprocess, model and matching, so all six appear.
    details.timings.insert(inference.timings.begin(), inference.timings.end());
    return details;
}

FeatureValues TableFormer::encode(const std::vector<double>& values448, const RGBImage& image448) const {
    FeatureValues encoderInputs;
    if (encoderTakesFloat_) {
        std::vector<float> planar(3 * 448 * 448);
        // Converts interleaved pixel order to planar order: channel c of pixel p moves from p*3+c
        // to c*448*448+p, giving the 1×3×448×448 shape.
        for (std::size_t p = 0; p < 448 * 448; ++p) {
            for (std::size_t c = 0; c < 3; ++c) planar[c * 448 * 448 + p] = static_cast<float>(values448[p * 3 + c]);
        }
        encoderInputs["image"] = MultiArray::fromFloats({1, 3, 448, 448}, std::move(planar));
    } else {
        const BGRABuffer buffer = image448.pixelBuffer();
        std::vector<std::uint8_t> bytes;
        bytes.reserve(448 * 448 * 4);
        // Only width*4 bytes of each row are copied, so any padding beyond that in bytesPerRow is
        // dropped and the rows pack tightly into 1×448×448×4.
        for (int y = 0; y < buffer.height; ++y) {
            const auto* row = buffer.bytes.data() + static_cast<std::size_t>(y) * buffer.bytesPerRow;
            bytes.insert(bytes.end(), row, row + static_cast<std::size_t>(buffer.width) * 4);
        }
        encoderInputs["image"] = MultiArray::fromBytes({1, 448, 448, 4}, std::move(bytes));
    }
    return models_.encoder->predict(encoderInputs);
}

// Each step feeds the last tag, its position, the cache of per-layer inputs for all earlier
// positions and the encoder memory; the step's "layer_inputs" for this position are written into
// the cache at pos so later steps see them. Besides the tag sequence, decode keeps one hidden
// state per cell for the cell head and, in merge, links the first state of each horizontal span to
// the state that follows it.
TableFormer::Decoded TableFormer::decode(const MultiArray& memory) const {
    const int startID = tagID("<start>");
    const int endID = tagID("<end>");
    const int lcelID = tagID("lcel");
    const int fcelID = tagID("fcel");

    Decoded decoded;
    std::vector<int>& sequence = decoded.sequence;
    std::vector<std::vector<float>>& states = decoded.states;
    std::map<int, int>& merge = decoded.merge;
    sequence = {startID};
    std::vector<int> outputTokens;
    bool skipNext = true, prevWasUcel = false, firstLcel = true;
    int cellIndex = 0, spanStart = -1;
    int width = 0;
    auto cache = std::make_shared<std::vector<float>>();

    while (true) {
        const int w = cacheWidth(sequence.size());
        // The layer stride changes with the width, so each layer's rows are copied separately; at
        // a sequence length of 33 the width becomes 64 and layer k's 32 rows move from offset
        // k*32*512 to k*64*512, with the rest zero.
        if (w != width) {
            auto grown = std::make_shared<std::vector<float>>(static_cast<std::size_t>(layers) * w * hiddenSize, 0.0f);
            const int rows = std::min(w, width);
            for (int k = 0; k < layers; ++k) {
                std::copy_n(cache->data() + static_cast<std::size_t>(k) * width * hiddenSize,
                            static_cast<std::size_t>(rows) * hiddenSize,
                            grown->data() + static_cast<std::size_t>(k) * w * hiddenSize);
            }
            cache = std::move(grown);
            width = w;
        }
        const int pos = static_cast<int>(sequence.size()) - 1;
        FeatureValues inputs;
        inputs["tag"] = MultiArray::fromInt32s({1}, {sequence.back()});
        inputs["pos"] = MultiArray::fromInt32s({1}, {pos});
        inputs["cache"] = view(cache, {layers, width, hiddenSize});
        inputs["memory"] = memory;
        const FeatureValues stepOut = models_.step->predict(inputs);
        const std::vector<float> layerInputs = outputValues(stepOut, "layer_inputs", stepName, layers * hiddenSize);
        std::vector<float> hidden = outputValues(stepOut, "hidden", stepName, hiddenSize);
        const std::vector<float> logits = outputValues(stepOut, "logits", stepName, 1);
        for (int k = 0; k < layers; ++k) {
            std::copy_n(layerInputs.data() + static_cast<std::size_t>(k) * hiddenSize, hiddenSize,
                        cache->data() + (static_cast<std::size_t>(k) * width + pos) * hiddenSize);
        }

        int t = argmax(logits.data(), logits.size());
        std::string name = tagName(t);
        // xcel is read as lcel, and lcel straight after ucel is read as fcel, before any
        // bookkeeping below sees the tag.
        if (name == "xcel") {
            t = lcelID;
            name = "lcel";
        }
        if (name == "lcel" && prevWasUcel) {
            t = fcelID;
            name = "fcel";
        }
        // The end tag goes into the sequence but keeps no state and leaves merge unchanged, so a
        // span still open at the end keeps -1.
        if (t == endID) {
            outputTokens.push_back(t);
            sequence.push_back(t);
            break;
        }
        outputTokens.push_back(t);
        // A state is kept for each cell-state tag unless the previous tag was nl or ucel; skipNext
        // starts true, so the first tag after <start> keeps none. Reaching a cell-state tag just
        // after an lcel run links the run's state to this one. For example fcel fcel lcel lcel
        // fcel gives states 0 (second fcel), 1 (first lcel) and 2 (last fcel), and merge {1: 2}.
        if (!skipNext && isOTSLCellState(name)) {
            states.push_back(hidden);
            if (!firstLcel) merge[spanStart] = cellIndex;
            ++cellIndex;
        }
        // Only the first lcel of a run keeps a state and opens a span entry with -1; later lcels
        // in the same run keep nothing.
        if (name == "lcel" && firstLcel) {
            states.push_back(std::move(hidden));
            firstLcel = false;
            spanStart = cellIndex;
            merge[spanStart] = -1;
            ++cellIndex;
        } else if (name != "lcel") {
            firstLcel = true;
        }
        skipNext = name == "nl" || name == "ucel" || name == "xcel";
        prevWasUcel = name == "ucel";
        sequence.push_back(t);
        if (outputTokens.size() >= maxOutputTokens) break;
    }

    return decoded;
}

TableFormer::CellHeadOutput TableFormer::cellHead(const std::vector<std::vector<float>>& states,
                                                  const MultiArray& cellFeatures) const {
    // 32 states at a time.
    CellHeadOutput out;
    std::vector<std::array<float, 3>>& classValues = out.classes;
    std::vector<std::array<float, 4>>& centreBoxes = out.boxes;
    // Outputs are appended in state order, so entry j of classes and boxes belongs to states[j];
    // no states means no head calls and empty output. Boxes come back as centre x, centre y, width
    // and height.
    for (std::size_t first = 0; first < states.size(); first += headBatch) {
        const std::size_t count = std::min<std::size_t>(headBatch, states.size() - first);
        std::vector<float> tagHidden(static_cast<std::size_t>(headBatch) * hiddenSize, 0.0f);
        for (std::size_t k = 0; k < count; ++k) {
            std::copy_n(states[first + k].data(), hiddenSize, tagHidden.data() + k * hiddenSize);
        }
        FeatureValues inputs;
        inputs["cell_features"] = cellFeatures;
        inputs["tag_hidden"] = MultiArray::fromFloats({headBatch, hiddenSize}, std::move(tagHidden));
        const FeatureValues headOut = models_.head->predict(inputs);
        // Only the first count rows are read; the rows for padding are ignored.
        const std::vector<float> classes = outputValues(headOut, "classes", headName, count * 3);
        const std::vector<float> boxes = outputValues(headOut, "boxes", headName, count * 4);
        for (std::size_t k = 0; k < count; ++k) {
            classValues.push_back({classes[k * 3], classes[k * 3 + 1], classes[k * 3 + 2]});
            centreBoxes.push_back({boxes[k * 4], boxes[k * 4 + 1], boxes[k * 4 + 2], boxes[k * 4 + 3]});
        }
    }

    return out;
}

TableFormer::Inference TableFormer::infer(const std::vector<double>& values448, const RGBImage& image448) const {
    Inference result;
    auto clock = std::chrono::steady_clock::now();
    const FeatureValues encoded = encode(values448, image448);
    const MultiArray memory = output(encoded, "memory", encoderName);
    const MultiArray cellFeatures = output(encoded, "cell_features", encoderName);
    result.timings["encoder"] = secondsSince(clock);

    clock = std::chrono::steady_clock::now();
    Decoded decoded = decode(memory);
    result.timings["decoder"] = secondsSince(clock);

    clock = std::chrono::steady_clock::now();
    const CellHeadOutput head = cellHead(decoded.states, cellFeatures);
    result.timings["cell head"] = secondsSince(clock);

    // Boxes of horizontal spans reach from their first to their last cell; the cells
    // merged into a span give no box of their own.
    const std::map<int, int>& merge = decoded.merge;
    const std::vector<std::array<float, 3>>& classValues = head.classes;
    const std::vector<std::array<float, 4>>& centreBoxes = head.boxes;
    std::vector<int>& sequence = decoded.sequence;
    result.tagSeq = std::move(sequence);
    std::set<int> skipped;
    const int boxCount = static_cast<int>(centreBoxes.size());
    // For a span start j, e of -1 means the last box. The box runs from j's left and top to e's
    // right and bottom; for example j at (10,5,4,2) and e at (30,5,4,2) give left 8, right 32, top
    // 4, bottom 6, hence centre (20,5) and size 24×2. e is marked so its own box is dropped when
    // the loop reaches it, unless it starts a span itself.
    for (int j = 0; j < boxCount; ++j) {
        std::array<float, 4> box = centreBoxes[static_cast<std::size_t>(j)];
        if (const auto it = merge.find(j); it != merge.end()) {
            int e = it->second < 0 ? boxCount + it->second : it->second;
            e = std::clamp(e, 0, boxCount - 1);
            const auto& end = centreBoxes[static_cast<std::size_t>(e)];
            const double left = box[0] - box[2] / 2.0, top = box[1] - box[3] / 2.0;
            const double right = end[0] + end[2] / 2.0, bottom = end[1] + end[3] / 2.0;
            const double topEnd = end[1] - end[3] / 2.0;
            const double w = right - left, h = bottom - top;
            box = {static_cast<float>(left + w / 2.0), static_cast<float>(std::min(top, topEnd) + h / 2.0),
                   static_cast<float>(w), static_cast<float>(h)};
            if (e != j) skipped.insert(e);
        } else if (skipped.count(j)) {
            continue;
        }
        // The class is the highest of the three scores, and the box is turned into corner form x1,
        // y1, x2, y2.
        const auto& c = classValues[static_cast<std::size_t>(j)];
        result.classes.push_back(argmax(c.data(), 3));
        const double cx = box[0], cy = box[1], bw = box[2], bh = box[3];
        result.boxes.push_back({cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2});
    }
    return result;
}

TableFormer::Details TableFormer::buildResponse(const std::vector<int>& tagSeq, std::vector<std::vector<double>> boxes,
                                                const std::vector<int>& classes, const std::array<double, 4>& tableBox,
                                                const std::vector<TextCell>& cells,
                                                const RecoverEmpty& recoverEmpty) const {
    Details details;
    details.tagSeq = tagSeq;
    details.classes = classes;
    std::vector<std::string> otsl;
    // The first and last entries of the sequence are dropped; a sequence shorter than three yields
    // no OTSL tags.
    if (tagSeq.size() >= 3) {
        for (std::size_t k = 1; k + 1 < tagSeq.size(); ++k) otsl.push_back(tagName(tagSeq[k]));
    }
    const std::vector<std::string> html = OTSL::toHTML(otsl);

    std::size_t cellTokens = 0;
    for (const std::string& t : html) {
        if (t == "<td>" || t == ">" || OTSL::isCellStart(t)) {
            ++cellTokens;
        }
    }
    // When the cell tokens and boxes disagree, each ">" marks the running count of "<td>" and ">"
    // tokens up to and including it, and the box at that index is dropped; for example "<td>",
    // "<td>", ">" marks 3.
    if (cellTokens != boxes.size()) {
        std::set<std::size_t> marked;
        std::size_t counter = 0;
        for (const std::string& t : html) {
            if (t == "<td>") {
                ++counter;
            } else if (t == ">") {
                ++counter;
                marked.insert(counter);
            }
        }
        std::vector<std::vector<double>> kept;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            if (!marked.count(k)) kept.push_back(std::move(boxes[k]));
        }
        boxes = std::move(kept);
    }
    details.bboxes = boxes;

    const Box4 table{tableBox[0], tableBox[1], tableBox[2], tableBox[3]};
    const std::vector<TFTableCell> built =
        TableMatcher::tableCells(html, otsl, TableMatcher::pageBoxes(table, boxes), classes);
    std::vector<PDFCell> textCells;
    for (const TextCell& c : cells) textCells.push_back({c.index, c.text, {c.bbox.l, c.bbox.t, c.bbox.r, c.bbox.b}});

    TableMatcher::PostProcessed processed{built, {}, {}};
    // With no text cells, processed keeps the built cells with no matches and no text cells.
    if (!textCells.empty()) {
        processed = TableMatcher::postProcess(built, textCells, TableMatcher::match(built, textCells));
    }

    // A grid position counts as filled when any processed cell there was matched by a text cell;
    // built cells at unfilled positions with positive width and height become regions, their
    // coordinates halved, for recoverEmpty to read.
    if (recoverEmpty) {
        std::set<int> namedIDs;
        for (int id : processed.matches.order) {
            for (const CellMatch& m : processed.matches.byTextCell.at(id)) namedIDs.insert(m.tableCellID);
        }
        std::set<std::pair<int, int>> filled;
        for (const TFTableCell& c : processed.cells) {
            if (namedIDs.count(c.cellID)) filled.insert({c.rowID, c.columnID});
        }
        std::vector<const TFTableCell*> empty;
        for (const TFTableCell& c : built) {
            if (!filled.count({c.rowID, c.columnID}) && c.bbox.x1 < c.bbox.x2 && c.bbox.y1 < c.bbox.y2) empty.push_back(&c);
        }
        if (!empty.empty()) {
            std::vector<BBox> regions;
            for (const TFTableCell* c : empty) {
                regions.push_back({c->bbox.x1 * 0.5, c->bbox.y1 * 0.5, c->bbox.x2 * 0.5, c->bbox.y2 * 0.5});
            }
            const std::vector<std::optional<std::string>> texts = recoverEmpty(regions);
            int nextText = 0;
            // New text and cell IDs start above every existing ID so they cannot collide. Texts
            // pair with regions by position; surplus entries on either side are ignored, and
            // missing or empty texts add nothing. Each recovered text is matched to its new cell
            // with score 1.0.
            for (const PDFCell& c : processed.textCells) nextText = std::max(nextText, c.id + 1);
            int nextCell = 0;
            for (const TFTableCell& c : processed.cells) nextCell = std::max(nextCell, c.cellID + 1);
            for (const TFTableCell& c : built) nextCell = std::max(nextCell, c.cellID + 1);
            for (std::size_t k = 0; k < std::min(empty.size(), texts.size()); ++k) {
                if (!texts[k] || texts[k]->empty()) continue;
                TFTableCell copy = *empty[k];
                copy.cellID = nextCell;
                processed.cells.push_back(copy);
                processed.textCells.push_back({nextText, *texts[k], copy.bbox});
                processed.matches.set(nextText, {CellMatch{nextCell, 1.0}});
                ++nextText;
                ++nextCell;
            }
        }
    }

    const TFResponse response = TableMatcher::buildItems(processed.cells, processed.matches, processed.textCells);
    details.rsSeq = otsl;
    details.htmlSeq = html;
    details.structure.otsl = otsl;
    details.structure.numRows = response.numRows;
    details.structure.numCols = response.numCols;
    for (const TFResponseCell& r : response.cells) {
        TableCellItem item;
        item.bbox = BBox{r.bbox.x1, r.bbox.y1, r.bbox.x2, r.bbox.y2};
        std::string text;
        // A cell's tokens are joined with single spaces, and a cell with none gets empty text.
        for (const std::string& token : r.tokens) {
            if (!text.empty()) text += ' ';
            text += token;
        }
        item.text = text;
        item.startRow = r.startRow;
        item.endRow = r.endRow;
        item.startCol = r.startCol;
        item.endCol = r.endCol;
        item.columnHeader = r.columnHeader;
        item.rowHeader = r.rowHeader;
        item.rowSection = r.rowSection;
        details.structure.cells.push_back(std::move(item));
    }
    return details;
}

}  // namespace ce
