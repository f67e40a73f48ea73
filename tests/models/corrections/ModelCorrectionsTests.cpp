#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/DetectionFixtures.h"
#include "models/corrections/ModelCorrections.h"

using namespace ce;
using ce::testing::addLine;

// A correction the options name is left out, and only it: the lines of a paragraph that no
// detection holds stay loose without LooseLines, and become one paragraph when another
// correction is skipped. A name that names no correction is refused with the names there are.
TEST(ModelCorrections, SkippedCorrectionsDoNotActAndUnknownNamesAreRefused) {
    std::vector<TextCell> lines;
    addLine(lines, "Due to item non-response, the data set is imputed using an iterative multiple", {72, 100, 520, 110});
    addLine(lines, "imputation procedure; the rest of the data is kept as it was.", {72, 112, 430, 122});
    const ModelCorrections::Page page{612, 792, {}};
    EXPECT_EQ(ModelCorrections::corrected({}, lines, page, {{"LooseLines"}}).size(), 0u);
    EXPECT_EQ(ModelCorrections::corrected({}, lines, page, {{"FigureText", "TableHeaders"}}).size(), 1u);

    EXPECT_EQ(ModelCorrections::checkedNames({"LooseLines", "RuleMarks", "LooseLines"}),
              (CorrectionNames{"LooseLines", "RuleMarks"}));
    try {
        ModelCorrections::checkedNames({"LooseLines", "LoseLines"});
        FAIL() << "an unknown name was taken";
    } catch (const ModelCorrections::UnknownCorrection& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("\"LoseLines\""), std::string::npos) << text;
        EXPECT_NE(text.find(" FigureText "), std::string::npos) << text;
        EXPECT_NE(text.find(" TableHeaders RuleMarks"), std::string::npos) << text;
    }
}
