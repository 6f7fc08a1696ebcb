// The two looks of the search control and its accent rule.

#include "Omnibox/OmniboxStyle.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvane {
namespace {

TEST(OmniboxStyle, TheTwoLooks) {
    EXPECT_EQ(OmniboxStyle::palette(),
              (OmniboxStyle{58, 21, 17, 40, 26, 6, 26, 13, 14, 12, 11, 16, 9, true}));
    EXPECT_EQ(OmniboxStyle::appPicker(),
              (OmniboxStyle{38, 14, 13, 32, 22, 4, 22, 11, 13, 11, 11, 10, 7, false}));
    // Changing one field must be enough to make two styles unequal, which shows that the
    // comparison covers the footer flag.
    OmniboxStyle withoutFooter = OmniboxStyle::palette();
    withoutFooter.showsFooter = false;
    EXPECT_NE(withoutFooter, OmniboxStyle::palette());
}

TEST(OmniboxStyle, AccentFollowsTheThemeUnlessGreyOrUnconvertible) {
    const ui::Color orange{1.0, 0.58, 0.0, 1};
    const ui::Color graphite{0.55, 0.55, 0.57, 1};
    // Saturation is the spread over the largest component: (0.8 - 0.61) / 0.8 = 0.2375 falls below
    // the 0.25 limit and becomes blue, while 0.6 in place of 0.61 gives exactly 0.25 and is kept.
    // Graphite has only about 0.035. Black's largest component is 0, so that division has no
    // answer, and it must end up blue too.
    const ui::Color justGreyEnough{0.8, 0.61, 0.61, 1};  // saturation 0.2375
    struct Case {
        std::optional<ui::Color> themeAccent;
        ui::Color expected;
    } cases[] = {
        {orange, orange},
        {graphite, ui::Color::systemBlue()},
        {justGreyEnough, ui::Color::systemBlue()},
        {ui::Color{0.8, 0.6, 0.6, 1}, ui::Color{0.8, 0.6, 0.6, 1}},  // exactly 0.25
        {std::nullopt, ui::Color::systemBlue()},                     // cannot convert
        {ui::Color::black(), ui::Color::systemBlue()},
    };
    for (const auto& c : cases) {
        ui::Theme theme;
        theme.setAccent(c.themeAccent);
        EXPECT_EQ(OmniboxStyle::accent(theme), c.expected);
    }
}

}  // namespace
}  // namespace orvane
