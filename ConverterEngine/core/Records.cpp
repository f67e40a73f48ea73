/*
 * JSON conversion for the record types, written as to_json and from_json overloads that
 * nlohmann::json finds, so get<T>() and assignment work on these types and on vectors of them.
 * Reading is strict: required keys are read with at(), which throws when a key is missing.
 * Enumerations must be known raw-value strings, whole numbers go through the range check in
 * integer(), and nested clusters are bounded by a per-thread depth count. Writing mirrors reading
 * key for key, and a table cell's bbox is written and read only when present.
 */
#include "core/Records.h"

#include <cmath>
#include <limits>

namespace ce {

namespace {

// The enumeration case of a raw-value string; an unknown string or a non-string fails.
template <typename Enum, typename FromRaw>
Enum fromRaw(const nlohmann::json& in, FromRaw fromRawValue, const char* type) {
    const auto raw = in.get<std::string>();
    const auto value = fromRawValue(raw);
    // The message names both the kind of value and the raw string that failed.
    if (!value) throw RecordError(std::string("bad record: unknown ") + type + " \"" + raw + "\"");
    return *value;
}

// The whole number under `key`, checked: a fraction, or a number outside int's range
// (1e20, 2^40), is refused rather than converted.
int integer(const nlohmann::json& in, const char* key) {
    const nlohmann::json& value = in.at(key);
    // Both int limits are exactly representable as doubles, so the float branch compares without
    // rounding.
    constexpr auto low = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto high = static_cast<double>(std::numeric_limits<int>::max());
    // Unsigned JSON numbers are compared as uint64, so 2^40 fails the check and falls through to
    // the range error.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<int>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    } else if (value.is_number_float()) {
        // 3.0 is accepted as 3, 2.5 fails the trunc test, and 1e20 lies beyond high.
        const double number = value.get<double>();
        if (number >= low && number <= high && std::trunc(number) == number) return static_cast<int>(number);
    } else {
        // Strings, booleans, null, arrays and objects end here; numbers that fail a branch's check
        // reach the range error below.
        throw RecordError(std::string("bad record: \"") + key + "\" is not a number");
    }
    throw RecordError(std::string("bad record: \"") + key + "\" is not a whole number within range");
}

// Clusters nest one level in practice; a record nested deeper than this is refused before
// reading it could run out of stack.
constexpr int maxClusterDepth = 64;
// Per thread, so reads running on different threads keep separate counts.
thread_local int clusterDepth = 0;

}  // namespace

// A box is an object with the keys l, t, r and b.
void to_json(nlohmann::json& out, const BBox& box) { out = {{"l", box.l}, {"t", box.t}, {"r", box.r}, {"b", box.b}}; }

void from_json(const nlohmann::json& in, BBox& box) {
    box = {in.at("l").get<double>(), in.at("t").get<double>(), in.at("r").get<double>(), in.at("b").get<double>()};
}

// Enumerations are written as their raw-value strings, the same strings fromRaw reads back.
void to_json(nlohmann::json& out, DocLabel label) { out = DocLabels::rawValue(label); }

void from_json(const nlohmann::json& in, DocLabel& label) {
    label = fromRaw<DocLabel>(in, DocLabels::fromRawValue, "label");
}

void to_json(nlohmann::json& out, ConversionOptions::Language language) { out = Languages::rawValue(language); }

void from_json(const nlohmann::json& in, ConversionOptions::Language& language) {
    language = fromRaw<ConversionOptions::Language>(in, Languages::fromRawValue, "language");
}

void to_json(nlohmann::json& out, OutputFormat format) { out = OutputFormats::rawValue(format); }

void from_json(const nlohmann::json& in, OutputFormat& format) {
    format = fromRaw<OutputFormat>(in, OutputFormats::fromRawValue, "output format");
}

void to_json(nlohmann::json& out, const TextCell& cell) {
    out = {{"index", cell.index},
           {"text", cell.text},
           {"bbox", cell.bbox},
           {"confidence", cell.confidence},
           {"fromOCR", cell.fromOCR}};
}

