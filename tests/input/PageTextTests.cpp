#include <gtest/gtest.h>

#include "input/PageText.h"

using namespace ce;

TEST(NonWhitespaceCharacterCount, CountsGraphemesThatAreNotWhiteSpace) {
    auto cell = [](const char* text) { return TextCell{.text = text}; };
    EXPECT_EQ(nonWhitespaceCharacterCount({}), 0);
    EXPECT_EQ(nonWhitespaceCharacterCount({cell("a b\tc\n"), cell("\r\n \u00a0\u2003")}), 3);
    // e + combining acute is one character; a flag of two regional indicators is one; U+1D400 is one.
    EXPECT_EQ(nonWhitespaceCharacterCount({cell("e\u0301"), cell("\U0001F1EA\U0001F1F8 \U0001D400")}), 3);
}

TEST(UnmappedCharacterCount, CountsReplacementPrivateUseAndControlCharacters) {
    auto cell = [](const char* text) { return TextCell{.text = text}; };
    EXPECT_EQ(unmappedCharacterCount({}), 0);
    // U+FFFD, U+F0B7 (a symbol font's bullet) and U+100000 count; letters, spaces and U+FFFC do not.
    EXPECT_EQ(unmappedCharacterCount({cell("\uFFFD$\uFFFDQ \uF0B7 item"), cell("\U00100000 \uFFFC")}), 4);
    // Control characters count, except tab and line breaks.
    EXPECT_EQ(unmappedCharacterCount({cell("\x1C\x7F\u0085 a\tb\r\n")}), 3);
}
