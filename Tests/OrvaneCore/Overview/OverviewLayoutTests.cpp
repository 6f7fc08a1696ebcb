/*
 * Tests the overview's geometry, from a desktop state to finite rectangles for cards, tiles and
 * section titles. Each display is laid out on its own canvas: its tiled panes keep their
 * arrangement in a scaled copy of the visible frame, and loose windows go into grids, in a band
 * below when there are tiled cards too. Most tests build a small state and compare frames with
 * hand-computed numbers, while others call the grid, the loose columns and the capture size
 * directly. The last ones cover sizes of zero and the JSON form of the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Overview/OverviewLayout.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using L = OverviewLayout;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::vsplit;

// StateBuilder's displays are 1000 x 800 with a visible frame of (0, 25, 1000, 775), so the
// canvas is (56, 117, 888, 627); its windows are 400 x 300 documents.
const Rect canvas{56, 117, 888, 627};

// The expected values are worked out in a different order of operations than the layout's, so the
// last bits may differ.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// Catches both infinity and NaN, the results of dividing by a zero width or height.
bool isFinite(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height);
}

// Lists windows in card order, then tab order. A window drawn twice appears twice, so comparing
// the list also shows that nothing is duplicated.
std::vector<uint32_t> cardWindows(const OverviewDisplay& display) {
    std::vector<uint32_t> ids;
    for (const OverviewCard& card : display.cards)
        for (const OverviewTile& tile : card.tiles) ids.push_back(tile.windowID);
    return ids;
}

TEST(OverviewLayout, WithoutDisplaysThereIsNothing) {
    EXPECT_TRUE(L::layout(OrvaneState{}).empty());
}

TEST(OverviewLayout, ADisplayWithoutALayoutGridsItsLooseWindowsOverTheWholeCanvas) {
    OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "Main").windows("W1", "D1", {1, 2}).build();
    const std::vector<OverviewDisplay> displays = L::layout(state);
    ASSERT_EQ(displays.size(), 1u);
    const OverviewDisplay& display = displays.front();
    EXPECT_EQ(display.displayUUID, "D1");
    EXPECT_EQ(display.screen, (Rect{0, 0, 1000, 800}));
    EXPECT_EQ(display.canvas, canvas);
    EXPECT_TRUE(display.sections.empty());
    ASSERT_EQ(display.cards.size(), 2u);
    // Two 4:3 windows side by side (433 wide cells beat two 302.5 high rows), centred.
    const Rect first{56, 268.125, 433, 324.75};
    // With a spacing of 22, two columns are (888 - 22) / 2 = 433 wide. A 4:3 window is then 324.75
    // high, and (627 - 324.75) / 2 below the canvas top at 117 gives y 268.125. The second cell
    // starts at 56 + 433 + 22 = 511.
    const Rect second{511, 268.125, 433, 324.75};
    for (const auto& [card, id, frame] :
         {std::tuple{display.cards[0], 1u, first}, std::tuple{display.cards[1], 2u, second}}) {
        EXPECT_EQ(card.paneID, std::nullopt);
        EXPECT_EQ(card.windowIDs, std::vector<uint32_t>{id});
        EXPECT_EQ(card.frame, frame);
        // A loose window's single tile fills its card, without the margins that a pane's card
        // keeps around its tiles.
        EXPECT_EQ(card.tiles, (std::vector<OverviewTile>{{id, 0, frame}}));
    }
}

TEST(OverviewLayout, OnePopupMovesTheTiledCardsAboveABandWithItsSection) {
    StateBuilder builder = StateBuilder()
                               .display("D1")
                               .workspace("W1", "Main")
                               .tree("W1", "D1", leaf("A", {1}))
                               .windows("W1", "D1", {1});
    // Copied, not bound by reference: the list returned by layout is gone at the end of this
    // statement.
    const OverviewDisplay alone = L::layout(builder.build()).front();
    ASSERT_EQ(alone.cards.size(), 1u);
    EXPECT_TRUE(alone.sections.empty());
    // The 1000 x 775 visible frame scaled by 627 / 775 into the canvas, inset by 11.
    const double wholeScale = 627.0 / 775;
    // The height is the tighter side: the frame becomes about 809 wide, less than 888, and is
    // centred. The inset of 11 on each side turns 627 into 605 and moves the top from 117 to 128.
    expectNear(alone.cards[0].frame,
               Rect{56 + (888 - 1000 * wholeScale) / 2 + 11, 128, 1000 * wholeScale - 22, 605});

    // The call changes the builder itself, so the second layout differs from the first by this one
    // pop-up.
    builder.window(7, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; });
    const OverviewDisplay display = L::layout(builder.build()).front();
    ASSERT_EQ(display.cards.size(), 2u);
    // The band takes 22% of the canvas, 137.94, and a gap of 22 separates it from the tiled part.
    // That leaves 467.06 for the tiles, so their scale falls from about 0.81 to 0.60.
    const double band = 627 * 0.22;
    const double top = 627 - band - 22;
    const double scale = top / 775;
    EXPECT_EQ(display.cards[0].paneID, "A");
    expectNear(display.cards[0].frame,
               Rect{56 + (888 - 1000 * scale) / 2 + 11, 128, 1000 * scale - 22, top - 22});
    EXPECT_EQ(display.cards[1].windowIDs, std::vector<uint32_t>{7});
    ASSERT_EQ(display.sections.size(), 1u);
    EXPECT_EQ(display.sections[0].title, "Pop-ups & dialogs");
    const Rect& section = display.sections[0].frame;
    const Rect& popup = display.cards[1].frame;
    // The canvas ends at 117 + 627 = 744, so the band starts at 606.06. The section may start
    // lower, because the pop-up is centred in its space.
    EXPECT_GE(section.y, 117 + 627 - band - 1e-9);
    // The title takes 26 above the card, and the section ends where the card ends.
    EXPECT_DOUBLE_EQ(section.y + 26, popup.y);
    EXPECT_DOUBLE_EQ(section.maxY(), popup.maxY());
    EXPECT_LE(section.maxY(), canvas.maxY() + 1e-9);
}

TEST(OverviewLayout, LooseColumnsShareTheBandByWeightWithAQuarterAtLeast) {
    // A very wide window fills its column's width, which shows the column's width.
    auto record = [](uint32_t id, WindowKind kind) {
        WindowRecord w;
        w.id = id;
        w.kind = kind;
        w.frame = Rect{0, 0, 10000, 100};
        return w;
    };
    std::vector<WindowRecord> records{record(1, WindowKind::document)};
    for (uint32_t id = 2; id <= 10; ++id) records.push_back(record(id, WindowKind::transient));

    L::LooseWindows single;
    // LooseWindows holds pointers into records, so the vector must be complete before this line; a
    // later push_back could move the records.
    single.floating = {&records[0]};
    std::vector<OverviewSection> sections;
    std::vector<OverviewCard> cards = L::looseCards(single, Rect{0, 0, 1000, 100}, sections);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_DOUBLE_EQ(cards[0].frame.width, 1000);
    // Documents on their own need no title; the section below comes with the pop-ups.
    EXPECT_TRUE(sections.empty());

    // Weights 1 and 9: shares 0.25 and 0.9 of 1150, the columns 250 and 900 wide.
    L::LooseWindows two = single;
    // Record 0 stays the only document and the other nine become pop-ups, which gives the weights
    // 1 and 9.
    for (std::size_t i = 1; i < records.size(); ++i) two.popups.push_back(&records[i]);
    // 1172 less the gap of 22 leaves 1150. One of ten windows would get 0.1, raised to 0.25; with
    // 0.9 the shares add up to 1.15, so the columns are 1150 * 0.25 / 1.15 = 250 and 1150 * 0.9 /
    // 1.15 = 900.
    cards = L::looseCards(two, Rect{0, 0, 1172, 100}, sections);
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_DOUBLE_EQ(cards[0].frame.x, 0);
    EXPECT_DOUBLE_EQ(cards[0].frame.width, 250);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].title, "Pop-ups & dialogs");
    for (std::size_t i = 1; i < cards.size(); ++i) {
        // The pop-up column starts after the first column and the gap, at 250 + 22 = 272.
        EXPECT_GE(cards[i].frame.x, 272 - 1e-9);
        EXPECT_LE(cards[i].frame.maxX(), 1172 + 1e-9);
    }
}

TEST(OverviewLayout, ALeafBecomesOneCardWithATilePerTabOfTheActiveWindowsAspect) {
    // The active index 7 lies past the three tabs of pane A. The card has to report 2, the last
    // tab, which makes window 3 the active one.
    const PaneNode tree =
        hsplit("S", 0.7, vsplit("T", 0.5, leaf("A", {1, 2, 3}, 7), leaf("E", {})), leaf("B", {4}));
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .tree("W1", "D1", tree)
                            .windows("W1", "D1", {1, 2, 3, 4})
                            .build();
    const OverviewDisplay display = L::layout(state).front();
    ASSERT_EQ(display.cards.size(), 2u);  // the empty leaf has none
    const OverviewCard& card = display.cards[0];
    EXPECT_EQ(card.paneID, "A");
    EXPECT_EQ(card.windowIDs, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(card.activeIndex, 2);
    EXPECT_EQ(display.cards[1].paneID, "B");
    ASSERT_EQ(card.tiles.size(), 3u);

    // Runs the pane engine on the same tree and visible frame, so the expected aspect comes from
    // the real pane size and not from the windows' recorded 400 x 300.
    const ResolvedPaneLayout resolved =
        PaneLayoutEngine::computeLayout(tree, state.displays[0].visibleFrame, 30, 4, 10,
                                        std::nullopt, std::nullopt, std::nullopt, 2);
    const Rect& active = resolved.visibleWindowFrames.at(3);
    for (std::size_t i = 0; i < 3; ++i) {
        const OverviewTile& tile = card.tiles[i];
        EXPECT_EQ(tile.windowID, card.windowIDs[i]);
        EXPECT_EQ(tile.index, static_cast<int64_t>(i));
        // Tabs 1 and 2 take the aspect of window 3 as well, since all tabs of a pane share its
        // area.
        EXPECT_NEAR(tile.frame.width / tile.frame.height, active.width / active.height, 1e-9);
        // Tiles stay 14 inside the card at the sides and bottom and 34 at the top.
        EXPECT_GE(tile.frame.x, card.frame.x + 14 - 1e-9);
        EXPECT_GE(tile.frame.y, card.frame.y + 34 - 1e-9);
        EXPECT_LE(tile.frame.maxX(), card.frame.maxX() - 14 + 1e-9);
        EXPECT_LE(tile.frame.maxY(), card.frame.maxY() - 14 + 1e-9);
    }
}

TEST(OverviewLayout, FloatingContainerWindowsAreTilesOfTheGroupCardOnly) {
    DisplayLayout layout = testing::tiledLayout(leaf("A", {1}));
    // Windows 5 and 6 belong to the floating pane, with tab 1, window 6, active. Window 8 is in
    // neither pane, so it is the one free document.
    layout.floatingPane = leaf("F", {5, 6}, 1);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .layout("W1", "D1", layout)
                            .windows("W1", "D1", {1, 5, 6, 8})
                            .build();
    const OverviewDisplay display = L::layout(state).front();
    // Tiled card, then the free document 8, then the group.
    ASSERT_EQ(display.cards.size(), 3u);
    EXPECT_EQ(display.cards[1].windowIDs, std::vector<uint32_t>{8});
    const OverviewCard& group = display.cards[2];
    EXPECT_EQ(group.paneID, "F");
    EXPECT_EQ(group.windowIDs, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(group.activeIndex, 1);
    EXPECT_EQ(group.tiles.size(), 2u);
    // 5 and 6 are outside the tiled tree, as 8 is, so without an exclusion they would get loose
    // cards of their own and appear twice in this list.
    EXPECT_EQ(cardWindows(display), (std::vector<uint32_t>{1, 8, 5, 6}));
    ASSERT_EQ(display.sections.size(), 1u);
    EXPECT_EQ(display.sections[0].title, "Floating Apps");
}

TEST(OverviewLayout, OnlyWindowsShownOnTheirDisplayWithACardKindGetCards) {
    auto popup = [](WindowRecord& w) { w.kind = WindowKind::transient; };
    // D1 shows W1 and D2 stays on W2. Window 2 belongs to a workspace that is not shown, while 3
    // belongs there too but is pinned to all workspaces. 5 is a decoration, 6 has no kind, and 11
    // belongs to W1, which D2 does not show.
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "Main")
            .workspace("W2", "Dev")
            .frozen("D2", "W2")
            .windows("W1", "D1", {1})
            .windows("W2", "D1", {2})
            .window(3, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
            .window(4, "W1", "D1", popup)
            .window(5, "W1", "D1",
                    [&](WindowRecord& w) {
                        // Made a pop-up like window 4 first, so the decoration mark is the only
                        // thing that can keep it out.
                        popup(w);
                        w.setDecoration(true);
                    })
            .window(6, "W1", "D1", [](WindowRecord& w) { w.kind = std::nullopt; })
            .windows("W1", "D2", {11})
            .windows("W2", "D2", {12})
            .build();
    const std::vector<OverviewDisplay> displays = L::layout(state);
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(cardWindows(displays[0]), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(cardWindows(displays[1]), std::vector<uint32_t>{12});  // frozen on Dev
}

TEST(OverviewLayout, GridPlacesItemsInEqualCellsAndCentresAShortLastRow) {
    struct Case {
        const char* name;
        std::vector<double> aspects;
        Rect rect;
        double spacing;
        std::vector<Rect> expected;
    };
    // The column count that gives the largest items wins. Three squares in 200 x 200 get 100 wide
    // in two columns but only about 67 in one or three, and the lone last item is centred at x 50.
    // Four squares in 1000 x 200 reach the full height of 200 in one row, 800 wide together, which
    // leaves 100 on each side.
    const std::vector<Case> cases{
        {"none", {}, Rect{0, 0, 100, 100}, 10, {}},
        {"one item, one column", {2}, Rect{0, 0, 100, 100}, 10, {{0, 25, 100, 50}}},
        // Two and three columns both give 100 x 100 cells: the tie keeps two.
        {"four equal items",
         {1, 1, 1, 1},
         Rect{0, 0, 300, 200},
         0,
         {{50, 0, 100, 100}, {150, 0, 100, 100}, {50, 100, 100, 100}, {150, 100, 100, 100}}},
        {"short last row centred",
         {1, 1, 1},
         Rect{0, 0, 200, 200},
         0,
         {{0, 0, 100, 100}, {100, 0, 100, 100}, {50, 100, 100, 100}}},
        {"four in a wide rect take one row",
         {1, 1, 1, 1},
         Rect{0, 0, 1000, 200},
         0,
         {{100, 0, 200, 200}, {300, 0, 200, 200}, {500, 0, 200, 200}, {700, 0, 200, 200}}},
        // The mean aspect 0.525 sets 50 x 95.2 cells; the narrow item keeps its own 0.05.
        {"narrow item keeps its aspect",
         {1, 0.05},
         Rect{0, 0, 100, 100},
         0,
         {{0, 25, 50, 50},
          {75 - 50 / 0.525 * 0.05 / 2, (100 - 50 / 0.525) / 2, 50 / 0.525 * 0.05, 50 / 0.525}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> rects = L::grid(c.aspects, c.rect, c.spacing);
        // Stops this test on a wrong count, because the loop below indexes both lists with the
        // same number.
        ASSERT_EQ(rects.size(), c.expected.size());
        for (std::size_t i = 0; i < rects.size(); ++i) expectNear(rects[i], c.expected[i]);
    }
}

TEST(OverviewLayout, CaptureSizeCoversTheTileInWholePixelsWithinBounds) {
    using Size = L::Size;
    using Pixels = L::PixelSize;
    struct Case {
        const char* name;
        Size window;
        Size tile;
        Pixels expected;
    };
    // Far beyond any integer type. Converting such a double to an integer is undefined in C++, so
    // the limits have to apply before the conversion.
    const double huge = 1e30;
    // A 1000 x 500 window over a 300 x 300 tile is scaled by the larger of 0.3 and 0.6, giving 600
    // x 300, so the tile is covered both ways. The thin window is scaled by 300, which keeps its
    // height at 300 and cuts its width to 16384. A tile with one side that is not finite gives 2 x
    // 2, whatever the other side is.
    const std::vector<Case> cases{
        {"no window size: the tile truncated", {0, 0}, {300.9, 299.5}, {300, 299}},
        {"tiny tile: at least 2", {0, 0}, {1.5, 0}, {2, 2}},
        {"covers both ways", {1000, 500}, {300, 300}, {600, 300}},
        {"halves away from zero", {9, 10}, {4.5, 5}, {5, 5}},
        // Not finite or out of range: never undefined, always within 2...16,384.
        {"NaN window takes the tile", {NAN, 500}, {300, 200}, {300, 200}},
        {"negative window takes the tile", {-10, 500}, {300, 200}, {300, 200}},
        {"infinite window takes the tile", {INFINITY, 500}, {300, 200}, {300, 200}},
        {"huge window", {huge, huge}, {300, 300}, {300, 300}},
        {"huge and thin window", {huge, 1}, {300, 300}, {16384, 300}},
        {"huge tile", {0, 0}, {huge, huge}, {16384, 16384}},
        {"NaN tile", {1000, 500}, {NAN, 300}, {2, 2}},
        {"infinite tile", {0, 0}, {INFINITY, 300}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(L::captureSize(c.window, c.tile), c.expected);
    }
}

TEST(OverviewLayout, ActiveWindowFallsBackToTheFirstWindow) {
    OverviewCard card;
    EXPECT_EQ(card.activeWindowID(), std::nullopt);
    card.windowIDs = {4, 5};
    // Index 1 picks window 5. Index 2 is one past the end and -1 lies before the start, and both
    // fall back to window 4.
    for (const auto& [index, expected] :
         {std::pair<int64_t, uint32_t>{1, 5}, {0, 4}, {2, 4}, {-1, 4}}) {
        card.activeIndex = index;
        EXPECT_EQ(card.activeWindowID(), expected) << index;
    }
}

TEST(OverviewLayout, DegenerateSizesStillGiveFiniteFrames) {
    // A loose window 0 wide, a floating container's window 0 wide, and a second display
    // whose visible frame has no area, holding a tiled tree and a loose window.
    DisplayLayout floating = testing::tiledLayout(std::nullopt);
    // With no tiled tree on D1, window 2 is reached only through the floating pane and window 1 as
    // a loose document, so both paths meet a width of 0.
    floating.floatingPane = leaf("F", {2});
    const auto zeroWide = [](WindowRecord& w) { w.frame.width = 0; };
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display(DisplayInfo{"D2", "Flat", Rect{1000, 0, 1000, 800},
                                                 Rect{1000, 25, 0, 0}, false})
                            .workspace("W1", "Main")
                            .layout("W1", "D1", floating)
                            .tree("W1", "D2", leaf("A", {3}))
                            .window(1, "W1", "D1", zeroWide)
                            .window(2, "W1", "D1", zeroWide)
                            .windows("W1", "D2", {3})
                            .window(4, "W1", "D2", zeroWide)
                            .build();
    const std::vector<OverviewDisplay> displays = L::layout(state);
    ASSERT_EQ(displays.size(), 2u);
    // Having no width does not remove a window from the overview; it still gets a card.
    EXPECT_EQ(cardWindows(displays[0]), (std::vector<uint32_t>{1, 2}));
    // Pane A has no area to be laid out in, so window 3 is left out, while loose window 4 still
    // gets a card on the canvas.
    EXPECT_EQ(cardWindows(displays[1]), std::vector<uint32_t>{4});  // no tiled card
    for (const OverviewDisplay& display : displays) {
        for (const OverviewCard& card : display.cards) {
            EXPECT_TRUE(isFinite(card.frame)) << display.displayUUID;
            for (const OverviewTile& tile : card.tiles) {
                EXPECT_TRUE(isFinite(tile.frame)) << tile.windowID;
                const Rect& window = state.windows.at(tile.windowID).frame;
                // Passes on the recorded size, zero widths included, together with the tile just
                // laid out, the two sizes a capture has to work from.
                const L::PixelSize pixels = L::captureSize({window.width, window.height},
                                                           {tile.frame.width, tile.frame.height});
                // The smaller side is held against the lower bound and the larger against the
                // upper, which covers both sides with two checks.
                EXPECT_GE(std::min(pixels.width, pixels.height), 2) << tile.windowID;
                EXPECT_LE(std::max(pixels.width, pixels.height), 16384) << tile.windowID;
            }
        }
        for (const OverviewSection& section : display.sections)
            EXPECT_TRUE(isFinite(section.frame)) << section.title;
    }
}

TEST(OverviewLayout, DisplayModelRoundTripsThroughJSONWithoutAbsentPanes) {
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .tree("W1", "D1", leaf("A", {1, 2}))
            .windows("W1", "D1", {1, 2})
            .window(7, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .build();
    const OverviewDisplay display = L::layout(state).front();
    ASSERT_EQ(display.cards.size(), 2u);
    auto text = encodeJSON(display);
    ASSERT_TRUE(text.ok());
    std::size_t paneKeys = 0;
    // Each search resumes one character after the last hit, so the loop moves on and counts every
    // occurrence.
    for (std::size_t at = text->find("\"paneID\""); at != std::string::npos;
         at = text->find("\"paneID\"", at + 1))
        ++paneKeys;
    // There are two cards but one key: the pop-up's card has no pane, and its key is left out, not
    // written as null.
    EXPECT_EQ(paneKeys, 1u);
    EXPECT_NE(text->find("\"sections\":[{\"title\":\"Pop-ups & dialogs\""), std::string::npos);
    auto back = decodeJSON<OverviewDisplay>(*text);
    ASSERT_TRUE(back.ok());
    // The missing key must read back as an unset pane for the two models to be equal.
    EXPECT_EQ(*back, display);
}

}  // namespace
}  // namespace orvane
