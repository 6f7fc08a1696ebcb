// The workspace strip, the backdrop and one drawn panel of the Overview's views.

#include <gtest/gtest.h>

#include "Overview/FreezeSwitchView.h"
#include "Overview/OverviewBackdropView.h"
#include "Overview/OverviewCardView.h"
#include "Overview/WorkspaceStripView.h"
#include "OverviewViewScene.h"
#include "Surface.h"
#include "VisualEffectView.h"

namespace orvane::testing {
namespace {

// Checks the parts an Overview panel is made of: the strip's geometry, hit targets, accessibility
// values and colours, which clicks on the backdrop dismiss, and the pixels of a live tile with its
// hover border. The strip tests build the view straight on the scene's services and read its
// pills. The backdrop and drawing tests mount a whole panel through PanelScene and send it pointer
// events. Colour changes run on the scene's runtime, so a test advances it before reading a
// settled value.
std::vector<Workspace> workspaces(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<Workspace> result;
    for (const auto& [id, name] : list) result.push_back({id, name, {}});
    return result;
}

TEST(WorkspaceStripView, PillsTargetsAndSlop) {
    OverviewViewScene scene;
    std::vector<WorkspaceStripTarget> selected;
    auto record = [&](WorkspaceStripTarget t) { selected.push_back(std::move(t)); };
    {
        // An empty list still yields the pill for a new workspace.
        WorkspaceStripView strip({}, "", record, scene.services);
        ASSERT_EQ(strip.pills().size(), 1u);
        EXPECT_TRUE(strip.pills()[0].target.isNewWorkspace());
        // One character of 6.5 pt plus 28 pt of padding, the same padding that makes 45.5 pt of
        // text a 73.5-pt pill.
        EXPECT_EQ(strip.fittingSize().width, 6.5 + 28);
        EXPECT_EQ(strip.fittingSize().height, 30);
        EXPECT_EQ(strip.pills()[0].view->accessibility()["label"], "New workspace");
        // The key is absent rather than "0", because this pill can never be the active one.
        EXPECT_EQ(strip.pills()[0].view->accessibility().count("selected"), 0u);
    }
    // "1  Main" and "2  Code" are 7 × 6.5 = 45.5 pt: pills 73.5 wide, 10 apart.
    WorkspaceStripView strip(workspaces({{"1", "Main"}, {"2", "Code"}}), "2", record,
                             scene.services);
    ASSERT_EQ(strip.pills().size(), 3u);
    // The second pill starts after the first and one gap: 73.5 + 10 = 83.5.
    EXPECT_EQ(strip.pills()[1].view->frame(), (ui::ViewRect{83.5, 0, 73.5, 30}));
    // Two workspace pills, the 34.5-pt new-workspace pill and two gaps of 10, 201.5 in all.
    EXPECT_EQ(strip.fittingSize().width, 73.5 * 2 + 34.5 + 20);
    EXPECT_EQ(strip.pills()[0].view->accessibility()["label"], "Workspace 1  Main");
    EXPECT_EQ(strip.pills()[1].view->accessibility()["selected"], "1");
    EXPECT_EQ(strip.pills()[1].view->layer().backgroundColor,
              ui::Color::systemBlue().withAlpha(0.9));
    EXPECT_EQ(strip.pills()[1].view->layer().borderWidth, 0);

    struct Case {
        ui::ViewPoint p;
        std::optional<WorkspaceStripTarget> target;
    };
    // The pills span 0 to 73.5, 83.5 to 157 and 167 to 201.5. At x = 77 the point is 3.5 past the
    // first, at 80 it is 3.5 short of the second, and at 78.5 it is 5 from both and so hits
    // neither. Vertically the slop reaches 14 pt beyond the 30-pt height: 40 is within it, 44.5 is
    // not, and -10 shows that it holds below as well.
    const Case cases[] = {
        {{30, 40}, WorkspaceStripTarget::workspace("1")},  // 10 pt above the pill
        {{30, 44.5}, std::nullopt},                        // beyond the 14-pt slop
        {{78.5, 15}, std::nullopt},                        // mid-gap
        {{77, 15}, WorkspaceStripTarget::workspace("1")},  // within 4 pt of its right side
        {{80, 15}, WorkspaceStripTarget::workspace("2")},  // within 4 pt of the next's left
        {{180, -10}, WorkspaceStripTarget::newWorkspace()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(strip.target(c.p), c.target);
    }

    // A press alone selects, with no release needed, and an accessibility press by index reaches
    // the same callback. The last press lands mid-gap and adds nothing, which leaves three entries
    // from four actions.
    strip.mouse({ui::MouseEvent::Kind::down, {180, 15}});
    EXPECT_TRUE(strip.accessibilityPress(2));
    strip.mouse({ui::MouseEvent::Kind::down, {30, 15}});
    strip.mouse({ui::MouseEvent::Kind::down, {78.5, 15}});
    EXPECT_EQ(selected, (std::vector<WorkspaceStripTarget>{WorkspaceStripTarget::newWorkspace(),
                                                           WorkspaceStripTarget::newWorkspace(),
                                                           WorkspaceStripTarget::workspace("1")}));
}

TEST(WorkspaceStripView, ActivePillAndDropHighlight) {
    OverviewViewScene scene;
    auto strip = std::make_shared<WorkspaceStripView>(
        workspaces({{"1", "Main"}, {"2", "Code"}}), "1", [](WorkspaceStripTarget) {},
        scene.services);
    const ui::Color inactive = ui::Color::white(0.1),
                    active = ui::Color::systemBlue().withAlpha(0.9);

    strip->setActive("2");
    // Partway through the fade. Red tells the two colours apart, since it falls from the white of
    // an inactive pill to the lower red of the blue.
    scene.runtime.advance(0.09);
    const ui::Color mid = *strip->pills()[1].view->layer().backgroundColor;
    EXPECT_LT(mid.red, inactive.red);
    EXPECT_GT(mid.red, active.red);
    scene.runtime.advance(0.2);
    EXPECT_EQ(strip->pills()[1].view->layer().backgroundColor, active);
    EXPECT_EQ(strip->pills()[0].view->layer().backgroundColor, inactive);
    EXPECT_EQ(strip->pills()[0].view->accessibility()["selected"], "0");
    auto* label = dynamic_cast<TextLabel*>(strip->pills()[1].view->subviews().front().get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().weight, 600);

    // An id that matches no workspace leaves every pill inactive instead of keeping the last one
    // lit.
    strip->setActive("nowhere");
    scene.runtime.advance(0.3);
    // Only the two workspace pills carry "selected"; the third is checked for its colour alone
    // below.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(strip->pills()[i].view->layer().backgroundColor, inactive);
        EXPECT_EQ(strip->pills()[i].view->accessibility()["selected"], "0");
    }
    EXPECT_EQ(strip->pills()[2].view->layer().backgroundColor, inactive);

    strip->setActive("1");
    scene.runtime.advance(0.3);
    // x = 100 lies in the second pill, which spans 83.5 to 157. The highlight is read without
    // advancing the runtime, so it has to apply at once.
    strip->highlightDropTarget(ui::ViewPoint{100, 15});
    EXPECT_EQ(strip->pills()[1].view->layer().borderWidth, 2);
    EXPECT_EQ(strip->pills()[1].view->layer().backgroundColor,
              ui::Color::systemBlue().withAlpha(0.55));
    // Clearing sends each pill back to its own resting background, which for the active pill is
    // the blue and not the inactive white.
    strip->highlightDropTarget(std::nullopt);
    for (const auto& pill : strip->pills()) {
        EXPECT_EQ(pill.view->layer().borderWidth, 0.5);
        EXPECT_EQ(pill.view->layer().backgroundColor, pill.restingBackground);
    }
    EXPECT_EQ(strip->pills()[0].view->layer().backgroundColor, active);
}

/// A panel of the Overview as the controller builds it: backdrop, strip, switch and a card.
struct PanelScene : OverviewViewScene {
    PanelScene() {
        backdrop = std::make_shared<OverviewBackdropView>(ui::ViewRect{0, 0, 1440, 900},
                                                          [this] { ++dismissals; });
        auto title = std::make_shared<TextLabel>(ui::ViewRect{600, 600, 200, 20}, *services.text);
        // Lets clicks land on the title itself, so the test can show that a click there dismisses
        // just as one on the bare veil does.
        title->setIgnoresHits(false);
        backdrop->addSubview(title);
        strip = std::make_shared<WorkspaceStripView>(
            workspaces({{"1", "Main"}}), "1", [](WorkspaceStripTarget) {}, services);
        strip->setFrame({40, 840, strip->frame().width, 30});
        backdrop->addSubview(strip);
        freeze = std::make_shared<FreezeSwitchView>(
            false, "Main", 300, [] {}, services);
        freeze->setFrame({200, 841, 28, 28});
        backdrop->addSubview(freeze);
        OverviewCard model;
        // The model measures y from the top and the views from the bottom of the 900-pt panel: 900
        // - 400 - 300 = 200, the y of the card view below. The tile likewise ends up at 900 - 420
        // - 260 = 220.
        model.frame = {100, 400, 400, 300};
        model.windowIDs = {1};
        model.tiles = {{1, 0, Rect{120, 420, 360, 260}}};
        card = std::make_shared<OverviewCardView>(
            ui::ViewRect{100, 200, 400, 300}, model, std::vector<WindowRecord>{window(1)},
            [](uint32_t, std::optional<int64_t>) {}, services);
        backdrop->addSubview(card);
        show(backdrop);
    }
    std::shared_ptr<OverviewBackdropView> backdrop;
    std::shared_ptr<WorkspaceStripView> strip;
    std::shared_ptr<FreezeSwitchView> freeze;
    std::shared_ptr<OverviewCardView> card;
    int dismissals = 0;
};

// With drawn text the active weight is wider: every pill is measured again when it changes,
// so no label is cut, the pills stay apart and the strip keeps its centre.
TEST(WorkspaceStripView, TheActiveWeightIsMeasuredAgain) {
    OverviewViewScene scene;
    // Set before the strip is built from these services. The scene's own text gives the active and
    // inactive weights the same width, so it could not show a pill growing.
    scene.services.text = ui::makePangoTextSystem();
    WorkspaceStripView strip(
        workspaces({{"1", "Main"}, {"2", "Dev"}, {"3", "Communications"}}), "1",
        [](WorkspaceStripTarget) {}, scene.services);
    strip.setFrame({100, 20, strip.frame().width, WorkspaceStripView::height});
    // Taken before any change, as the strip's width and x may both move while its middle must not.
    const double centre = strip.frame().x + strip.frame().width / 2;
    // Starts away from the initial "1" and comes back to it, so each step is a real change and
    // each pill is measured in both weights.
    for (const char* active : {"3", "2", "1"}) {
        SCOPED_TRACE(active);
        strip.setActive(active);
        // The right edge of the pill before. Each pill must start at or after it, and after the
        // loop it must equal the strip's width, so no space is left over at the end.
        double right = 0;
        for (const auto& pill : strip.pills()) {
            auto* label = dynamic_cast<TextLabel*>(pill.view->subviews().front().get());
            ASSERT_TRUE(label);
            const ui::ViewRect f = pill.view->frame(), l = label->frame();
            // The frame must hold the text's natural width, and the text shown must be the full
            // text, which a shortened label would fail.
            EXPECT_GE(l.width, label->naturalSize().width) << label->text();
            EXPECT_EQ(label->shownText(), label->text());
            EXPECT_GE(l.x, 0);
            EXPECT_LE(l.x + l.width, f.width);
            EXPECT_GE(f.x, right) << label->text();
            right = f.x + f.width;
        }
        EXPECT_DOUBLE_EQ(strip.frame().x + strip.frame().width / 2, centre);
        EXPECT_DOUBLE_EQ(strip.frame().width, right);
    }
}

TEST(OverviewBackdropView, ClicksOnTheVeilDismissOthersDoNot) {
    PanelScene scene;
    EXPECT_EQ(scene.backdrop->veil().layer().backgroundColor, ui::Color::black(0.28));
    struct Case {
        const char* name;
        double x, y;
        int dismissals;
    };
    // Points are in panel coordinates with y up: the card covers x 100 to 500 and y 200 to 500,
    // the strip starts at (40, 840), and the switch covers x 200 to 228 and y 841 to 869.
    const Case cases[] = {
        {"veil", 1000, 100, 1}, {"title on the veil", 650, 610, 1}, {"card", 300, 350, 0},
        {"strip", 60, 855, 0},  {"freeze switch", 210, 850, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count adds up over clicks, so each case starts from 0.
        scene.dismissals = 0;
        scene.down(c.x, c.y);
        scene.up(c.x, c.y);
        EXPECT_EQ(scene.dismissals, c.dismissals);
    }
    // The material itself, reached without the veil over it, dismisses too.
    scene.backdrop->veil().setHidden(true);
    EXPECT_EQ(scene.backdrop->hitTest({1000, 100}), scene.backdrop.get());
    int entered = 0;
    scene.backdrop->onPointerEntered = [&] { ++entered; };
    // The second move stays inside and must not count as another entry; only after the exit below
    // does a move count again.
    scene.move(5, 5);
    scene.move(6, 6);
    EXPECT_EQ(entered, 1);
    scene.mouse(platform::InputEvent::Type::mouseExited, 5, 5);
    scene.move(6, 6);
    EXPECT_EQ(entered, 2);
}

TEST(OverviewPanel, DrawsTheHoverBorderAndALiveCut) {
    PanelScene scene;
    // Pure red, so the border can be told from the green window and the blue display by channel.
    scene.services.theme.setAccent(ui::Color{1, 0, 0, 1});
    scene.services.theme.setReduceMotion(true);
    // A live picture of a whole display: the window is its green right half.
    // At the tile's size (no scaling), so that filtering spreads nothing across the cut.
    auto surface = platform::Surface::make(720, 260);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 720; ++x) {
            // Bytes run blue, green, red, alpha, so the left half is blue and the right half
            // green. Rows are stepped by bytesPerRow, which may be more than 720 × 4.
            uint8_t* p = surface->baseAddress() + y * surface->bytesPerRow() + x * 4;
            const bool window = x >= 360;
            p[0] = window ? 0 : 255, p[1] = window ? 255 : 0, p[2] = 0, p[3] = 255;
        }
    OverviewTileView& tile = *scene.card->tiles()[0];
    // The cut is in fractions of the picture: it starts at half the width and keeps the other
    // half, 360 × 260 of the 720 × 260 pixels, exactly the tile's size.
    tile.showLive(surface, WindowCut{{0.5, 0, 0.5, 1}, 0});
    // The tile stands at panel (120...480, 220...480); its centre row is 900 − 350 from the top.
    auto centre = scene.pixel(300, 550);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[0], 0);
    // One pixel inside the tile's left edge at 120. Showing the whole picture instead of the cut
    // would put blue here.
    auto edge = scene.pixel(121, 550);
    EXPECT_EQ(edge[1], 255);  // the cut's left edge is the window's, not the blue display

    // The pointer takes y from the bottom, the pixel reads from the top: 350 here is row 550
    // there, the tile's centre.
    scene.move(300, 350);
    scene.runtime.advance(1);
    // Popped out by 1.1 about its centre: the left edge moved 18 pt out; the 2-pt border
    // (× 1.1) in the accent at 0.72 over the veil.
    auto border = scene.pixel(120 - 18 + 1, 550);
    EXPECT_GT(border[2], 150);
    EXPECT_LT(border[1], 100);  // over the green picture at 0.28
    EXPECT_LT(border[0], 60);
    // Column 99 is 3 pt outside the enlarged edge, so the accent must not reach it.
    auto outside = scene.pixel(120 - 18 - 3, 550);
    EXPECT_LT(outside[2], 60);
}

}  // namespace
}  // namespace orvane::testing
