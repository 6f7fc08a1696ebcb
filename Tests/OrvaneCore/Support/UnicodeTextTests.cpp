#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Support/UnicodeText.h"

namespace orvane {
namespace {

// Repaired text is what the socket's writer would send for the same bytes.
TEST(UnicodeText, ValidUTF8ReplacesEveryStrayByteLikeTheSocketWriter) {
    const std::string fffd = "\uFFFD";
    struct Case {
        std::string text;
        std::string repaired;
    } cases[] = {
        {"plain", "plain"},
        {"\u6F22\u5B57 \U0001F600", "\u6F22\u5B57 \U0001F600"},
        {"caf\xE9", "caf" + fffd},              // Latin-1
        {"\xE2\x82", fffd + fffd},              // cut short
        {"\xC0\xAF", fffd + fffd},              // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},   // a surrogate
        {"\x80\xE2\x82\xAC", fffd + "\u20AC"},  // a stray byte before a good one
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    JSONStyle socket = JSONStyle::compact();
    socket.replaceInvalidUTF8 = true;
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::isValidUTF8(c.text), c.text == c.repaired) << c.text;
        EXPECT_EQ(UnicodeText::validUTF8(c.text), c.repaired) << c.text;
        EXPECT_EQ(*encodeJSON(UnicodeText::validUTF8(c.text)), *encodeJSON(c.text, socket))
            << c.text;
    }
}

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

TEST(UnicodeText, PlainASCIIAndOtherTextFollowTheSameRules) {
    EXPECT_EQ(UnicodeText::lowercased("Work ABC-9"), "work abc-9");
    EXPECT_EQ(UnicodeText::lowercased("\u00c4B"), "\u00e4b");
    EXPECT_EQ(UnicodeText::trimmingWhitespace("\v\f x \x1f"),
              "x \x1f");  // U+001F is no white space
    EXPECT_EQ(UnicodeText::composed("Cafe\u0301"), "Caf\u00e9");
    EXPECT_EQ(UnicodeText::composed("plain"), "plain");
    EXPECT_EQ(UnicodeText::composed(std::string("a\xFF", 2)), "a\uFFFD");
}

TEST(UnicodeText, StandardOrderComparesComposedScalars) {
    EXPECT_TRUE(UnicodeText::precedes("Zed", "alpha"));  // upper-case ASCII first
    EXPECT_TRUE(UnicodeText::precedes("alpha", "beta"));
    EXPECT_FALSE(UnicodeText::precedes("Caf\u00e9", "Cafe\u0301"));
    EXPECT_FALSE(UnicodeText::precedes("Cafe\u0301", "Caf\u00e9"));
    EXPECT_TRUE(UnicodeText::precedes("Caf\u00e9", "Caf\u00ea"));
}

}  // namespace
}  // namespace orvane
