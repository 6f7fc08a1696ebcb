/*
 * Checks the text rules for repair, comparison, trimming, folding, character classes and
 * locale-aware sorting. Composed and decomposed spellings of a character are expected to behave
 * alike throughout, and ill-formed bytes turn into U+FFFD instead of failing. The repair test ties
 * the text rule to the JSON encoder, so both must change together. The last test changes the
 * process environment and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
        // Repairing first and encoding in the default style must equal encoding the raw bytes in
        // the socket's style, so the two styles also have to agree on plain strings.
        EXPECT_EQ(*encodeJSON(UnicodeText::validUTF8(c.text)), *encodeJSON(c.text, socket))
            << c.text;
    }
}

TEST(UnicodeText, EqualIgnoringCaseFoldsAndNormalises) {
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Main", "mAIN"));
    // Full case folding turns ß into ss, so texts of different length can be equal. Only whole
    // texts match: a trailing space or letter still makes a difference.
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Straße", "STRASSE"));
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Caf\u00e9", "CAFE\u0301"));
    EXPECT_FALSE(UnicodeText::equalIgnoringCase("Main", "Main "));
    EXPECT_FALSE(UnicodeText::equalIgnoringCase("Main", "Mainz"));
}

TEST(UnicodeText, TrimmingWhitespaceTakesOnlyTheEnds) {
    EXPECT_EQ(UnicodeText::trimmingWhitespace("  Kestrel\n"), "Kestrel");
    // The no-break space, ideographic space and paragraph separator go as well, while the space
    // between a and b stays.
    EXPECT_EQ(UnicodeText::trimmingWhitespace("\t\u00a0\u3000a b\u2029\r"), "a b");
    EXPECT_EQ(UnicodeText::trimmingWhitespace(" \n "), "");
    EXPECT_EQ(UnicodeText::trimmingWhitespace(""), "");
}

TEST(UnicodeText, PlainASCIIAndOtherTextFollowTheSameRules) {
    EXPECT_EQ(UnicodeText::lowercased("Work ABC-9"), "work abc-9");
    // The text above is pure ASCII and this one is not; both must follow one rule.
    EXPECT_EQ(UnicodeText::lowercased("\u00c4B"), "\u00e4b");
    // The space before U+001F stays, because trimming from the end stops at the first character
    // that is not white space.
    EXPECT_EQ(UnicodeText::trimmingWhitespace("\v\f x \x1f"),
              "x \x1f");  // U+001F is no white space
    EXPECT_EQ(UnicodeText::composed("Cafe\u0301"), "Caf\u00e9");
    EXPECT_EQ(UnicodeText::composed("plain"), "plain");
    EXPECT_EQ(UnicodeText::composed(std::string("a\xFF", 2)), "a\uFFFD");
}

TEST(UnicodeText, StandardOrderComparesComposedScalars) {
    EXPECT_TRUE(UnicodeText::precedes("Zed", "alpha"));  // upper-case ASCII first
    EXPECT_TRUE(UnicodeText::precedes("alpha", "beta"));
    // Two spellings of the same text compare as equal, so neither precedes the other. Without
    // composing first, the plain e of the second would sort ahead of é.
    EXPECT_FALSE(UnicodeText::precedes("Caf\u00e9", "Cafe\u0301"));
    EXPECT_FALSE(UnicodeText::precedes("Cafe\u0301", "Caf\u00e9"));
    EXPECT_TRUE(UnicodeText::precedes("Caf\u00e9", "Caf\u00ea"));
}

TEST(UnicodeText, FoldingIgnoresCaseAccentsAndWidth) {
    struct Case {
        std::string text;
        std::string folded;
    } cases[] = {
        {"Caf\u00e9", "cafe"},
        {"CAFE\u0301", "cafe"},
        {"\uFF21\uFF42\uFF43", "abc"},  // full width
        {"\uFF76\uFF9E", "\u30AC"},     // half-width katakana and sound mark
        {"Stra\u00dfe", "strasse"},     // full case folding
        {"\u0130", "i"},                // folds to i and a combining dot
        {"\u00c5ngstr\u00f6m \u1E9B\u0323", "angstrom s"},
        {"\u00bd \uFB01", "\u00bd fi"},    // the ligature folds; other compatibility forms stay
        {"\u0915\u093C", "\u0915\u093C"},  // marks of other blocks stay
        {"Plain ASCII-9", "plain ascii-9"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnicodeText::folded(c.text), c.folded) << c.text;
}

TEST(UnicodeText, CharacterTestsJudgeWholeCharacters) {
    struct Case {
        std::string character;
        bool lowercase;
        bool uppercase;
        bool numeric;
    } cases[] = {
        {"a", true, false, false},       {"Z", false, true, false},
        {"7", false, false, true},       {"-", false, false, false},
        {"\u00e9", true, false, false},  {"E\u0301", false, true, false},
        {"\u215A", false, false, true},  {"\u0663", false, false, true},  // Arabic-Indic 3
        {"\u01C5", false, false, false},                                  // title case: neither
        {"\u6F22", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::isLowercaseCharacter(c.character), c.lowercase) << c.character;
        EXPECT_EQ(UnicodeText::isUppercaseCharacter(c.character), c.uppercase) << c.character;
        EXPECT_EQ(UnicodeText::isNumericCharacter(c.character), c.numeric) << c.character;
    }
    EXPECT_EQ(UnicodeText::characters("a\r\nb"), (std::vector<std::string>{"a", "\r\n", "b"}));
    // The cut-short sequence becomes one U+FFFD here, whereas validUTF8 gives one for each of its
    // two bytes.
    EXPECT_EQ(UnicodeText::characters("\u00e9\xE2\x82"
                                      "b"),
              (std::vector<std::string>{"\u00e9", "\uFFFD", "b"}));
    EXPECT_TRUE(UnicodeText::isSpaceSeparator(U'\u3000'));
    // A tab is a control character in Unicode, not a space separator, though trimming removes it.
    EXPECT_FALSE(UnicodeText::isSpaceSeparator(U'\t'));
}

TEST(UnicodeText, CaseInsensitiveSortKeysFollowTheLocale) {
    auto sorted = [](std::vector<std::string> texts, const std::string& locale) {
        std::vector<std::string> keys = UnicodeText::caseInsensitiveSortKeys(texts, locale);
        std::vector<std::size_t> order(texts.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Keys are compared as plain strings. Texts that differ only in case get equal keys, and
        // the stable sort then keeps their input order, so b stays ahead of B.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::string result;
        for (std::size_t i : order) result += (result.empty() ? "" : " ") + texts[i];
        return result;
    };
    EXPECT_EQ(sorted({"b", "B", "a", "\u00e4", "A"}, ""), "a A \u00e4 b B");  // case ignored
    EXPECT_EQ(sorted({"zebra", "\u00e4pfel", "apfel"}, ""), "apfel \u00e4pfel zebra");
    // Swedish places ä after z, whereas the empty locale sorts it beside a.
    EXPECT_EQ(sorted({"zebra", "\u00e4pfel", "apfel"}, "sv_SE"), "apfel zebra \u00e4pfel");

    const char* saved = std::getenv("LC_ALL");
    // Copied at once, since setenv may invalidate the text that getenv returned. Afterwards the
    // pointer only tells whether the variable was set at all.
    const std::string before = saved ? saved : "";
    struct Case {
        const char* all;
        const char* collate;
        // LC_ALL wins when it is not empty; otherwise LC_COLLATE decides. Encoding and modifier
        // are cut off, so sv_SE.UTF-8@euro gives sv_SE. C and POSIX give an empty name, and C does
        // so without falling back to LC_COLLATE.
        std::string locale;
    } cases[] = {{"de_DE.UTF-8", "sv_SE", "de_DE"},
                 {"", "sv_SE.UTF-8@euro", "sv_SE"},
                 {"C", "sv_SE", ""},
                 {"POSIX.UTF-8", nullptr, ""}};
    const char* savedCollate = std::getenv("LC_COLLATE");
    const std::string beforeCollate = savedCollate ? savedCollate : "";
    for (const auto& c : cases) {
        setenv("LC_ALL", c.all, 1);
        if (c.collate) {
            setenv("LC_COLLATE", c.collate, 1);
        } else {
            unsetenv("LC_COLLATE");
        }
        // EXPECT rather than ASSERT, because an early return would skip restoring the environment
        // below.
        EXPECT_EQ(UnicodeText::userCollationLocale(), c.locale) << c.all;
    }
    // A variable that was unset before is removed again, not left behind as an empty one.
    saved ? setenv("LC_ALL", before.c_str(), 1) : unsetenv("LC_ALL");
    savedCollate ? setenv("LC_COLLATE", beforeCollate.c_str(), 1) : unsetenv("LC_COLLATE");
}

}  // namespace
}  // namespace orvane
