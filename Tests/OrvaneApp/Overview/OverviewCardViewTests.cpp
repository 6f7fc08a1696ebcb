// The Overview's card view on a sim panel: its header, hover, clicks, drags, pins and
// flights, driven through injected events and virtual time.

#include <gtest/gtest.h>

#include <sstream>

#include "Overview/OverviewCardView.h"
#include "OverviewViewScene.h"
#include "Surface.h"
#include "VisualEffectView.h"

namespace orvane::testing {
namespace {

/// A group card at (100, 100, 640, 400) of the panel with two tiles side by side: window 1
/// at panel (120...400, 250...450), window 2 at (420...700, 250...450); the second is active.
struct CardScene : OverviewViewScene {
    // Builds the model, hooks the card's callbacks up to the log and only then shows the panel.
    // The callbacks capture this scene by pointer, so a scene must stay where it was built and not
    // be copied or moved.
    explicit CardScene(bool group = true,
                       std::vector<WindowRecord> records = {window(1), window(2)},
                       std::size_t count = 2) {
        OverviewCard model;
        if (group) model.paneID = "P";
        // The model measures y from the bottom of a 900-point-high screen while views measure from
        // the top. The card's view therefore starts at 900 - 400 - 400 = 100, and a tile at 450
        // with height 200 starts at 900 - 650 = 250.
        model.frame = {100, 400, 640, 400};
        model.activeIndex = count > 1 ? 1 : 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Window numbers start at 1 and tab indexes at 0, so a click on the first tile logs
            // "activate 1:0".
            model.windowIDs.push_back(static_cast<uint32_t>(i + 1));
            model.tiles.push_back({static_cast<uint32_t>(i + 1), static_cast<int64_t>(i),
                                   Rect{120 + 300.0 * static_cast<double>(i), 450, 280, 200}});
        }
        card = std::make_shared<OverviewCardView>(
            ui::ViewRect{100, 100, 640, 400}, model, records,
            [this](uint32_t w, std::optional<int64_t> tab) {
                // The tab is logged only when the card passes one. A loose card, whose model has
                // no paneID, passes none, so its line reads "activate 2" without a colon.
                log("activate " + std::to_string(w) + (tab ? ":" + std::to_string(*tab) : ""));
            },
            services);
        card->onDrag = [this](uint32_t w, OverviewDragPhase phase, platform::ScreenPoint at) {
            // Indexed by the numeric value of the phase, so the order here must match the order of
            // the enumerators in OverviewDragPhase.
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            std::ostringstream line;
            line << names[static_cast<int>(phase)] << " " << w << " " << at.x << "," << at.y;
            log(line.str());
        };
        card->onHover = [this](std::optional<uint32_t> w) { lastHover = w; };
        // The tile takes the returned value as its new pin state. With pinned left at false the
        // answer is true, and the tile then reads as pinned.
        card->onTogglePin = [this](uint32_t w) {
            log("pin " + std::to_string(w));
            return !pinned;
        };
        root->addSubview(card);
        show(root);
    }
    void log(std::string line) { sent.push_back(std::move(line)); }
    OverviewTileView& tile(std::size_t i) { return *card->tiles()[i]; }
    /// The panel point of the centre of tile i's pin button, with the tile popped out.
    ui::ViewPoint pinCentre(std::size_t i) {
        // The tile scales about its own centre, so the button's offset from that centre is
        // multiplied by the scale and then moved by the card's origin of 100, 100. The result
        // depends on the hover state at the time of the call and must be worked out again after
        // that state changes.
        OverviewTileView& t = tile(i);
        const ui::ViewRect f = t.frame(), pin = t.pinButton().frame();
        const double k = t.isHovered ? 1.1 : 1;
        return {100 + f.x + f.width / 2 + (pin.x + 13 - f.width / 2) * k,
                100 + f.y + f.height / 2 + (pin.y + 13 - f.height / 2) * k};
    }

