/*
 * Tests how dropping a window in the overview turns into commands. Each case builds a desktop,
 * asks a drop for its commands and compares them, as text and in order, with the expected list; an
 * empty list means the drop does nothing. A window from another workspace is moved to the target
 * workspace first, and a second command follows only if that move does not already put it in the
 * right place. A last test covers which cards accept a drop at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Overview/OverviewDrop.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// Main (active): on D1 pane A with tabs 1 and 2 beside pane B with 4, pop-up 7 loose; D2
/// empty. Dev: pane C with 3 on D1. Ops: window 8 on D2, in no tree.
StateBuilder desktop() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("1", "Main")
        .workspace("2", "Dev")
        .workspace("3", "Ops")
        .tree("1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {4})))
        .tree("2", "D1", leaf("C", {3}))
        .windows("1", "D1", {1, 2, 4})
        .window(3, "2", "D1")
        .window(7, "1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
        .window(8, "3", "D2");
}

// Keeps the order of the commands, which matters: a window must join the workspace before it can
// go to one of its panes.
Lines texts(const std::vector<OrvaneCommand>& list) {
    Lines lines;
    for (const OrvaneCommand& command : list) lines.push_back(testing::commandText(command));
    return lines;
}

std::string moveWindow(uint32_t id, const std::string& workspace) {
    return testing::commandText(commands::MoveWindow{id, workspace});
}
std::string toPane(uint32_t id, const std::string& pane) {
    return testing::commandText(commands::MoveTabToPane{id, pane, std::nullopt});
}
std::string toDisplay(uint32_t id, const std::string& display) {
    return testing::commandText(commands::MoveTabToDisplay{id, display});
}

TEST(OverviewDrop, DropsBecomeTheCommandsThatPutTheWindowThere) {
    const std::function<StateBuilder()> plain = desktop;
    // Window 9 is in no tree, but as a document shown on D2 it keeps that display from counting as
    // empty.
    const std::function<StateBuilder()> documentOnD2 = [] {
        return desktop().windows("1", "D2", {9});
    };
    // D2 has no tiled tree and the floating pane holds no windows, yet the container alone is
    // enough to refuse the drop.
    const std::function<StateBuilder()> containerOnD2 = [] {
        DisplayLayout layout = testing::tiledLayout(std::nullopt);
        layout.floatingPane = leaf("F", {});
        return desktop().layout("1", "D2", layout);
    };
    // The same pane name stands in the trees of both displays, so "B" no longer names one place.
    // The drop is refused even when the location names the display.
    const std::function<StateBuilder()> paneOnBothDisplays = [] {
        return desktop().tree("1", "D2", leaf("B", {9})).windows("1", "D2", {9});
    };
    using D = OverviewDrop;
    struct Case {
        const char* name;
        std::function<StateBuilder()> fixture;
        OverviewDrop drop;
        uint32_t window;
        Lines expected;
    };
    // Window 3 starts in Dev. Dropped on pane B it first moves to workspace 1, where it lands in
    // the active pane A, and then goes on to B; dropped on A the first move is enough. Window 8 is
    // on D2 already, so changing its workspace completes the drop. Pop-up 7 can change workspace
    // but is refused by panes and empty displays.
    const std::vector<Case> cases{
        {"own pill", plain, D::workspace("1"), 1, {}},
        {"missing pill", plain, D::workspace("9"), 1, {}},
        {"other pill", plain, D::workspace("2"), 1, {moveWindow(1, "2")}},
        {"pop-up on a pill", plain, D::workspace("2"), 7, {moveWindow(7, "2")}},
        {"unknown window", plain, D::pane("B"), 99, {}},
        {"pop-up on a pane", plain, D::pane("B"), 7, {}},
        {"pop-up on an empty display", plain, D::location("1", "D2", std::nullopt), 7, {}},
        {"display showing another workspace", plain, D::location("2", "D1", "C"), 3, {}},
        {"unknown display", plain, D::location("1", "D9", std::nullopt), 1, {}},
        {"pane that is not shown", plain, D::pane("C"), 1, {}},
        {"own pane", plain, D::pane("A"), 1, {}},
        {"other pane of the display", plain, D::pane("B"), 1, {toPane(1, "B")}},
        {"other pane by location", plain, D::location("1", "D1", "B"), 2, {toPane(2, "B")}},
        {"other workspace onto a pane",
         plain,
         D::pane("B"),
         3,
         {moveWindow(3, "1"), toPane(3, "B")}},
        // Moving it to Main already puts it into Main's active pane A.
        {"other workspace onto the pane it joins", plain, D::pane("A"), 3, {moveWindow(3, "1")}},
        {"empty display", plain, D::location("1", "D2", std::nullopt), 1, {toDisplay(1, "D2")}},
        {"other workspace onto an empty display",
         plain,
         D::location("1", "D2", std::nullopt),
         3,
         {moveWindow(3, "1"), toDisplay(3, "D2")}},
        {"other workspace already on that display",
         plain,
         D::location("1", "D2", std::nullopt),
         8,
         {moveWindow(8, "1")}},
        {"display showing a document", documentOnD2, D::location("1", "D2", std::nullopt), 1, {}},
        {"display with a floating container",
         containerOnD2,
         D::location("1", "D2", std::nullopt),
         1,
         {}},
        {"pane on two displays", paneOnBothDisplays, D::pane("B"), 1, {}},
        {"pane on two displays by location",
         paneOnBothDisplays,
         D::location("1", "D1", "B"),
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrvaneState state = c.fixture().build();
        const OrvaneState before = state;
        const std::vector<OrvaneCommand> list = c.drop.commands(c.window, state);
        EXPECT_EQ(texts(list), c.expected);
        // The single-command form has a value just when the list holds exactly one command. A drop
        // that needs two gives nullopt here, the same as one that does nothing, so callers cannot
        // tell those apart by it.
        EXPECT_EQ(c.drop.command(c.window, state).has_value(), c.expected.size() == 1);
        EXPECT_EQ(state, before);
    }
}

TEST(OverviewDrop, ACardIsADropTargetUnlessItIsLooseOrHoldsTheWindow) {
    // The first two fields decide the outcome: the pane's name, unset for a loose card, and the
    // windows it holds.
    OverviewCard pane{"B", {4}, 0, {}, {}};
    OverviewCard own{"A", {1, 2}, 0, {}, {}};
    OverviewCard loose{std::nullopt, {9}, 0, {}, {}};
    EXPECT_EQ(OverviewDrop::group(1, pane), OverviewDrop::pane("B"));
    // Window 1 is already a tab of pane A, so dropping it there would change nothing.
    EXPECT_EQ(OverviewDrop::group(1, own), std::nullopt);
    EXPECT_EQ(OverviewDrop::group(1, loose), std::nullopt);
}

}  // namespace
}  // namespace orvane
