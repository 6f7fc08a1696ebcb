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
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_GT(one.height, 13);
    EXPECT_GT(text->measure("Terminal", {"DejaVu Sans", 13, 700}).width, one.width);

    EXPECT_EQ(text->truncatedTail("Terminal", font, 500), "Terminal");
    const std::string cut = text->truncatedTail("A rather long window title", font, 80);
    ASSERT_GE(cut.size(), 3u);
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
    EXPECT_DOUBLE_EQ(text->measure("né", font).width, 10);
    struct Case {
        double width;
        const char* expected;
    };
    for (const Case& c : {Case{20, "abcd"}, Case{19.9, "ab…"}, Case{5, "…"}, Case{4, ""}})
        EXPECT_EQ(text->truncatedTail("abcd", font, c.width), c.expected) << c.width;
}

}  // namespace
}  // namespace orvane::ui