    std::shared_ptr<ui::View> root = std::make_shared<ui::View>();
    std::shared_ptr<OverviewCardView> card;
    // Activations, drag phases and pin toggles share this one log in the order they arrive, so a
    // comparison with the whole list also catches extra or misordered calls. Hover changes are
    // kept apart in lastHover.
    std::vector<std::string> sent;
    std::optional<uint32_t> lastHover;
    bool pinned = false;
};

using Strings = std::vector<std::string>;

TEST(OverviewCardView, HeaderTilesAndIcons) {
    {
        CardScene scene;
        ASSERT_EQ(scene.card->tiles().size(), 2u);
        // Tile frames are relative to the card: panel point (120, 250) less the card's origin
        // (100, 100) gives (20, 150).
        EXPECT_EQ(scene.tile(0).frame(), (ui::ViewRect{20, 150, 280, 200}));
        EXPECT_FALSE(scene.tile(0).isActiveTab);
        EXPECT_TRUE(scene.tile(1).isActiveTab);
        auto* glass = dynamic_cast<ui::VisualEffectView*>(scene.card->subviews().front().get());
        ASSERT_TRUE(glass);
        EXPECT_EQ(glass->alpha(), 0.85);
        // The glass comes first, then the icons, then the title, so the title's index is one more
        // than the number of icons: 2 with one icon, 7 with six. Its x follows the same count as
        // 14 + 20 per icon + 4, which is 38 for one.
        auto* title = dynamic_cast<TextLabel*>(scene.card->subviews()[2].get());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "2 tabs");
        EXPECT_EQ(title->frame().x, 38);  // one application: one icon
        EXPECT_EQ(scene.card->pid(2), 501);
        // No record was given for window 9, so the lookup comes back empty instead of with a
        // default pid.
        EXPECT_FALSE(scene.card->pid(9));
    }
    {
        // Eight applications give six icons; a window without a record gets no tile.
        std::vector<WindowRecord> records;
        for (int i = 0; i < 8; ++i)
            records.push_back(CardScene::window(static_cast<uint32_t>(i + 1),
                                                "App" + std::to_string(i), "T", 600 + i));
        // Drops window 2, which the card's model still lists. Seven records remain, each from its
        // own application, which is still more than the six icons the header shows.
        records.erase(records.begin() + 1);
        CardScene scene(true, records);
        EXPECT_EQ(scene.card->tiles().size(), 1u);
        int icons = 0;
        for (const auto& v : scene.card->subviews())
            icons += dynamic_cast<ImageView*>(v.get()) != nullptr;
        EXPECT_EQ(icons, 6);
        auto* title = dynamic_cast<TextLabel*>(scene.card->subviews()[7].get());
        ASSERT_TRUE(title);
        // The title counts the records handed to the card, not the tiles it managed to build:
        // seven against one.
        EXPECT_EQ(title->text(), "7 tabs");
        EXPECT_EQ(title->frame().x, 14 + 6 * 20 + 4);
    }
    {
        // A group of one: its application's name, and no active tab.
        CardScene scene(true, {CardScene::window(1, "Mail")}, 1);
        // The model's activeIndex of 0 does point at this tile, but a lone window is not marked as
        // the active one.
        EXPECT_FALSE(scene.tile(0).isActiveTab);
        auto* title = dynamic_cast<TextLabel*>(scene.card->subviews()[2].get());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "Mail");
    }
}

TEST(OverviewCardView, HoverPopsTheTileOutAndKeepsItsEnlargedArea) {
    CardScene scene;
    scene.move(260, 350);
    EXPECT_TRUE(scene.tile(0).isHovered);
    EXPECT_EQ(scene.lastHover, 1u);
    // The whole card is raised, so that a popped-out tile reaching past its card is not covered by
    // a neighbouring card.
    EXPECT_EQ(scene.card->layer().zPosition, 1);
    EXPECT_TRUE(scene.tile(0).pinButton().isShown());
    // Just outside the tile's frame but inside its popped-out area.
    scene.move(405, 350);
    // Popped out, the tile is 280 × 1.1 = 308 points wide about its centre at x 260, so it covers
    // 106 to 414 and still holds x 405. The second tile starts at 420.
    EXPECT_TRUE(scene.tile(0).isHovered);
    EXPECT_FALSE(scene.tile(1).isHovered);
    // The hover flags change at once, but the scale is animated and reaches 1.1 only after virtual
    // time has passed.
    scene.runtime.advance(1);
    EXPECT_NEAR(scene.tile(0).layer().transform.scaleX, 1.1, 1e-9);
    // Ends the hover without a pointer event and reports it through onHover as an empty value.
    scene.card->clearHover();
    EXPECT_FALSE(scene.tile(0).isHovered);
    EXPECT_FALSE(scene.lastHover);
    EXPECT_EQ(scene.card->layer().zPosition, 0);
    EXPECT_FALSE(scene.tile(0).pinButton().isShown());
}

