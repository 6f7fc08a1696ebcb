#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::describe;
using testing::DeterministicIDs;
using testing::leaf;
using testing::StateBuilder;

/// Replays commands through the reducer entry, each on the state the one before left, and
/// prints each command's effects.
std::vector<std::string> replay(OrvaneState& state, const std::vector<OrvaneCommand>& commands) {
    std::vector<std::string> lines;
    for (const OrvaneCommand& command : commands) {
        ReduceResult result = checkedReduce(state, command);
        if (!result.ok()) {
            lines.push_back(errorDescription(result.error()));
            continue;
        }
        lines.push_back(describe(result->effects));
        state = std::move(result).value().state;
    }
    return lines;
}

TEST(PaneSession, SplitResizeZoomCentreAndTidy) {
    DeterministicIDs ids;
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .tree("W1", "D1", leaf("A", {1, 2}))
                            .windows("W1", "D1", {1, 2})
                            .build();
    const std::string pane = ids.uuid(1);
    const std::string split = ids.uuid(2);
    const std::vector<std::string> lines = replay(
        state,
        {commands::SplitPaneWithWindow{2, "A", SplitEdge::right}, commands::ResizePane{split, 0.95},
         commands::ToggleZoomPane{"D1", pane}, commands::ToggleCenterPane{"D1", "A", 0.75},
         commands::ToggleZoomPane{"D1", std::nullopt}, commands::ToggleCenterPane{"D1", "A", 0.3},
         commands::ResizeCenteredPane{"D1", 300, 200}, commands::TidyAllDisplays{},
         commands::SetDisplayMode{"D9", DisplayMode::tiled}});
    const std::vector<std::string> expected{
        // The new pane takes the right half; A keeps window 1.
        "unpark[1,2] frame1(0,25,495,775) frame2(505,25,495,775) focus2 bars[] checkpoint",
        // 0.95 is stored as 0.85; the engine rounds the frames.
        "frame1(0,25,842,775) frame2(852,25,148,775) bars[] checkpoint",
        "unpark[2] frame2(0,25,1000,775) park[1] bars[] checkpoint",
        // A zoomed display has no stage.
        "", "unpark[1,2] frame1(0,25,842,775) frame2(852,25,148,775) bars[] checkpoint",
        // 0.3 is raised to half the visible frame: 500 x 388 (387.5 rounded away from zero).
        // A pane of one tab has no tab bar, so the pass finds no window to focus by it.
        "unpark[1,2] frame1(250,219,500,388) frame2(852,25,148,775) bars[]",
        "unpark[1,2] frame1(260,253,480,320) frame2(852,25,148,775) bars[]",
        "archive(before tidy) unpark[1,2] frame1(0,25,842,775) frame2(852,25,148,775) bars[] "
        "checkpoint",
        "Display not found: D9"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace orvane
