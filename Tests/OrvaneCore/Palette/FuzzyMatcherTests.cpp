#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Palette/FuzzyMatcher.h"

namespace orvane {
namespace {

std::string describe(const std::optional<FuzzyMatch>& match) {
    if (!match) return "no match";
    std::string text = std::to_string(match->score) + " [";
    for (std::size_t i = 0; i < match->indices.size(); ++i)
        text += (i ? ", " : "") + std::to_string(match->indices[i]);
    return text + "]";
}

TEST(FuzzyMatcher, ScoresAndPositionsOfTheWorkedExamples) {
    struct Case {
        std::string query;
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "anything", "0 []"},
        {"   ", "anything", "0 []"},
        {"zz", "abc", "no match"},
        {"abcd", "abc", "no match"},
        {"ca", "abc", "no match"},  // out of order
        {"nw", "New Workspace", "67 [0, 4]"},
        {"new", "New Workspace", "139 [0, 1, 2]"},
        {"new ws", "New Workspace", "141 [0, 1, 2, 4, 8]"},
        {"new w", "New Workspace", "171 [0, 1, 2, 4]"},
        {"new workspace", "New Workspace", "471 [0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12]"},
        {"newworkspace", "New Workspace", "431 [0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12]"},
        {"Safari", "Safari", "290 [0, 1, 2, 3, 4, 5]"},
        {"ab", "a123456789b", "43 [0, 10]"},   // the far gap
        {"ab", "a1234b", "48 [0, 5]"},         // '1' starts a word, 'b' does not
        {"ab", "aXbab", "54 [0, 2]"},          // beats the adjacent pair [3, 4]
        {"x", "abcdefghijklmnopx", "2 [16]"},  // late start and length
        // One position per user-perceived character.
        {"ab", "\U0001F1F8\U0001F1EA a b", "64 [2, 4]"},
        {"eb", "e\u0301 b", "132 [0, 2]"},
        // Width and accents fold away; 'é' decomposed is one character.
        {"abc", "\uFF21\uFF42\uFF43", "200 [0, 1, 2]"},
        {"cafe", "Cafe\u0301", "230 [0, 1, 2, 3]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(FuzzyMatcher::match(c.query, c.text)), c.expected)
            << "'" << c.query << "' in '" << c.text << "'";
    }
    EXPECT_EQ(FuzzyMatcher::match("cafe", "Caf\u00e9"), FuzzyMatcher::match("cafe", "cafe"));
}

TEST(FuzzyText, WordStartsFollowSeparatorsCaseAndNumbers) {
    struct Case {
        std::string text;
        std::vector<bool> starts;
    } cases[] = {
        // The nine separators; a space after one is no start; the comma is no separator.
        {"a b-c_d.e/f\u2014g\u00B7h(i:j",
         {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"a- b,c", {1, 0, 0, 1, 0, 0}},
        {"camelCase", {1, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"ABc", {1, 0, 0}},
        {"Tab2 x12", {1, 0, 0, 1, 0, 1, 1, 0}},
        {"x\u215A", {1, 1}},         // a numeral that is no digit
        {"\u00e9\u00c9", {1, 1}},    // case beyond ASCII
        {"e\u0301E\u0301", {1, 1}},  // judged on whole characters
    };
    for (const auto& c : cases) EXPECT_EQ(FuzzyText(c.text).wordStarts, c.starts) << c.text;
}

// ASCII text takes a short road; one accented letter more sends it the long one.
TEST(FuzzyText, PlainASCIIFormsEqualTheGeneralOnes) {
    for (std::string text :
         {"New Workspace", "camelCase-Tab2 x_y.z/w(a:b)", "a\r\nB\tC ~9", "ALL CAPS,comma", ""}) {
        FuzzyText fast(text);
        FuzzyText general(text + "\u00e9");
        EXPECT_EQ(general.folded, fast.folded + "e") << text;
        ASSERT_EQ(general.codes.size(), fast.codes.size() + 1) << text;
        EXPECT_TRUE(std::equal(fast.codes.begin(), fast.codes.end(), general.codes.begin()))
            << text;
        EXPECT_TRUE(
            std::equal(fast.wordStarts.begin(), fast.wordStarts.end(), general.wordStarts.begin()))
            << text;
        FuzzyQuery query(text);
        FuzzyQuery generalQuery(text + "\u00e9");
        ASSERT_EQ(generalQuery.codes.size(), query.codes.size() + 1) << text;
        EXPECT_TRUE(std::equal(query.codes.begin(), query.codes.end(), generalQuery.codes.begin()))
            << text;
    }
}

TEST(FuzzyText, FoldsEachCharacterOnItsOwnAndMapsItsCodesBack) {
    // 'ß' folds to "ss": two codes of the one character.
    FuzzyText street("Straße");
    EXPECT_EQ(street.folded, "strasse");
    EXPECT_EQ(street.codes, (std::vector<uint32_t>{'s', 't', 'r', 'a', 's', 's', 'e'}));
    EXPECT_EQ(street.characterAt, (std::vector<uint32_t>{0, 1, 2, 3, 4, 4, 5}));
    EXPECT_EQ(street.wordStarts,
              (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(street.characterCount, 6u);
    // Accents still fold where another character of the text changes the count.
    EXPECT_EQ(FuzzyText("Größe").codes, (std::vector<uint32_t>{'g', 'r', 'o', 's', 's', 'e'}));
    // Only the first code of a character can start a word.
    EXPECT_EQ(FuzzyText("a ﬁle").wordStarts,
              (std::vector<bool>{true, false, true, false, false, false}));
    // One code per character needs no map.
    EXPECT_TRUE(FuzzyText("Café").characterAt.empty());
    EXPECT_EQ(FuzzyText("a b").foldedCompact, "ab");
    EXPECT_EQ(FuzzyText("a\tb").foldedCompact, "a\tb");
}

TEST(FuzzyMatcher, FindsTitlesThatFoldingLengthens) {
    // Every position is a character of the title as given; the codes of one character
    // count once.
    struct Case {
        std::string query;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Straße", "Straße", "320 [0, 1, 2, 3, 4, 5]"},
        {"straße", "Straße", "320 [0, 1, 2, 3, 4, 5]"},
        {"strasse", "Straße", "320 [0, 1, 2, 3, 4, 5]"},
        {"STRASSE", "Straße", "320 [0, 1, 2, 3, 4, 5]"},
        {"stras", "Straße", "200 [0, 1, 2, 3, 4]"},
        {"gro", "Größe Tabelle", "139 [0, 1, 2]"},
        {"größe", "Größe Tabelle", "229 [0, 1, 2, 3, 4]"},
        {"grosse t", "Größe Tabelle", "261 [0, 1, 2, 3, 4, 6]"},
        {"menu", "Straßenbahn — Café Menü", "110 [19, 20, 21, 22]"},
        {"straß", "Straßenbahn — Café Menü", "228 [0, 1, 2, 3, 4]"},
        {"cafe", "Straßenbahn — Café Menü", "110 [14, 15, 16, 17]"},
        {"cafe", "\uFB01le Café", "118 [4, 5, 6, 7]"},
        {"file", "\uFB01le Café", "169 [0, 1, 2]"},
        {"fi", "\uFB01le Café", "109 [0]"},
        {"ﬁle café", "\uFB01le Café", "351 [0, 1, 2, 4, 5, 6, 7]"},
        {"strase", "Straße", "174 [0, 1, 2, 3, 4, 5]"},
        {"strasze", "Straße", "no match"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(FuzzyMatcher::match(c.query, c.text)), c.expected)
            << c.query << " in " << c.text;
}

TEST(FuzzyMatcher, MatchesOnlyTheLeadingCharactersOfHugeTexts) {
    std::string title = "Report " + std::string(1'000'000, 'x') + " final";
    EXPECT_EQ(describe(FuzzyMatcher::match("rep", title)), "130 [0, 1, 2]");
    EXPECT_EQ(describe(FuzzyMatcher::match("final", title)), "no match");
    std::string pasted(100'000, 'r');
    EXPECT_EQ(describe(FuzzyMatcher::match(pasted, title)), "no match");
    std::string long_ = std::string(2000, 'a');
    auto match = FuzzyMatcher::match(std::string(300, 'a'), long_);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->indices.size(), 256u);
}

}  // namespace
}  // namespace orvane
