/*
 * Checks that each record type encodes to one exact JSON shape and reads back to that shape, that
 * malformed or out-of-range input raises RecordError, and that hashes agree with equality. Each
 * parameterised case holds a value's encoding, the expected JSON and a decoder bound to the
 * value's own type. That lets one TEST_P cover every type through a shared vector.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>

#include "core/Records.h"
#include "core/ValueHash.h"

using namespace ce;
using nlohmann::json;

namespace {

// The encoding is made when the case is built. The std::function erases the value's type, so cases
// of different record types fit in one std::vector.
struct RecordCase {
    std::string name;
    json encoded;
    json expected;
    std::function<json(const json&)> decodedAgain;  // decode, then encode the result
};

// T is deduced from the value. The lambda captures nothing: it instantiates Records::decode<T> and
// turns the result back into JSON, so the round trip is compared as JSON rather than through T's
// own equality.
template <typename T>
RecordCase recordCase(std::string name, const T& value, const char* expected) {
    return {std::move(name), json(value), json::parse(expected),
            [](const json& record) { return json(Records::decode<T>(record)); }};
}

// Sets a box, a two-row span starting at column 1, and a column-header flag. These all differ from
// the values the boxless case encodes, so the TableStructure case shows that a nested cell keeps
// them.
TableCellItem headerCell() {
    TableCellItem cell;
    cell.bbox = BBox{1, 2, 3, 4};
    cell.text = "Total";
    cell.startRow = 0;
    cell.endRow = 2;
    cell.startCol = 1;
    cell.endCol = 3;
    cell.columnHeader = true;
    return cell;
}

// The boxless cell sets only its text. Its expected record has no "bbox" key, so an unset box is
// left out rather than written as null. Its remaining keys show the defaults: rows 0 to 1 and
// columns 0 to 1.
std::vector<RecordCase> recordCases() {
    TableCellItem boxless;
    boxless.text = "x";
    TableStructure table{7, {"fcel", "lcel", "nl"}, 1, 2, {headerCell()}};
    // The picture cluster starts with no cells or children. One child is then added that holds one
    // TextCell, so the nested case checks both the "cells" and the "children" arrays at the second
    // level.
    Cluster picture{3, DocLabel::picture, {0, 0, 10, 10}, 0.5, {}, {}};
    picture.children.push_back({4, DocLabel::text, {1, 1, 2, 2}, 0.75, {{0, "a", {1, 1, 2, 2}, 1, true}}, {}});
    // The enum cases expect the raw strings "key_value_region", "auto" and "docx" rather than case
    // names, which is the same rule the bad-input test relies on when it rejects "listItem".
    return {
        recordCase("BBox", BBox{1.5, 2, 3, 4.25}, R"({"l":1.5,"t":2,"r":3,"b":4.25})"),
        recordCase("DocLabel", DocLabel::keyValueRegion, R"("key_value_region")"),
        recordCase("Language", ConversionOptions::Language::automatic, R"("auto")"),
        recordCase("OutputFormat", OutputFormat::docx, R"("docx")"),
        recordCase("TextCell", TextCell{2, "caf\u00e9", {1, 2, 3, 4}, 0.9, true},
                   R"({"index":2,"text":"café","bbox":{"l":1,"t":2,"r":3,"b":4},"confidence":0.9,"fromOCR":true})"),
        recordCase("LayoutRegion", LayoutRegion{5, DocLabel::listItem, {0, 0, 1, 1}, 0.25},
                   R"({"id":5,"label":"list_item","bbox":{"l":0,"t":0,"r":1,"b":1},"confidence":0.25})"),
        recordCase("NestedCluster", picture,
                   R"({"id":3,"label":"picture","bbox":{"l":0,"t":0,"r":10,"b":10},"confidence":0.5,"cells":[],
                       "children":[{"id":4,"label":"text","bbox":{"l":1,"t":1,"r":2,"b":2},"confidence":0.75,
                         "cells":[{"index":0,"text":"a","bbox":{"l":1,"t":1,"r":2,"b":2},"confidence":1,"fromOCR":true}],
                         "children":[]}]})"),
        recordCase("TableCellItemWithoutBox", boxless,
                   R"({"text":"x","startRow":0,"endRow":1,"startCol":0,"endCol":1,
                       "columnHeader":false,"rowHeader":false,"rowSection":false})"),
        recordCase("TableStructure", table,
                   R"({"clusterID":7,"otsl":["fcel","lcel","nl"],"numRows":1,"numCols":2,"cells":[
                       {"bbox":{"l":1,"t":2,"r":3,"b":4},"text":"Total","startRow":0,"endRow":2,"startCol":1,
                        "endCol":3,"columnHeader":true,"rowHeader":false,"rowSection":false}]})"),
    };
}

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter by
// its name instead of its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

}  // namespace

// The record holds exactly the type's keys and reads back to the same record.
TEST_P(RecordRoundTrip, KeysAndRoundTrip) {
    const RecordCase& c = GetParam();
    // This checks the encoding itself: it has exactly the expected keys and values, with no extra
    // or missing key.
    EXPECT_EQ(c.encoded, c.expected);
    // The record goes through dump and parse before decoding, so the decoder sees what a reader of
    // the serialised text would see.
    EXPECT_EQ(c.decodedAgain(json::parse(c.encoded.dump())), c.expected);
}

// The case name becomes the test name, so every name must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Types, RecordRoundTrip, ::testing::ValuesIn(recordCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RecordsTest, BadInputGivesARecordError) {
    struct Case {
        const char* name;
        std::function<void()> decode;
    };
    // Starts from a one-level cluster, and each pass wraps it as the only child of a copy. After
    // 200 passes the record is 201 clusters deep, which decode must reject with RecordError.
    json deep = json::parse(R"({"id":0,"label":"text","bbox":{"l":0,"t":0,"r":1,"b":1},"confidence":1,"cells":[],"children":[]})");
    for (int k = 0; k < 200; ++k) {
        json outer = deep;
        outer["children"] = json::array({deep});
        deep = std::move(outer);
    }
    // Each integer case targets an int field: 1e20 is a float beyond any int, 2147483648 is one
    // past INT_MAX, -2147483649 is one below INT_MIN, 1.5 has a fraction, and "2" is a string.
    // Each must throw RecordError.
    const Case cases[] = {
        {"not json", [] { Records::decode<BBox>(std::string("{\"l\":")); }},
        {"missing key", [] { Records::decode<BBox>(std::string(R"({"l":1,"t":2,"r":3})")); }},
        {"wrong type", [] { Records::decode<TextCell>(std::string(R"({"index":"one"})")); }},
        {"case name is not a raw value", [] { Records::decode<DocLabel>(std::string(R"("listItem")")); }},
        {"unknown language", [] { Records::decode<ConversionOptions::Language>(std::string(R"("fr")")); }},
        {"label not a string", [] { Records::decode<DocLabel>(std::string("3")); }},
        {"clusters nested too deep", [&deep] { Records::decode<Cluster>(deep); }},
        {"integer too large", [] { Records::decode<TextCell>(std::string(R"({"index":1e20,"text":"","bbox":{"l":0,"t":0,"r":1,"b":1},"confidence":1,"fromOCR":false})")); }},
        {"integer past int", [] { Records::decode<TableStructure>(std::string(R"({"clusterID":2147483648,"otsl":[],"numRows":0,"numCols":0,"cells":[]})")); }},
        {"integer below int", [] { Records::decode<LayoutRegion>(std::string(R"({"id":-2147483649,"label":"text","bbox":{"l":0,"t":0,"r":1,"b":1},"confidence":1})")); }},
        {"integer with a fraction", [] { Records::decode<TextCell>(std::string(R"({"index":1.5,"text":"","bbox":{"l":0,"t":0,"r":1,"b":1},"confidence":1,"fromOCR":false})")); }},
        {"integer not a number", [] { Records::decode<TableStructure>(std::string(R"({"clusterID":0,"otsl":[],"numRows":"2","numCols":0,"cells":[]})")); }},
    };
    // EXPECT_THROW also fails when a different exception type escapes. The streamed name says
    // which case did.
    for (const Case& c : cases) EXPECT_THROW(c.decode(), RecordError) << c.name;
}

TEST(RecordsTest, HashesAgreeWithEquality) {
    // The same word is written with one precomposed letter and with a base letter plus a combining
    // accent.
    const TextCell composed{0, "caf\u00e9", {1, 2, 3, 4}, 0.5, false};
    const TextCell decomposed{0, "cafe\u0301", {1, 2, 3, 4}, 0.5, false};
    // ASSERT stops here if the two are not equal, since a hash comparison would then prove
    // nothing.
    ASSERT_EQ(composed, decomposed);
    // The texts compare equal, so they must hash the same, or an unordered set could hold both.
    EXPECT_EQ(std::hash<TextCell>{}(composed), std::hash<TextCell>{}(decomposed));
    // A DocLabel hashes as its raw string value.
    EXPECT_EQ(std::hash<DocLabel>{}(DocLabel::sectionHeader), std::hash<std::string_view>{}("section_header"));
    // The first two regions are identical and the third differs only in its label, so the set
    // keeps two.
    const std::unordered_set<LayoutRegion> regions{{1, DocLabel::text, {0, 0, 1, 1}, 0.5},
                                                   {1, DocLabel::text, {0, 0, 1, 1}, 0.5},
                                                   {1, DocLabel::title, {0, 0, 1, 1}, 0.5}};
    EXPECT_EQ(regions.size(), 2u);
    // The boxes differ only in b, which the hash must take into account for the set to keep two.
    const std::unordered_set<BBox> boxes{{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 2}};
    EXPECT_EQ(boxes.size(), 2u);
}
