// A generated table on a rendered letter page, as the model kit's tables/fixture.py
// writes it under tests/fixtures/tables: the page image, the table's box and text cells
// in page points, and the JSON with the expected grid ("rows", "cols", "expected").
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BBox.h"
#include "core/TextCell.h"
#include "image/RGBImage.h"
#include "platform/ImageFile.h"

namespace ce::testing {

struct TableFixture {
    nlohmann::json json;
    RGBImage page;
    BBox table;
    std::vector<TextCell> tokens;
    double renderScale = 0;
    double pageWidth = 0;
    double pageHeight = 0;
};

// Throws std::runtime_error when the fixture's JSON is missing.
inline TableFixture loadTableFixture(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(CE_TEST_FIXTURES) / "tables";
    std::ifstream file(folder / (name + ".json"));
    if (!file) throw std::runtime_error("fixture missing: " + name);
    TableFixture fixture;
    fixture.json = nlohmann::json::parse(file);
    fixture.page = ImageFile::decode(folder / (name + ".png"), 0, 0);
    const auto box = [](const nlohmann::json& j) {
        return BBox{j["l"].get<double>(), j["t"].get<double>(), j["r"].get<double>(), j["b"].get<double>()};
    };
    for (const auto& cell : fixture.json["textCells"]) {
        TextCell token;
        token.index = static_cast<int>(fixture.tokens.size());
        token.text = cell["text"].get<std::string>();
        token.bbox = box(cell);
        fixture.tokens.push_back(token);
    }
    fixture.table = box(fixture.json["table"]);
    fixture.renderScale = fixture.json["renderScale"].get<double>();
    fixture.pageWidth = fixture.json["pageWidth"].get<double>();
    fixture.pageHeight = fixture.json["pageHeight"].get<double>();
    return fixture;
}

}  // namespace ce::testing
