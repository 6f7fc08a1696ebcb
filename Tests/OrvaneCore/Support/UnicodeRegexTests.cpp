/*
 * Checks whole-text matching and replacement on UTF-8 text. A failed match and a match without
 * captures are different results, and a pattern that does not compile leaves an object that can
 * still be called.
 */
#include <gtest/gtest.h>

#include <string>

#include "Support/UnicodeRegex.h"

namespace orvane {
namespace {

TEST(UnicodeRegex, WholeTextMatchWithCapturesThatMayTakeNoPart) {
    const UnicodeRegex regex("(?:make (.+?) float|float)(?: (.+))?");
    ASSERT_TRUE(regex.isValid());
    using Captures = UnicodeRegex::Captures;
    // One entry per group, without the whole match; a group in the branch not taken is nullopt,
    // not an empty string.
    EXPECT_EQ(regex.wholeMatch("make café float"), (Captures{"café", std::nullopt}));
    EXPECT_EQ(regex.wholeMatch("float 日本語 notes"), (Captures{std::nullopt, "日本語 notes"}));
    EXPECT_EQ(regex.wholeMatch("float"), (Captures{std::nullopt, std::nullopt}));
    EXPECT_EQ(regex.wholeMatch("please float"), std::nullopt);  // the whole text or nothing
    EXPECT_EQ(regex.wholeMatch("Float"), std::nullopt);         // case-sensitive by default
    // Ill-formed bytes read as U+FFFD rather than failing.
    EXPECT_EQ(UnicodeRegex("a.b").wholeMatch("a\xFF"
                                             "b"),
              Captures{});
}

TEST(UnicodeRegex, APatternThatDoesNotCompileMatchesNothing) {
    const UnicodeRegex broken("(open");
    EXPECT_FALSE(broken.isValid());
    EXPECT_EQ(broken.wholeMatch("open"), std::nullopt);
    EXPECT_EQ(broken.replacingAll("open", "x"), "open");
}

TEST(UnicodeRegex, ReplaceAllIgnoresCaseAndTakesTheReplacementLiterally) {
    // The pattern has a group, so an expanded $1 would show up in the result. The closing \b keeps
    // "safaris" from matching.
    const UnicodeRegex regex("\\bsafar(i|y)\\b", true);
    EXPECT_EQ(regex.replacingAll("open SAFARY and Safari, not safaris", "$1 \\ Ö"),
              "open $1 \\ Ö and $1 \\ Ö, not safaris");
    EXPECT_EQ(UnicodeRegex("straße", true).replacingAll("STRAẞE weg", "Weg"), "Weg weg");
    EXPECT_EQ(regex.replacingAll("nothing here", "x"), "nothing here");
}

}  // namespace
}  // namespace orvane
