#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/PDFSyntax.h"

using namespace ce;

// Arrays nested deeper than the limit open into the array around them, in order;
// brackets inside strings and comments are text.
TEST(PDFSyntax, ArraysNestedTooDeepOpenIntoTheirParent) {
    EXPECT_EQ(PDFSyntax::withArraysNoDeeperThan("<< /Contents [4 0 R [5 0 R]] >>", 2), std::nullopt);
    EXPECT_EQ(PDFSyntax::withArraysNoDeeperThan("<< /Contents [4 0 R [[5 0 R] 6 0 R]] >>", 2),
              "<< /Contents [4 0 R [ 5 0 R  6 0 R]] >>");
    EXPECT_EQ(PDFSyntax::withArraysNoDeeperThan("[(a[[[b) % [[[\n[[x]]]", 1), "[(a[[[b) % [[[\n  x  ]");
}
