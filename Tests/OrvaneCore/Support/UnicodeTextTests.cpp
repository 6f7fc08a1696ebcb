#include <gtest/gtest.h>

#include "Support/UnicodeText.h"

namespace orvane {
namespace {

TEST(UnicodeText, EqualIgnoringCaseFoldsAndNormalises) {
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Main", "mAIN"));
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Straße", "STRASSE"));
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Caf\u00e9", "CAFE\u0301"));
    EXPECT_FALSE(UnicodeText::equalIgnoringCase("Main", "Main "));
    EXPECT_FALSE(UnicodeText::equalIgnoringCase("Main", "Mainz"));
}

TEST(UnicodeText, TrimmingWhitespaceTakesOnlyTheEnds) {
    EXPECT_EQ(UnicodeText::trimmingWhitespace("  Kestrel\n"), "Kestrel");
    EXPECT_EQ(UnicodeText::trimmingWhitespace("\t\u00a0\u3000a b\u2029\r"), "a b");
    EXPECT_EQ(UnicodeText::trimmingWhitespace(" \n "), "");
    EXPECT_EQ(UnicodeText::trimmingWhitespace(""), "");
}

}  // namespace
}  // namespace orvane
