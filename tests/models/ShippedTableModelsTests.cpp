// The table-structure models shipped in Resources/Models: they load through the model
// store, keep the engine's feature contract, and read a generated table on a rendered
// page into a valid grid. Skipped when the model folders are absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ModelTestSupport.h"
#include "TableFixture.h"
#include "models/OTSL.h"
#include "models/TableFormer.h"
#include "models/TableModels.h"
#include "pipeline/PlatformServices.h"

using namespace ce;

namespace {

// Both the skip checks in SetUp and the load read from this one folder, so the path that is
// checked is the path that is loaded.
std::filesystem::path shippedModels() { return std::filesystem::path(CE_SOURCE_DIR) / "Resources" / "Models"; }

class ShippedTableModelsTest : public ce::testing::ScratchModelsTest {
protected:
    // GTEST_SKIP returns from SetUp. When any of the three packages is missing, load is never
    // reached and the test body does not run.
    void SetUp() override {
        ScratchModelsTest::SetUp();
        for (const char* name : {"TableEncoder", "TableDecoderStep", "TableCellHead"}) {
            if (!std::filesystem::exists(shippedModels() / (std::string(name) + ".mlpackage"))) {
                GTEST_SKIP() << "no shipped " << name << " in " << shippedModels();
            }
        }
        // The models are loaded for the CPU only. Every test in this fixture reads encoder, step
        // and head through this field without checking them for null.
        models = TableModels::load(shippedModels(), ComputeUnits::cpuOnly, PlatformServices::modelRuntime());
    }
    TableModels models;
};

// One row of the feature contract. An empty shape leaves the shape unchecked, and any other shape
// is compared exactly, so the {6, -1, 512} cache row needs the model to declare that -1 itself.
struct Feature {
    const char* model;
    bool isInput;
    const char* name;
    ElementType type;
    std::vector<std::int64_t> shape;  // empty: any shape
};

// Any name other than the first two resolves to the head, so a misspelt model name in the table is
// checked against the head.
const Model& byName(const TableModels& models, const std::string& name) {
    if (name == "TableEncoder") return *models.encoder;
    if (name == "TableDecoderStep") return *models.step;
    return *models.head;
}

// The element count is the product of the dimensions, so {6, 32, 512} gives 98,304 zeros and an
// empty shape gives one. Every type other than int32 is filled as floats.
MultiArray zeros(ElementType type, std::vector<std::int64_t> shape) {
    std::int64_t count = 1;
    for (auto d : shape) count *= d;
    if (type == ElementType::int32) {
        return MultiArray::fromInt32s(std::move(shape), std::vector<std::int32_t>(static_cast<std::size_t>(count), 0));
    }
    return MultiArray::fromFloats(std::move(shape), std::vector<float>(static_cast<std::size_t>(count), 0.0f));
}

// Fails on NaN as well as on either infinity. An empty vector counts as finite.
bool allFinite(const std::vector<float>& values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

TEST_F(ShippedTableModelsTest, DeclaredFeaturesKeepTheContract) {
    const Feature features[] = {
        {"TableEncoder", true, "image", ElementType::float32, {1, 3, 448, 448}},
        {"TableEncoder", false, "memory", ElementType::float32, {}},
        {"TableEncoder", false, "cell_features", ElementType::float32, {}},
        {"TableDecoderStep", true, "tag", ElementType::int32, {1}},
        {"TableDecoderStep", true, "pos", ElementType::int32, {1}},
        {"TableDecoderStep", true, "cache", ElementType::float32, {6, -1, 512}},
        {"TableDecoderStep", true, "memory", ElementType::float32, {}},
        {"TableDecoderStep", false, "logits", ElementType::float32, {}},
        {"TableDecoderStep", false, "hidden", ElementType::float32, {1, 512}},
        {"TableDecoderStep", false, "layer_inputs", ElementType::float32, {6, 512}},
        {"TableCellHead", true, "cell_features", ElementType::float32, {}},
        {"TableCellHead", true, "tag_hidden", ElementType::float32, {32, 512}},
        {"TableCellHead", false, "classes", ElementType::float32, {32, 3}},
        {"TableCellHead", false, "boxes", ElementType::float32, {32, 4}},
    };
    // SCOPED_TRACE labels any failure inside the loop with the model and the feature name. Without
    // it, fourteen rows would fail with identical messages.
    for (const Feature& f : features) {
        SCOPED_TRACE(std::string(f.model) + " " + f.name);
        const Model& model = byName(models, f.model);
        const FeatureDescription* d = f.isInput ? model.input(f.name) : model.output(f.name);
        // ASSERT ends the whole test at the first undeclared feature, because the lines after it
        // would dereference the null description.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, FeatureKind::multiArray);
        EXPECT_EQ(d->type, f.type);
        if (!f.shape.empty()) {
            EXPECT_EQ(d->shape, f.shape);
        }
    }
    // What the encoder gives is what the step and the head declare to take.
    EXPECT_EQ(models.encoder->output("memory")->shape, models.step->input("memory")->shape);
    EXPECT_EQ(models.encoder->output("cell_features")->shape, models.head->input("cell_features")->shape);

    // The step's metadata must carry a parsable token map under word_map_tag. Every id in it must
    // be smaller than the second dimension of the declared logits: with a width of 32, ids 0 to 31
    // pass and 32 fails.
    const auto it = models.step->metadata().find("word_map_tag");
    ASSERT_NE(it, models.step->metadata().end());
    const auto map = TableFormer::parseTokenMap(it->second);
    ASSERT_TRUE(map.has_value()) << it->second;
    const auto& logits = models.step->output("logits")->shape;
    ASSERT_EQ(logits.size(), 2u);
    for (const auto& [token, id] : *map) EXPECT_LT(id, logits[1]) << token;
}

TEST_F(ShippedTableModelsTest, OneRunOfEachPartGivesTheDeclaredSizes) {
    FeatureValues encoderIn;
    // A uniform image of 3 × 448 × 448 = 602,112 values, all 255. The check is on output sizes,
    // not on content.
    encoderIn["image"] = MultiArray::fromFloats({1, 3, 448, 448}, std::vector<float>(3 * 448 * 448, 255.0f));
    const FeatureValues encoded = models.encoder->predict(encoderIn);
    for (const char* name : {"memory", "cell_features"}) {
        ASSERT_TRUE(encoded.count(name)) << name;
        EXPECT_EQ(encoded.at(name).shape, models.encoder->output(name)->shape) << name;
    }

    FeatureValues stepIn;
    // The start token comes from the fallback map, not from the map in the model's metadata.
    stepIn["tag"] = MultiArray::fromInt32s({1}, {TableFormer::fallbackTokenMap().at("<start>")});
    stepIn["pos"] = MultiArray::fromInt32s({1}, {0});
    // The 32 fills the -1 that the step declares as the cache's middle dimension.
    stepIn["cache"] = zeros(ElementType::float32, {6, 32, 512});
    // The encoder's memory is passed on unchanged. This only fits because the first test checked
    // that the two declared shapes agree.
    stepIn["memory"] = encoded.at("memory");
    const FeatureValues stepped = models.step->predict(stepIn);
    for (const char* name : {"logits", "hidden", "layer_inputs"}) {
        ASSERT_TRUE(stepped.count(name)) << name;
        EXPECT_EQ(stepped.at(name).shape, models.step->output(name)->shape) << name;
        EXPECT_TRUE(allFinite(stepped.at(name).floatValues())) << name;
    }

    FeatureValues headIn;
    headIn["cell_features"] = encoded.at("cell_features");
    headIn["tag_hidden"] = zeros(ElementType::float32, {32, 512});
    const FeatureValues head = models.head->predict(headIn);
    ASSERT_TRUE(head.count("classes") && head.count("boxes"));
    // Unlike the step's outputs, the head's classes are compared with a literal shape rather than
    // the declared one.
    EXPECT_EQ(head.at("classes").shape, (std::vector<std::int64_t>{32, 3}));
    const std::vector<float> boxes = head.at("boxes").floatValues();
    ASSERT_EQ(boxes.size(), 32u * 4u);
    // Each box value must lie in [0, 1]. A NaN also fails, because both comparisons are false for
    // it.
    for (float v : boxes) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}

// A generated table on a letter page at 2 pixels per point (written by
// tools/modelkit/tables/fixture.py) with its text cells, read through the whole table
// path: the grid must have the table's rows and columns with the header row marked,
// every text must land in its own cell, and every cell box must lie in the table (the
// head's boxes are relative to the crop).
TEST_F(ShippedTableModelsTest, ReadsAGeneratedTableIntoItsGrid) {
    // loadTableFixture throws when the JSON is missing. Only the models are guarded by a skip, not
    // the fixture.
    const ce::testing::TableFixture fixture = ce::testing::loadTableFixture("synthetic-table");
    const BBox& table = fixture.table;
    // The 7 passed to predict is expected back unchanged as the structure's clusterID.
    const TableFormer former(models);
    const TableStructure structure = former.predict(fixture.page, fixture.renderScale, fixture.pageWidth,
                                                    fixture.pageHeight, table, 7, fixture.tokens, nullptr);
    EXPECT_EQ(structure.clusterID, 7);
    ASSERT_FALSE(structure.otsl.empty());
    EXPECT_EQ(structure.otsl.back(), "nl") << "the decoder did not end the table";
    // The OTSL sequence must be rectangular as well as end in "nl" before the row and column
    // counts are compared with the JSON.
    EXPECT_TRUE(OTSL::isRectangular(structure.otsl));
    EXPECT_EQ(structure.numRows, fixture.json["rows"].get<int>());
    EXPECT_EQ(structure.numCols, fixture.json["cols"].get<int>());
    for (const auto& expected : fixture.json["expected"]) {
        const std::string text = expected["text"].get<std::string>();
        // Matches the first cell that starts at the expected row and column. A cell spanning into
        // that place without starting there is not found.
        const auto at = std::find_if(structure.cells.begin(), structure.cells.end(), [&](const TableCellItem& c) {
            return c.startRow == expected["row"].get<int>() && c.startCol == expected["col"].get<int>();
        });
        ASSERT_NE(at, structure.cells.end()) << "no cell at the place of " << text;
        EXPECT_EQ(at->text, text);
        // Exactly the cells of row 0 must be column headers. A header flag on a later row fails,
        // and so does a missing flag on row 0.
        EXPECT_EQ(at->columnHeader, at->startRow == 0) << text;
    }
    // Cell boxes are compared with the table's box in page points, so they may lie up to 2 points
    // outside it on each side.
    const double slack = 2.0;  // points
    for (const TableCellItem& cell : structure.cells) {
        SCOPED_TRACE(cell.text);
        ASSERT_TRUE(cell.bbox.has_value());
        EXPECT_GE(cell.bbox->l, table.l - slack);
        EXPECT_GE(cell.bbox->t, table.t - slack);
        EXPECT_LE(cell.bbox->r, table.r + slack);
        EXPECT_LE(cell.bbox->b, table.b + slack);
        EXPECT_LT(cell.bbox->l, cell.bbox->r);
        EXPECT_LT(cell.bbox->t, cell.bbox->b);
    }
}