struct Step {
    char kind;  // d(own), m(drag), u(p)
    double x, y;
};

TEST(OverviewCardView, PressesTable) {
    struct Case {
        const char* name;
        bool group;
        std::vector<Step> steps;
        Strings sent;
        // The opacity of the first tile just before the release. It stays 1 unless a drag has
        // begun.
        double alphaDuring = 1;
    };
    // The moves straddle the drag threshold. (264, 353) is exactly 5 points from the press and
    // stays a click; in the last row 266 is exactly 6 away and still starts nothing, while 270 is
    // 10 away and does. That event's point is the one reported as "began". A press on empty card
    // space activates the tile under the release, or the active tab if the release is on empty
    // space too; a press on a tile released elsewhere does nothing.
    const Case cases[] = {
        {"click within 6 pt",
         true,
         {{'d', 260, 350}, {'m', 264, 353}, {'u', 264, 353}},
         {"activate 1:0"}},
        {"loose card click", false, {{'d', 560, 350}, {'u', 560, 350}}, {"activate 2"}},
        {"empty to empty",
         true,
         {{'d', 105, 105}, {'m', 108, 108}, {'u', 110, 108}},
         {"activate 2:1"}},
        {"tile to empty", true, {{'d', 260, 350}, {'u', 105, 105}}, {}},
        {"empty to tile", true, {{'d', 105, 105}, {'u', 260, 350}}, {"activate 1:0"}},
        {"empty to outside", true, {{'d', 105, 105}, {'u', 900, 105}}, {}},
        {"drag",
         true,
         {{'d', 260, 350}, {'m', 266, 350}, {'m', 270, 350}, {'m', 300, 340}, {'u', 310, 330}},
         {"began 1 270,350", "moved 1 300,340", "ended 1 310,330"},
         0.35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardScene scene(c.group);
        double alpha = 1;
        for (const auto& s : c.steps) {
            if (s.kind == 'd') scene.down(s.x, s.y);
            if (s.kind == 'm') scene.drag(s.x, s.y);
            if (s.kind == 'u') {
                // Read before the release is sent, because the release restores the opacity to 1.
                alpha = scene.tile(0).alpha();
                scene.up(s.x, s.y);
            }
        }
        EXPECT_EQ(scene.sent, c.sent);
        EXPECT_EQ(alpha, c.alphaDuring);
        EXPECT_EQ(scene.tile(0).alpha(), 1);
        EXPECT_FALSE(scene.card->inGesture());
    }
}

TEST(OverviewCardView, EscapeCancelsADragAndEndsAPress) {
    const ui::KeyEvent escape{true, ui::KeyCode::escape, "\x1b", 0};
    const ui::KeyEvent letter{true, 0, "a", 0};
    {
        CardScene scene;
        scene.down(260, 350);
        scene.drag(290, 350);
        EXPECT_TRUE(scene.card->gestureKey(letter));  // swallowed, the drag goes on
        scene.drag(300, 350);
        // The cancellation reports the press point (260, 350), not the last pointer position (300,
        // 350).
        EXPECT_TRUE(scene.card->gestureKey(escape));
        EXPECT_EQ(scene.sent,
                  (Strings{"began 1 290,350", "moved 1 300,350", "cancelled 1 260,350"}));
        EXPECT_EQ(scene.tile(0).alpha(), 1);
        // The button is still physically down after Escape, so its release arrives later and must
        // add neither an "ended" nor an activation.
        scene.up(300, 350);
        EXPECT_EQ(scene.sent.size(), 3u);
        EXPECT_FALSE(scene.card->gestureKey(escape));  // no gesture: the panel's keys run
    }
    {
        CardScene scene;
        scene.down(260, 350);
        scene.drag(263, 350);
        // A focused tile's keys pass through the card on their way up.
        scene.content->makeFirstResponder(&scene.tile(1));
        EXPECT_TRUE(scene.content->sendKey(escape));
        // At 3 points from the press no drag had begun, so this release would have been a click.
        // Escape ended the press, and nothing is sent.
        scene.up(263, 350);
        EXPECT_TRUE(scene.sent.empty());
    }
}

TEST(OverviewCardView, PinPressesNeverDragAndToggleOnlyInside) {
    CardScene scene;
    scene.move(260, 350);
    ui::ViewPoint pin = scene.pinCentre(0);
    scene.down(pin.x, pin.y);
    EXPECT_TRUE(scene.tile(0).pinButton().isPointerOver());
    // Far beyond the drag threshold, yet no drag begins: a press that starts on the pin button
    // belongs to the button until the release, and a release outside it toggles nothing.
    scene.drag(pin.x - 100, pin.y - 100);
    EXPECT_FALSE(scene.tile(0).pinButton().isPointerOver());
    scene.up(pin.x - 100, pin.y - 100);
    EXPECT_TRUE(scene.sent.empty());
    EXPECT_FALSE(scene.tile(0).isPinned);

    scene.move(260, 350);
    // Recomputed after the new hover, since the button's place on the panel depends on the tile's
    // scale.
    pin = scene.pinCentre(0);
    scene.down(pin.x, pin.y);
    scene.drag(pin.x + 3, pin.y);
    scene.up(pin.x + 3, pin.y);
    EXPECT_EQ(scene.sent, (Strings{"pin 1"}));
    EXPECT_TRUE(scene.tile(0).isPinned);
    EXPECT_TRUE(scene.tile(0).pinButton().isPinned());
    // Pinned and no longer hovered, the button stays shown and takes presses at scale 1.
    scene.card->clearHover();
    EXPECT_TRUE(scene.tile(0).pinButton().isShown());
    pin = scene.pinCentre(0);
    // Takes a point in the card's coordinates, hence the subtraction of the card's origin from the
    // panel point.
    EXPECT_TRUE(scene.tile(0).pinButtonContains({pin.x - 100, pin.y - 100}));
}

TEST(OverviewCardView, AGestureWhoseEventsStopEndsCancelled) {
    struct Case {
        const char* name;
        std::function<void(CardScene&)> interrupt;
    };
    // Each case breaks off a drag in a different way, and all must end alike: one "cancelled" at
    // the press point, no gesture left and the tile opaque again.
    const Case cases[] = {
        {"panel ordered out", [](CardScene& s) { s.panel->orderOut(); }},
        {"content replaced",
         [](CardScene& s) {
             s.panel->setContent(std::make_shared<ui::ViewWindowContent>(
                 std::make_shared<ui::View>(ui::ViewRect{0, 0, 10, 10})));
         }},
        {"card taken out", [](CardScene& s) { s.card->removeFromSuperview(); }},
        {"release never delivered",
         [](CardScene& s) {
             // The button comes up over another client: our panel never hears of it.
             platform::InputEvent up;
             up.type = platform::InputEvent::Type::leftMouseUp;
             up.location = {1400, 10};
             s.panel->orderOut();
             s.input.inject(up);
             s.panel->orderFront();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardScene scene;
        scene.down(260, 350);
        scene.drag(280, 350);
        c.interrupt(scene);
        // The card may notice the interruption only some time after it happens, so virtual time
        // runs before the checks.
        scene.runtime.advance(0.2);
        EXPECT_EQ(scene.sent, (Strings{"began 1 280,350", "cancelled 1 260,350"}));
        EXPECT_FALSE(scene.card->inGesture());
        EXPECT_EQ(scene.tile(0).alpha(), 1);
    }
    // A press held still for a long while is not cut short.
    CardScene scene;
    scene.down(260, 350);
    // Ten times the wait allowed above, so a check that took a lack of events for a lost release
    // would fail here.
    scene.runtime.advance(2);
    EXPECT_TRUE(scene.card->inGesture());
    scene.up(260, 350);
    EXPECT_EQ(scene.sent, (Strings{"activate 1:0"}));
}

TEST(OverviewCardView, FlyInStaggersOrFliesFromTheWindow) {
    {
        CardScene scene;
        // With no window frames to fly from, the tiles grow in place, each starting 0.012 s after
        // the one before.
        scene.card->animateIn({});
        for (std::size_t i = 0; i < 2; ++i) {
            const auto* grow = scene.services.layers.animation(scene.tile(i), "appear");
            ASSERT_TRUE(grow);
            EXPECT_EQ(grow->property, ui::LayerProperty::transformScale);
            EXPECT_DOUBLE_EQ(grow->delay, 0.012 * static_cast<double>(i));
            // Backwards fill shows the starting value during the delay. Without it the second tile
            // would stand at full size until its turn and then jump to 0.92.
            EXPECT_EQ(grow->fillMode, ui::FillMode::backwards);
        }
        EXPECT_EQ(scene.tile(1).layer().transform.scaleX, 0.92);  // held back, not yet begun
        EXPECT_FALSE(scene.services.layers.animation(*scene.card->subviews().front(), "appear"));
        scene.runtime.advance(0.5);
        EXPECT_EQ(scene.tile(1).layer().transform, ui::LayerTransform{});
        EXPECT_FALSE(scene.services.layers.animation(scene.tile(1), "appear"));
    }
    {
        // Window 1 flies from a 140 × 100 window at screen (1000, 100): at the start the tile
        // covers exactly that rectangle.
        CardScene scene;
        // The flight below must run even with reduced motion set.
        scene.services.theme.setReduceMotion(true);
        // At 28 × 20 the picture has the same 7:5 shape as both the 280 × 200 tile and the 140 ×
        // 100 source window. Red is byte 2 of a pixel, the one the checks below read.
        auto red = platform::Surface::make(28, 20);
        for (int i = 0; i < 28 * 20; ++i) {
            uint8_t* p = red->baseAddress() + i * 4;
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
        }
        scene.tile(0).showLive(red, std::nullopt);
        // The entry for window 7 matches no tile of this card and must not disturb the flight of
        // window 1.
        scene.card->animateIn({{1, {1000, 100, 140, 100}}, {7, {0, 0, 10, 10}}});
        // The sampled point is the centre of the source window, 1000 + 70 across and 100 + 50
        // down. Pixels are addressed from the bottom, hence 900 - 150.
        EXPECT_EQ(scene.pixel(1070, 900 - 150)[2], 255);
        EXPECT_EQ(scene.pixel(1070, 900 - 150)[1], 0);
        EXPECT_NE(scene.pixel(260, 900 - 350)[2], 255);
        EXPECT_EQ(scene.tile(0).caption()->layer().opacity, 0);  // waits for 0.204 s
        const auto* chrome =
            scene.services.layers.animation(*scene.card->subviews().front(), "appear");
        ASSERT_TRUE(chrome);
        EXPECT_DOUBLE_EQ(chrome->delay, 0.153);
        scene.runtime.advance(1.5);
        EXPECT_EQ(scene.pixel(260, 900 - 350)[2], 255);
        EXPECT_NE(scene.pixel(1070, 900 - 150)[2], 255);
        EXPECT_EQ(scene.tile(0).caption()->layer().opacity, 1);
    }
}

TEST(OverviewCardView, FlyOutStaysAtTheTarget) {
    CardScene scene;
    // The result tells whether a tile has a target to fly to. An empty map and a target wholly
    // outside the window both give false.
    EXPECT_FALSE(scene.card->animateOut({}));
    EXPECT_FALSE(scene.card->animateOut({{1, {-500, -500, 10, 10}}}));  // off the window
    EXPECT_TRUE(scene.card->animateOut({{2, {0, 0, 280, 200}}}));
    scene.runtime.advance(1);
    // Tile 2 (panel 420, 250) now stands over (0, 0): moved left 420, down 250, same size.
    EXPECT_EQ(scene.tile(1).layer().transform, (ui::LayerTransform{1, 1, -420, 250}));
    // Unlike the fly-in, the finished animation is kept, so the tile stays at its target instead
    // of jumping back.
    EXPECT_TRUE(scene.services.layers.animation(scene.tile(1), "appear"));
    EXPECT_EQ(scene.tile(1).caption()->layer().opacity, 0);
    // The first tile was given no target and stays where it is.
    EXPECT_EQ(scene.tile(0).layer().transform, ui::LayerTransform{});
}

}  // namespace
}  // namespace orvane::testing
