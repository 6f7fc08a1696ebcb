// The settings window's size from the screens' visible frames, and the order the settings
// list names in.

#include <gtest/gtest.h>

#include "Menus/LocalizedNameOrder.h"
#include "Menus/SettingsPanelSize.h"

namespace orvane {
namespace {

TEST(SettingsPanelSize, FollowsTheSmallestVisibleFrameWithinItsBounds) {
    using Screens = std::vector<SettingsPanelSize::Screen>;
    struct Case {
        Screens screens;
        SettingsPanelSize size;
    };
    const Case cases[] = {
        {{{1440, 875}, {1920, 1055}}, {960, 720}},
        {{{1920, 1055}, {1440, 875}}, {960, 720}},
        {{{1280, 775}}, {960, 720}},
        {{{800, 600}}, {760, 552}},
        {{{1000, 560}}, {952, 540}},
        {{{1000.5, 700.5}}, {953, 653}},  // halves away from zero
        {{{600, 400}}, {760, 540}},
        {{}, {960, 720}},
    };
    for (const auto& c : cases) {
        const auto size = SettingsPanelSize::fitting(c.screens);
        EXPECT_EQ(size.width, c.size.width) << c.screens.size();
        EXPECT_EQ(size.height, c.size.height) << c.screens.size();
    }
}

TEST(LocalizedNameOrder, CaseNeverDecidesAndEqualNamesKeepTheirOrder) {
    auto ordered = [](std::vector<std::string> names) {
        std::vector<std::string> out;
        for (std::size_t i : LocalizedNameOrder::order(names)) out.push_back(names[i]);
        return out;
    };
    EXPECT_EQ(ordered({"charlie", "Alpha", "beta"}),
              (std::vector<std::string>{"Alpha", "beta", "charlie"}));
    // Equal but for case: stored order.
    EXPECT_EQ(ordered({"mail", "Mail", "MAIL"}),
              (std::vector<std::string>{"mail", "Mail", "MAIL"}));
    // Accents do decide.
    EXPECT_EQ(ordered({"résumé", "resume"}), (std::vector<std::string>{"resume", "résumé"}));
    EXPECT_TRUE(LocalizedNameOrder::order({}).empty());
}

}  // namespace
}  // namespace orvane
