// The pin button, the freeze switch and the tile view, as views on the sim.

#include <gtest/gtest.h>

#include "Overview/FreezeSwitchView.h"
#include "Overview/OverviewPinButton.h"
#include "Overview/OverviewTileView.h"
#include "OverviewViewScene.h"
#include "Surface.h"

namespace orvane::testing {
namespace {

// The symbol and its description follow the pin alone, while the pointer deepens the fill and
// raises the border from 0.25 to 0.45 white. The four rows cover each pairing of the two flags, so
// a look that reads the wrong flag fails in at least one row.
TEST(OverviewPinButton, LookFollowsPinAndPointer) {
    OverviewViewScene scene;
    struct Case {
        bool pinned, over;
        const char* symbol;
        const char* description;
        ui::Color fill;
        double border;
    };
    const Case cases[] = {
        {true, true, "pin.fill", "Unpin live preview", ui::Color::systemBlue(), 0.45},
        {true, false, "pin.fill", "Unpin live preview", ui::Color::systemBlue().withAlpha(0.92),
         0.25},
        {false, true, "pin", "Pin live preview", ui::Color::black(0.78), 0.45},
        {false, false, "pin", "Pin live preview", ui::Color::black(0.55), 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + (c.over ? " over" : " away"));
        // A new button for each row keeps the look of the row before from hiding a setter that
        // fails to redraw.
        auto button =
            std::make_shared<OverviewPinButton>(ui::ViewRect{0, 0, 26, 26}, scene.services);
        button->setPinned(c.pinned);
        button->setPointerOver(c.over);
        EXPECT_STREQ(button->symbolName(), c.symbol);
        // This asserts because the next line dereferences the image.
        ASSERT_TRUE(button->icon().image());
        EXPECT_EQ(button->icon().image()->accessibilityDescription(), c.description);
        EXPECT_EQ(button->layer().backgroundColor, c.fill);
        EXPECT_EQ(button->layer().borderColor, ui::Color::white(c.border));
        EXPECT_EQ(button->layer().borderWidth, 0.5);
    }
}

// The button starts invisible, and setShown animates the opacity under the key "fade". About half
// of the opacity is there after 0.075 s, and by 0.175 s the value is exactly 1 and the animation
// is gone from the layer store.
TEST(OverviewPinButton, FadesOnlyWhenShownChanges) {
    OverviewViewScene scene;
    auto button = std::make_shared<OverviewPinButton>(ui::ViewRect{0, 0, 26, 26}, scene.services);
    EXPECT_EQ(button->layer().opacity, 0);
    button->setShown(true);
    ASSERT_TRUE(scene.services.layers.animation(*button, "fade"));
    scene.runtime.advance(0.075);
    EXPECT_NEAR(button->layer().opacity, 0.5, 0.1);
    scene.runtime.advance(0.1);
    EXPECT_EQ(button->layer().opacity, 1);
    EXPECT_FALSE(scene.services.layers.animation(*button, "fade"));
    // Showing a button that is already shown must leave it alone. A second fade here would make it
    // blink whenever the same state is reported again.
    button->setShown(true);
    EXPECT_FALSE(scene.services.layers.animation(*button, "fade"));
    // Hiding half-way back starts from what is on screen.
    button->setShown(false);
    // The hide runs for 0.075 s, so about half of the opacity is left when the button is shown
    // again.
    scene.runtime.advance(0.075);
    button->setShown(true);
    const auto* fade = scene.services.layers.animation(*button, "fade");
    ASSERT_TRUE(fade);
    // The new fade starts near 0.5 and not at 0, which would show as a jump. The start value is a
    // variant, and std::get throws if it holds something other than a double.
    EXPECT_NEAR(std::get<double>(fade->from), 0.5, 0.1);
}

// The switch picks its text by the room left for it. "Frozen · Main" needs 13 × 6 = 78 pt: with
// 113.9 available the room is 67.9, so "Frozen" stands alone, while with 200 the room is 154 and
// the name fits. The long name needs 35 × 6 = 210 pt and is cut to the room of 154.5, rounded down
// to 154. Unfrozen, the switch is a 28 pt square whatever the room, with its label hidden.
TEST(FreezeSwitchView, SizeAndTextTable) {
    OverviewViewScene scene;
    struct Case {
        const char* name;
        bool frozen;
        std::string home;
        double available;
        double width;
        // An empty string marks the row whose text is cut. Its exact wording is not compared, just
        // the label width and the ending.
        std::string shown;
        bool labelHidden;
    };
    // "Frozen" is 6 × 6 = 36 pt wide; the room for the label is availableWidth − 46.
    const Case cases[] = {
        {"little room", true, "Main", 113.9, 36 + 46, "Frozen", false},
        {"room for the name", true, "Main", 200, 13 * 6 + 46, "Frozen \u00b7 Main", false},
        {"long name cut", true, "A very long workspace name", 200.5, 154 + 46, "", false},
        {"not frozen", false, "Main", 400, 28, "Frozen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<FreezeSwitchView>(
            c.frozen, c.home, c.available, [] {}, scene.services);
        EXPECT_EQ(view->frame().width, c.width);
        EXPECT_EQ(view->frame().height, 28);
        EXPECT_EQ(view->label().isHidden(), c.labelHidden);
        const std::string shown = view->label().shownText();
        if (c.shown.empty()) {
            EXPECT_EQ(view->label().frame().width, 154);
            // The ellipsis takes three bytes in UTF-8, so the last three bytes of the string are
            // compared. A text shorter than that would wrap the unsigned subtraction and make
            // substr throw.
            EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_EQ(view->icon().frame().x, c.frozen ? 12 : 6);
        // The accessibility label stays the same in both states, so it names the switch and not
        // its current position.
        EXPECT_EQ(view->accessibility()["label"], "Freeze this display");
    }
    auto frozen = std::make_shared<FreezeSwitchView>(
        true, "Main", 300, [] {}, scene.services);
    EXPECT_EQ(frozen->explanation(),
              "Frozen on Main. This display keeps its windows while the others switch. Click to "
              "unfreeze.");
    EXPECT_EQ(frozen->layer().backgroundColor, FreezeSwitchView::frozenColor);
}

// The pointer has to rest on the switch before the explanation appears. The test first leaves too
// early, then waits long enough and clicks, and last removes the switch during a wait, so each way
// of ending the wait or the bubble is tried on one view.
TEST(FreezeSwitchView, BubbleAfterARestThatAClickOrALeaveRemoves) {
    OverviewViewScene scene;
    auto parent = std::make_shared<ui::View>(ui::ViewRect{0, 0, 300, 200});
    int toggles = 0;
    // Starting at true means that the false checked after the click can come only from the
    // callback having run.
    bool bubbleAtToggle = true;
    // The variable is declared ahead of the construction because the callback captures it by
    // reference and asks the finished view for its bubble. It must not run before the assignment
    // is done.
    std::shared_ptr<FreezeSwitchView> view;
    view = std::make_shared<FreezeSwitchView>(
        false, "Main", 300,
        [&] {
            ++toggles;
            bubbleAtToggle = view->bubble() != nullptr;
        },
        scene.services);
    view->setFrame({280, 160, 28, 28});  // sticks out: the bubble is pulled in
    parent->addSubview(view);
    using K = ui::MouseEvent::Kind;

    view->mouse({K::entered, {}});
    EXPECT_TRUE(view->layer().backgroundColor == ui::Color::white(0.16));
    scene.runtime.advance(0.3);
    view->mouse({K::exited, {}});
    // The extra second gives a timer that survived the exit the time to show its bubble, which
    // would fail the next check.
    scene.runtime.advance(1);
    EXPECT_FALSE(view->bubble());

    view->mouse({K::entered, {}});
    scene.runtime.advance(0.46);
    ui::View* bubble = view->bubble();
    ASSERT_TRUE(bubble);
    // The bubble is a sibling of the switch and not its child, so whoever takes the bubble away
    // must remove it from the parent.
    EXPECT_EQ(bubble->superview(), parent.get());
    // The switch reaches x = 280 + 28 = 308 in a parent 300 wide, yet the bubble ends at 292, 8 pt
    // inside the parent's edge. Its maxY of 152 likewise lies 8 pt short of the switch's own y of
    // 160.
    EXPECT_EQ(bubble->frame().maxX(), 292);
    EXPECT_EQ(bubble->frame().maxY(), 152);
    auto* text = dynamic_cast<ui::WrappingLabel*>(bubble->subviews().front().get());
    ASSERT_TRUE(text);
    EXPECT_LE(text->frame().width, 240);
    EXPECT_GT(text->lines().size(), 1u);
    // The text wraps within 240 pt, and the bubble takes the width the text really has plus 24 pt,
    // not the full limit.
    EXPECT_EQ(bubble->frame().width, text->frame().width + 24);

    // The click has to take the bubble down before it calls the toggle, since the callback may
    // rebuild or remove the switch. The pointer held in `bubble` must not be used after this line.
    view->mouse({K::down, {}});
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(bubbleAtToggle);
    // The one subview left is the switch itself, which shows that the bubble has left the parent
    // and is not just forgotten by the view.
    EXPECT_EQ(parent->subviews().size(), 1u);

    // Removal while the bubble waits cancels it.
    view->mouse({K::entered, {}});
    view->removeFromSuperview();
    scene.runtime.advance(1);
    EXPECT_FALSE(view->bubble());
    EXPECT_TRUE(parent->subviews().empty());
}

// One row of the construction table: a window record and a tile frame, with the parts the finished
// tile must have.
struct TileCase {
    const char* name;
    WindowRecord record;
    ui::ViewRect frame;
    std::string label;
    std::optional<std::string> caption;  // none: no caption
    // Whether the pin button sits in the tile, and so whether a point at its centre counts as a
    // hit.
    bool pin;
    // Whether the app has an icon to show, checked on the caption and on the placeholder alike.
    bool icon;
};

// The title is trimmed first. If nothing is left, or it equals the app name, the app name alone
// serves as label and caption, so "Editor" is not read out twice. Otherwise the label is "app,
// title" and the caption the title. Size takes parts away in steps: at 119 pt wide the pin button
// is missing but the caption stays, and at 56 pt the caption is missing too. The accessibility
// label keeps the full text at each of these sizes.
TEST(OverviewTileView, ConstructionTable) {
    OverviewViewScene scene;
    using S = OverviewViewScene;
    const TileCase cases[] = {
        {"blank title",
         S::window(1, "Editor", " \n\t"),
         {0, 0, 300, 200},
         "Editor",
         "Editor",
         true,
         true},
        {"title is the app",
         S::window(2, "Editor", "Editor"),
         {0, 0, 300, 200},
         "Editor",
         "Editor",
         true,
         true},
        {"trimmed title",
         S::window(3, "Editor", "  Notes \n"),
         {0, 0, 300, 200},
         "Editor, Notes",
         "Notes",
         true,
         true},
        {"56 wide", S::window(4), {0, 0, 56, 90}, "Editor, Window 4", std::nullopt, false, true},
        {"under 120 x 80",
         S::window(5),
         {0, 0, 119, 200},
         "Editor, Window 5",
         "Window 5",
         false,
         true},
        {"app not running",
         S::window(6, "Gone", "Doc", OverviewViewScene::notRunning),
         {0, 0, 300, 200},
         "Gone, Doc",
         "Doc",
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tile = std::make_shared<OverviewTileView>(c.frame, c.record, false, scene.services);
        EXPECT_EQ(tile->accessibility()["label"], c.label);
        EXPECT_EQ(tile->accessibility()["help"], OverviewTileView::help);
        // This asserts so that the caption's label and icon are read only when both sides agree
        // that there is a caption.
        ASSERT_EQ(tile->caption() != nullptr, c.caption.has_value());
        if (c.caption) {
            EXPECT_EQ(tile->captionLabel()->text(), *c.caption);
            EXPECT_EQ(tile->captionIcon()->image() != nullptr, c.icon);
        }
        EXPECT_EQ(tile->placeholderIcon().image() != nullptr, c.icon);
        EXPECT_EQ(tile->pinButton().superview() == tile.get(), c.pin);
        // Hover and pin are both switched on, so a miss in the hit test below can come only from
        // the button not being in the tile.
        tile->isHovered = true;
        tile->isPinned = true;
        const ui::ViewRect pin = tile->pinButton().frame();
        // The button is 26 pt square, so an offset of 13 hits its centre.
        EXPECT_EQ(tile->pinButtonContains({pin.x + 13, pin.y + 13}), c.pin);
        tile->fadeCaption(false, 0, 0.1);  // harmless without a caption
    }
}

// The caption is centred: (300 − 90) / 2 = 105. Its label gets 48 pt, 4 more than the text
// measures, and turns bold for the active tab.
TEST(OverviewTileView, CaptionAndPinGeometry) {
    OverviewViewScene scene;
    // Label "Window 7" is 8 × 5.5 = 44 pt; the active tab adds 12: w = 90.
    auto tile = std::make_shared<OverviewTileView>(
        ui::ViewRect{0, 0, 300, 200}, OverviewViewScene::window(7), true, scene.services);
    ASSERT_TRUE(tile->caption());
    EXPECT_EQ(tile->caption()->frame(), (ui::ViewRect{105, 8, 90, 20}));
    EXPECT_EQ(tile->captionLabel()->frame().width, 48);
    EXPECT_EQ(tile->captionLabel()->font().weight, 700);
    // Popped out, the button's top-right corner lies 10 pt inside the tile's, but never
    // closer than 2 pt to the edges of the rectangle it must stay in (the tile's own).
    auto popped = [&](double v, double centre) { return centre + (v - centre) * 1.1; };
    // The popped tile's right edge is at 150 + 150 × 1.1 = 315, so 10 pt inside would be 305. That
    // lies outside the tile's own 300, and the limit of 300 − 2 = 298 wins. Unscaled, the button
    // then ends at about 284.5.
    EXPECT_NEAR(popped(tile->pinButton().frame().maxX(), 150), 298, 1e-9);
    EXPECT_NEAR(popped(tile->pinButton().frame().maxY(), 100), 198, 1e-9);
    // This rectangle reaches to 500 on both axes, so the edge limit no longer bites and the plain
    // 10 pt inset decides.
    tile->placePinButton({-100, -100, 600, 600});
    EXPECT_NEAR(popped(tile->pinButton().frame().maxX(), 150), 315 - 10, 1e-9);
    EXPECT_NEAR(popped(tile->pinButton().frame().maxY(), 100), 210 - 10, 1e-9);
    EXPECT_EQ(tile->pinButton().frame().width, 26);
}

// Keyboard focus beats hover, and hover beats the active tab. Each row drops the strongest state
// left from the row before, so a wrong order shows up as the wrong width.
TEST(OverviewTileView, BorderTable) {
    OverviewViewScene scene;
    // A plain red accent makes the theme colour recognisable: focus uses it in full, hover at
    // 0.72, and the two weaker states use white instead.
    scene.services.theme.setAccent(ui::Color{1, 0, 0, 1});
    struct Case {
        bool focused, hovered, activeTab;
        double width;
        ui::Color color;
    };
    const Case cases[] = {
        {true, true, true, 3, {1, 0, 0, 1}},
        {false, true, true, 2, {1, 0, 0, 0.72}},
        {false, false, true, 1.5, ui::Color::white(0.45)},
        {false, false, false, 0.5, ui::Color::white(0.14)},
    };
    for (const auto& c : cases) {
        auto tile = std::make_shared<OverviewTileView>(ui::ViewRect{0, 0, 300, 200},
                                                       OverviewViewScene::window(1), c.activeTab,
                                                       scene.services);
        tile->keyboardFocused = c.focused;
        tile->isHovered = c.hovered;
        tile->updateBorder();
        EXPECT_EQ(tile->body().layer().borderWidth, c.width);
        EXPECT_EQ(tile->body().layer().borderColor, c.color);
    }
}

/// A frame of `w` × `h` pixels in one colour (B, G, R, A bytes).
SharedSurfaceFrame solidFrame(int w, int h, std::array<uint8_t, 4> bgra) {
    auto surface = platform::Surface::make(w, h);
    // Rows are found by bytesPerRow and not by w × 4, because a surface may pad its rows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy(bgra.begin(), bgra.end(),
                      surface->baseAddress() + y * surface->bytesPerRow() + x * 4);
    return std::make_shared<SurfaceFrame>(nullptr, surface);
}

// A still is recognised by the frame object and not by its pixels. A refresh that gets the same
// object back leaves the layer contents alone and starts no fade, while a new object replaces what
// is shown. With reduced motion the picture changes without an animation.
TEST(OverviewTileView, StillsByIdentityFadeUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        OverviewViewScene scene;
        scene.services.theme.setReduceMotion(reduce);
        auto root = std::make_shared<ui::View>();
        auto tile = std::make_shared<OverviewTileView>(
            ui::ViewRect{100, 100, 300, 200}, OverviewViewScene::window(1), false, scene.services);
        root->addSubview(tile);
        scene.show(root);
        auto still = solidFrame(30, 20, {0, 0, 255, 255});
        int asked = 0;
        // The provider captures `still` by reference, so assigning a new frame to it further down
        // changes what the next refresh receives.
        tile->thumbnailProvider = [&](uint32_t id) -> SharedSurfaceFrame {
            ++asked;
            return id == 1 ? still : nullptr;
        };
        tile->refresh();
        EXPECT_EQ(tile->displayedStill(), still);
        EXPECT_TRUE(tile->placeholderIcon().isHidden());
        EXPECT_EQ(tile->body().layer().backgroundColor, OverviewTileView::pictureBackground);
        EXPECT_EQ(scene.services.layers.animation(tile->thumbnailLayer(), "picture") != nullptr,
                  !reduce);
        // The first fade has to be over before the second refresh, or its leftover would look like
        // a new one.
        scene.runtime.advance(0.5);
        const auto contents = tile->thumbnailLayer().layer().contents;
        tile->refresh();
        // The provider is asked on both refreshes. What is saved for an unchanged still is the
        // redraw, not the question.
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(scene.services.layers.animation(tile->thumbnailLayer(), "picture"));
        EXPECT_EQ(tile->thumbnailLayer().layer().contents, contents);
        // A live frame takes over until the next new still.
        tile->showLive(solidFrame(30, 20, {0, 255, 0, 255})->surface(), std::nullopt);
        EXPECT_TRUE(tile->showingLive());
        EXPECT_FALSE(tile->displayedStill());
        still = solidFrame(30, 20, {255, 0, 0, 255});
        tile->refresh();
        EXPECT_FALSE(tile->showingLive());
    }
}

// Popping out raises the tile above its neighbours through zPosition and springs its scale towards
// 1.1. Turning back in mid-flight must start from the scale on screen, or the tile would jump.
TEST(OverviewTileView, PopOutSpringsFromWhatIsOnScreen) {
    OverviewViewScene scene;
    auto tile = std::make_shared<OverviewTileView>(
        ui::ViewRect{0, 0, 300, 200}, OverviewViewScene::window(1), false, scene.services);
    EXPECT_EQ(tile->layer().shadow.radius, 12);
    tile->popOut(true);
    EXPECT_EQ(tile->layer().zPosition, 1);
    EXPECT_EQ(tile->layer().shadow.opacity, 0.75);
    ASSERT_TRUE(scene.services.layers.animation(*tile, "pop"));
    scene.runtime.advance(0.05);
    const double midway = tile->layer().transform.scaleX;
    EXPECT_GT(midway, 1.0);
    EXPECT_LT(midway, 1.1);
    tile->popOut(false);
    // No time passes between reading `midway` and this call, so the two values must match exactly
    // and need no tolerance.
    EXPECT_EQ(
        std::get<ui::LayerTransform>(scene.services.layers.animation(*tile, "pop")->from).scaleX,
        midway);
    // Two seconds let the spring settle, after which transform, shadow radius and zPosition are
    // back at their resting values.
    scene.runtime.advance(2);
    EXPECT_EQ(tile->layer().transform, ui::LayerTransform{});
    EXPECT_EQ(tile->layer().shadow.radius, 12);
    EXPECT_EQ(tile->layer().zPosition, 0);
}

}  // namespace
}  // namespace orvane::testing
