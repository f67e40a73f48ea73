#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/NumberRereading.h"

using namespace ce;

namespace {

struct SecondReading {
    std::string name;
    std::string first;
    std::string second;
    std::optional<std::string> kept;
};

class SecondReadingTest : public ::testing::TestWithParam<SecondReading> {};

}  // namespace

// A second reading replaces the first only where it adds decimal separators between the
// same digits: it never changes, drops or adds a digit, and never puts a separator at
// an end or two in a row.
TEST_P(SecondReadingTest, KeepsOnlyAddedSeparators) {
    const SecondReading& reading = GetParam();
    EXPECT_EQ(NumberRereading::withSeparators(reading.first, reading.second), reading.kept);
}

INSTANTIATE_TEST_SUITE_P(
    NumberRereading, SecondReadingTest,
    ::testing::Values(SecondReading{"DecimalPoint", "653", "6.53", "6.53"},
                      SecondReading{"DecimalComma", "1268", "126,8", "126,8"},
                      SecondReading{"GroupingAndPoint", "1234567", "1,234.567", "1,234.567"},
                      SecondReading{"SameReading", "222", "222", std::nullopt},
                      SecondReading{"DigitChanged", "222", "2.23", std::nullopt},
                      SecondReading{"DigitAdded", "22", "2.22", std::nullopt},
                      SecondReading{"DigitDropped", "249", "2.4", std::nullopt},
                      SecondReading{"SeparatorAtTheEnd", "615", "615.", std::nullopt},
                      SecondReading{"SeparatorAtTheStart", "615", ".615", std::nullopt},
                      SecondReading{"TwoSeparatorsInARow", "615", "6..15", std::nullopt},
                      SecondReading{"OtherCharacter", "615", "6-15", std::nullopt},
                      SecondReading{"Empty", "615", "", std::nullopt}),
    [](const ::testing::TestParamInfo<SecondReading>& info) { return info.param.name; });

// Ordinary type has an x-height of about three quarters of its digits' height; a line
// whose estimate reaches the digits' height took it from them.
TEST(NumberRereading, XHeightTakenFromDigits) {
    EXPECT_TRUE(NumberRereading::xHeightIsDigitHeight(19.5, {19, 20, 19, 19}));
    EXPECT_TRUE(NumberRereading::xHeightIsDigitHeight(18, {19, 43, 19, 20}));  // a rule joined to one number
    EXPECT_FALSE(NumberRereading::xHeightIsDigitHeight(12.6, {19, 19, 18, 19}));
    EXPECT_FALSE(NumberRereading::xHeightIsDigitHeight(12.6, {}));
}

TEST(NumberRereading, WordKinds) {
    EXPECT_TRUE(NumberRereading::isNumber("6.53"));
    EXPECT_TRUE(NumberRereading::isNumber("1,234"));
    EXPECT_FALSE(NumberRereading::isNumber("."));
    EXPECT_FALSE(NumberRereading::isNumber("K2-1902"));
    EXPECT_TRUE(NumberRereading::isWholeNumber("653"));
    EXPECT_FALSE(NumberRereading::isWholeNumber("6"));  // a single digit has no place for a point
    EXPECT_FALSE(NumberRereading::isWholeNumber("6.53"));
    EXPECT_FALSE(NumberRereading::isWholeNumber("$731"));
}
