#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/InlineImages.h"
#include "support/CaseNames.h"

using namespace ce;

namespace {

struct InlineCase {
    const char* name;
    std::string content;
    std::optional<std::string> expected;
};

void PrintTo(const InlineCase& c, std::ostream* os) { *os << ce::testing::printable(c.name); }

class InlineImagesCases : public ::testing::TestWithParam<InlineCase> {};

}  // namespace

TEST_P(InlineImagesCases, LeaveOutEachImageWhole) {
    EXPECT_EQ(InlineImages::withoutInlineImages(GetParam().content), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InlineImagesCases,
    ::testing::Values(
        InlineCase{"noImage", "BT (Hello) Tj ET", std::nullopt},
        InlineCase{"oneImage", "q BI /W 1 /H 1 ID \x01\x02 EI Q (x) Tj", "q  Q (x) Tj"},
        // "EI" inside the data, not after white space, does not end it.
        InlineCase{"eiInsideData", "BI /W 2 ID aEIb EI\nQ", "\nQ"},
        InlineCase{"twoImages", "BI ID a EI x BI ID b EI y", " x  y"},
        InlineCase{"noEnd", "(a) Tj BI /W 4 ID \x01\x02\x03", "(a) Tj "},
        // "BI" in a string, a hex string or a comment, or inside a word, is no image.
        InlineCase{"textNotImages", "(BI ID EI) Tj <4249> Tj % BI\n/BIG 1 BIX", std::nullopt}),
    ce::testing::ByName{});
