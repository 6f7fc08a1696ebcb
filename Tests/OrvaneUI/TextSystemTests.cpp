/*
 * Checks measuring, tail cutting, wrapping and drawing of text with two text systems. The one
 * built on Pango uses real font metrics, so its tests compare sizes with each other or with loose
 * bounds. The fixed-advance one gives each character the same share of the font size, so widths
 * and line breaks can be worked out by hand and compared exactly.
 */
#include <gtest/gtest.h>

#include "TextSystem.h"

namespace orvane::ui {
namespace {

TEST(TextSystem, PangoMeasuresWithDejaVuAndCutsTheTailToFit) {
    auto text = makePangoTextSystem();
    const Font font{"DejaVu Sans", 13, 400};
    const TextSize one = text->measure("Terminal", font);
    const TextSize two = text->measure("Terminal Terminal", font);
    EXPECT_GT(one.width, 30);
    EXPECT_LT(one.width, 80);
    // Two words and the space between them are wider than twice one word.
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_GT(one.height, 13);
    EXPECT_GT(text->measure("Terminal", {"DejaVu Sans", 13, 700}).width, one.width);

    EXPECT_EQ(text->truncatedTail("Terminal", font, 500), "Terminal");
    const std::string cut = text->truncatedTail("A rather long window title", font, 80);
    ASSERT_GE(cut.size(), 3u);
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the string.
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_LE(text->measure(cut, font).width, 80.5);
    EXPECT_EQ(cut.substr(0, 2), "A ");

    Bitmap bitmap(100, 20);
    {
        Canvas canvas(bitmap);
        text->draw(canvas, "Terminal", font, Color::black(), {0, 0, 100, 20});
    }
    double ink = 0;
    for (int x = 0; x < 100; ++x) ink += bitmap.alpha(x, 10);
    EXPECT_GT(ink, 1);
}

TEST(TextSystem, FixedAdvanceGivesExactWidths) {
    auto text = makeFixedAdvanceTextSystem(0.5);
    const Font font{"Any", 10, 400};
    EXPECT_DOUBLE_EQ(text->measure("abcd", font).width, 20);
    // Width goes by characters and not bytes: the é takes two bytes but one advance of 5.
    EXPECT_DOUBLE_EQ(text->measure("né", font).width, 10);
    struct Case {
        double width;
        const char* expected;
    };
    // The ellipsis costs 5 as well. At 19.9 the full 20 does not fit, and neither does "abc…" with
    // 20, so "ab…" with 15 is left. Below 5 not even the ellipsis fits.
    for (const Case& c : {Case{20, "abcd"}, Case{19.9, "ab…"}, Case{5, "…"}, Case{4, ""}})
        EXPECT_EQ(text->truncatedTail("abcd", font, c.width), c.expected) << c.width;
}

TEST(TextSystem, FixedAdvanceWrapsAtWordsWithinTheLimit) {
    auto text = makeFixedAdvanceTextSystem(0.5);
    const Font font{"Any", 10, 400};  // 5 wide: 10 characters in 50
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int lineLimit;
        Lines lines;
    };
    // A limit of 0 means no limit. The ellipsis must fit within the 10 characters too: "brown
    // fox…" fills them exactly, while "abcdefghij" loses its j to make room. A word longer than a
    // line is broken, and an empty line between breaks is kept.
    const Case cases[] = {
        {"the quick brown fox jumps", 0, {"the quick", "brown fox", "jumps"}},
        {"the quick brown fox jumps", 2, {"the quick", "brown fox…"}},
        {"the quick brownish fox", 2, {"the quick", "brownish…"}},
        {"abcdefghij klm", 1, {"abcdefghi…"}},
        {"abcdefghijklmnop", 0, {"abcdefghij", "klmnop"}},
        {"one\n\ntwo", 0, {"one", "", "two"}},
        {"short", 1, {"short"}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text->wrappedLines(c.text, font, {50, c.lineLimit}), c.lines);
    }
    const TextSize size = text->measureWrapped("the quick brown fox jumps", font, {50, 0});
    // The widest line has 9 characters, giving 45, and three lines of 12 give 36.
    EXPECT_DOUBLE_EQ(size.width, 45);
    EXPECT_DOUBLE_EQ(size.height, 36);

    // Centred lines stand in the middle of the width: "jumps" from 12.5 to 37.5.
    Bitmap bitmap(50, 40);
    {
        Canvas canvas(bitmap);
        text->drawWrapped(canvas, "the quick brown fox jumps", font, Color::black(), {0, 0, 50, 40},
                          {50, 0, TextAlignment::centred});
    }
    // Row 30 falls in the third line, so only "jumps" can leave ink here.
    EXPECT_EQ(bitmap.alpha(10, 30), 0);
    EXPECT_GT(bitmap.alpha(14, 30), 0);
    EXPECT_GT(bitmap.alpha(36, 30), 0);
    EXPECT_EQ(bitmap.alpha(40, 30), 0);
}

TEST(TextSystem, PangoWrapsInTheWidthAndEllipsizesTheLastAllowedLine) {
    auto text = makePangoTextSystem();
    const Font font{"DejaVu Sans", 13, 400};
    const std::string paragraph =
        "Resume to apply your saved layout to the windows still open on every display.";
    const auto lines = text->wrappedLines(paragraph, font, {120, 0});
    ASSERT_GT(lines.size(), 2u);
    // Each line is measured again on its own, with half a point allowed for rounding.
    for (const auto& line : lines) EXPECT_LE(text->measure(line, font).width, 120.5) << line;
    const TextSize all = text->measureWrapped(paragraph, font, {120, 0});
    EXPECT_LE(all.width, 120.5);
    const double lineHeight = text->measure("Resume", font).height;
    EXPECT_NEAR(all.height, lineHeight * double(lines.size()), 1);

    const auto two = text->wrappedLines(paragraph, font, {120, 2});
    ASSERT_EQ(two.size(), 2u);
    // The limit changes only the last allowed line, so the first breaks where it did without one.
    EXPECT_EQ(two[0], lines[0]);
    EXPECT_EQ(two[1].substr(two[1].size() - 3), "…");
    EXPECT_NEAR(text->measureWrapped(paragraph, font, {120, 2}).height, 2 * lineHeight, 1);
    EXPECT_EQ(text->measureWrapped("", font, {120, 0}).height, 0);
}

}  // namespace
}  // namespace orvane::ui
