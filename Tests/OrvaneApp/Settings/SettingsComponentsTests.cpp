/*
 * Builds each small settings component alone in a declarative host and checks its measured frames,
 * its drawn pixels and its answers to clicks. The fixture's `host()` wraps a body function in a
 * host of a given size, and `block()` supplies content of known size, so expected heights can be
 * worked out by hand. Runtime, theme, text system and symbol cache belong to the fixture and are
 * shared by the hosts of one test. State that a body captures by reference shows up only after a
 * rebuild.
 */
#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/KeyCap.h"
#include "Settings/PermissionBadge.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsIconTile.h"
#include "Settings/SettingsRow.h"
#include "Settings/SettingsSection.h"
#include "Settings/SymbolImage.h"
#include "Sim/ManualRuntime.h"

namespace orvane {
namespace {

using ui::Node;

class SettingsComponentsTest : public ::testing::Test {
  protected:
    // The body is copied into the builder, but what it captures by reference is not: those locals
    // must outlive the returned host. The default 300 × 200 suits tests that only measure; the
    // drawing tests pass the component's own size so that it fills the bitmap.
    std::unique_ptr<ui::DeclarativeHost> host(std::function<Node()> body, double width = 300,
                                              double height = 200) {
        auto made = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [body](ui::BuildContext&) { return body(); });
        made->setSize(width, height);
        return made;
    }
    // Its fixed 40-point height is the number that the card and row heights below are built from.
    static Node block(const char* identifier) {
        return Node::rectangle()
            .fill(ui::Paint::fixed({1, 0, 0, 1}))
            .frame(100, 40)
            .identifier(identifier);
    }

    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    CenteredSymbol symbols;
};

// Fixed-advance text: a caption line (10 points) is 12 high, a body line 15.6.
TEST_F(SettingsComponentsTest, ACardKeepsACaptionGapOnlyWithACaptionAndDrawsItsFillAndEdge) {
    auto bare = host([] {
        return Node(SettingsCard{std::nullopt, block("content")}).identifier("card");
    });
    EXPECT_EQ(bare->find("card")->frame.height, 40);
    auto captioned = host([] {
        return Node(SettingsCard{"Caption", block("content")}).identifier("card");
    });
    EXPECT_NEAR(captioned->find("card")->frame.height, 40 + 6 + 12, 1e-9);

    auto drawn = host(
        [] {
            // A spacer paints nothing, so the sampled pixels come from the card alone.
            return Node(SettingsCard{std::nullopt, Node::spacer(0).frame(100, 40)});
        },
        100, 40);
    const ui::Bitmap image = drawn->render(1);
    EXPECT_NEAR(image.pixel(50, 20).alpha, 0.065 * 255, 1.5);              // the fill
    // The edge lies over the fill: 0.10 of its own plus the 0.065 fill seen through the remaining
    // 0.9 gives 0.1585, about 40 of 255.
    EXPECT_NEAR(image.pixel(50, 0).alpha, (0.10 + 0.9 * 0.065) * 255, 2);  // the inside edge
    EXPECT_EQ(image.pixel(0, 0).alpha, 0);  // outside the round corner
}

TEST_F(SettingsComponentsTest, ARowTakesClicksAnywhereAndWrapsItsDetailWithoutARuleUnlessAsked) {
    int taps = 0;
    const std::string longDetail = "A detail text long enough to need more than one line here";
    auto rows = host(
        [&] {
            return Node::vstack(
                {Node(SettingsRow{"Title", std::nullopt, false, block("a")})
                     .identifier("plain")
                     .onTap([&] { ++taps; }),
                 Node(SettingsRow{"Title", std::nullopt, true, block("b")}).identifier("divided"),
                 Node(SettingsRow{"Title", longDetail, false, block("c")}).identifier("detailed")},
                ui::HorizontalAlignment::centre, 0);
        },
        300, 400);
    const auto plain = rows->find("plain")->frame;
    // The 40-point control is taller than the 15.6 title, so it sets the height, with 20 of
    // padding; the rule in the next row adds 1.
    EXPECT_EQ(plain.height, 60);
    EXPECT_EQ(rows->find("divided")->frame.height, 61);
    // Three caption lines beside a 40-point control: 15.6 + 2 + 3 × 12 + 20.
    EXPECT_NEAR(rows->find("detailed")->frame.height, 73.6, 1e-9);
    // Between the title (ending at 14 + 32.5) and the control (from 186).
    EXPECT_TRUE(rows->click({120, plain.y + 5}));
    EXPECT_EQ(taps, 1);
}

TEST_F(SettingsComponentsTest, TilesScaleTheirCornerAndSymbolWithTheirSize) {
    // The corner is 0.28 of the size at both sizes. The symbol is not a fixed share: 11 is half of
    // 22, while 15 is more than half of 28.
    EXPECT_DOUBLE_EQ(SettingsIconTile::cornerRadius(22), 6.16);
    EXPECT_EQ(SettingsIconTile::symbolPointSize(22), 11);
    EXPECT_DOUBLE_EQ(SettingsIconTile::cornerRadius(28), 7.84);
    EXPECT_EQ(SettingsIconTile::symbolPointSize(28), 15);

    auto tile = host(
        [&] {
            return Node(
                SettingsIconTile{"gearshape.fill", ui::Paint::fixed({0, 0, 1, 1}), 28, symbols});
        },
        28, 28);
    const ui::Bitmap image = tile->render(1);
    EXPECT_EQ(image.pixel(0, 0).alpha, 0);
    EXPECT_LT(image.pixel(14, 1).alpha, image.pixel(14, 26).alpha);  // 85 % at the top
    EXPECT_GT(image.pixel(14, 26).alpha, 245);
    // The tile's own blue has no red in it, so a high red value can only come from the white
    // symbol.
    int whitest = 0;  // the white gear's top tooth
    for (int y = 5; y <= 10; ++y) whitest = std::max<int>(whitest, image.pixel(14, y).red);
    EXPECT_GT(whitest, 200);
    EXPECT_EQ(symbols.imageCount(), 1u);
}

TEST_F(SettingsComponentsTest,
       SymbolImagesShareOneCacheEntryPerKeyAndAnUnknownNameOnlyTakesItsSquare) {
    auto shown = host([&] {
        return Node::hstack(
            {Node(SymbolImage{"waveform", 13, 400, 20, symbols}),
             Node(SymbolImage{"waveform", 13, 400, 20, symbols}),
             Node(SymbolImage{"no.such.symbol", 13, 400, 24, symbols}).identifier("unknown")});
    });
    // Two equal symbols give one entry and the unknown name gives none, though it still takes its
    // 24-point square.
    EXPECT_EQ(symbols.imageCount(), 1u);
    EXPECT_EQ(shown->find("unknown")->frame.width, 24);
    EXPECT_EQ(shown->find("unknown")->frame.height, 24);
    (void)Node(SymbolImage{"waveform", 13, 600, 20, symbols});
    // Only the third argument differs, 600 instead of 400, and that is enough for a new entry. The
    // node is discarded: making it already fills the cache.
    EXPECT_EQ(symbols.imageCount(), 2u);
}

TEST_F(SettingsComponentsTest, APermissionBadgeIsAGreenLabelOrAGrantButton) {
    bool granted = false;
    int asked = 0;
    auto shown = host([&] {
        return Node(PermissionBadge{granted, [&] { ++asked; }}).identifier("badge");
    });
    EXPECT_EQ(shown->find("badge")->text, "Grant\u2026");
    EXPECT_TRUE(shown->press("badge"));
    EXPECT_EQ(asked, 1);
    // The body reads `granted` by reference, so the change shows after the rebuild; from then on
    // the badge is a plain label and a press finds nothing to act on.
    granted = true;
    shown->rebuild();
    EXPECT_EQ(shown->find("badge")->text, "Granted");
    EXPECT_FALSE(shown->press("badge"));
    EXPECT_GT(host([] { return Node(KeyCap{"T"}).identifier("cap"); })->find("cap")->frame.width,
              14);
}

TEST_F(SettingsComponentsTest, SectionsAreNamedExactlyAndTintedInBothAppearances) {
    EXPECT_EQ(settingsSection("Voice"), std::nullopt);
    EXPECT_EQ(settingsSection("voice"), SettingsSection::voice);
    for (SettingsSection section : allSettingsSections) {
        // Each section's raw value must lead back to the same section, and its tint is looked up
        // in the theme by name, so a new section needs a colour there for light and for dark.
        EXPECT_EQ(settingsSection(rawValue(section)), section);
        const ui::Paint paint = tint(section);
        EXPECT_TRUE(theme.color(paint.name, ui::Appearance::light)) << paint.name;
        EXPECT_TRUE(theme.color(paint.name, ui::Appearance::dark)) << paint.name;
    }
}

}  // namespace
}  // namespace orvane