void from_json(const nlohmann::json& in, TextCell& cell) {
    // Only the index is range-checked; confidence is read as any double.
    cell.index = integer(in, "index");
    cell.text = in.at("text").get<std::string>();
    cell.bbox = in.at("bbox").get<BBox>();
    cell.confidence = in.at("confidence").get<double>();
    cell.fromOCR = in.at("fromOCR").get<bool>();
}

void to_json(nlohmann::json& out, const Cluster& cluster) {
    out = {{"id", cluster.id},
           {"label", cluster.label},
           {"bbox", cluster.bbox},
           {"confidence", cluster.confidence},
           {"cells", cluster.cells},
           {"children", cluster.children}};
}

void from_json(const nlohmann::json& in, Cluster& cluster) {
    // The check comes before the increment, so 64 nested levels are read and the 65th throws.
    if (clusterDepth >= maxClusterDepth) throw RecordError("bad record: clusters nested too deep");
    // The destructor undoes the increment even when a nested read throws, so a failed record
    // leaves the count as it found it.
    struct Depth {
        Depth() { ++clusterDepth; }
        ~Depth() { --clusterDepth; }
    } depth;
    cluster.id = integer(in, "id");
    cluster.label = in.at("label").get<DocLabel>();
    cluster.bbox = in.at("bbox").get<BBox>();
    cluster.confidence = in.at("confidence").get<double>();
    cluster.cells = in.at("cells").get<std::vector<TextCell>>();
    // Reading the children calls this function again for each child, which is what the depth count
    // bounds.
    cluster.children = in.at("children").get<std::vector<Cluster>>();
}

void to_json(nlohmann::json& out, const LayoutRegion& region) {
    out = {{"id", region.id}, {"label", region.label}, {"bbox", region.bbox}, {"confidence", region.confidence}};
}

void from_json(const nlohmann::json& in, LayoutRegion& region) {
    region.id = integer(in, "id");
    region.label = in.at("label").get<DocLabel>();
    region.bbox = in.at("bbox").get<BBox>();
    region.confidence = in.at("confidence").get<double>();
}

void to_json(nlohmann::json& out, const TableCellItem& cell) {
    out = {{"text", cell.text},         {"startRow", cell.startRow},   {"endRow", cell.endRow},
           {"startCol", cell.startCol}, {"endCol", cell.endCol},       {"columnHeader", cell.columnHeader},
           {"rowHeader", cell.rowHeader}, {"rowSection", cell.rowSection}};
    // An absent bbox writes no key at all, which from_json reads back as nullopt.
    if (cell.bbox) out["bbox"] = *cell.bbox;
}

void from_json(const nlohmann::json& in, TableCellItem& cell) {
    const auto box = in.find("bbox");
    // A missing bbox key gives nullopt; a present one must hold a complete box.
    cell.bbox = box == in.end() ? std::nullopt : std::optional<BBox>(box->get<BBox>());
    cell.text = in.at("text").get<std::string>();
    cell.startRow = integer(in, "startRow");
    cell.endRow = integer(in, "endRow");
    cell.startCol = integer(in, "startCol");
    cell.endCol = integer(in, "endCol");
    cell.columnHeader = in.at("columnHeader").get<bool>();
    cell.rowHeader = in.at("rowHeader").get<bool>();
    cell.rowSection = in.at("rowSection").get<bool>();
}

void to_json(nlohmann::json& out, const TableStructure& table) {
    out = {{"clusterID", table.clusterID},
           {"otsl", table.otsl},
           {"numRows", table.numRows},
           {"numCols", table.numCols},
           {"cells", table.cells}};
}

void from_json(const nlohmann::json& in, TableStructure& table) {
    // The row and column counts, like the cluster id, pass the whole-number check; the OTSL tokens
    // are read as plain strings.
    table.clusterID = integer(in, "clusterID");
    table.otsl = in.at("otsl").get<std::vector<std::string>>();
    table.numRows = integer(in, "numRows");
    table.numCols = integer(in, "numCols");
    table.cells = in.at("cells").get<std::vector<TableCellItem>>();
}

}  // namespace ce
