/*
 * Checks the left-button and scroll decisions of FourFingerInputPolicy against two tables. Every
 * row gets a fresh policy, which a helper first drives into the row's starting state through
 * ordinary inputs. One decide call follows, and its action and the state it leaves are compared
 * with the row. The two kinds of state are also held apart: button rows expect scroll swallowing
 * to stay off, and scroll rows expect the drag state to stay at none.
 */
#include "Gestures/FourFingerInputPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

using Policy = FourFingerInputPolicy;
using Action = Policy::Action;
using Drag = Policy::Drag;
using Input = Policy::Input;

/// Puts a fresh policy into a drag state by the inputs that lead there.
Policy withDrag(Drag drag) {
    // The state is reached through decide alone, so a broken mouse-down rule already shows here,
    // before the tested input runs.
    Policy policy;
    switch (drag) {
        case Drag::none:
            break;
        case Drag::holding:
            policy.decide(Input::mouseDown(), false, 3);
            break;
        case Drag::delivered:
            policy.decide(Input::mouseDown(), false, 0);
            break;
        case Drag::swallowing:
            policy.decide(Input::mouseDown(), true, 4);
            break;
    }
    // An EXPECT fits here because an ASSERT cannot be used in a function that returns a value;
    // after a failed setup the row still runs.
    EXPECT_EQ(policy.dragState(), drag);
    return policy;
}

Policy withScrollSwallowed(bool swallowing) {
    Policy policy;
    // One owned scroll that is not an end switches swallowing on; without it the policy must start
    // with swallowing off.
    if (swallowing) policy.decide(Input::scroll(false, false), true, 4);
    EXPECT_EQ(policy.isSwallowingScroll(), swallowing);
    return policy;
}

TEST(FourFingerInputPolicy, LeftButtonDecisionTable) {
    struct Row {
        Input input;
        Drag from;
        bool owned;
        int touches;
        Action action;
        Drag to;
    };
    const Drag all[] = {Drag::none, Drag::holding, Drag::delivered, Drag::swallowing};
    std::vector<Row> rows;
    // A mouse-down is judged afresh whatever drag came before: owned drops it, otherwise 2 touches
    // pass and 3 touches hold.
    for (Drag from : all) {
        rows.push_back({Input::mouseDown(), from, true, 4, Action::drop, Drag::swallowing});
        rows.push_back({Input::mouseDown(), from, false, 2, Action::pass, Drag::delivered});
        rows.push_back({Input::mouseDown(), from, false, 3, Action::hold, Drag::holding});
        // Here the loop variable only varies ownership: owned on the first pass, not owned on the
        // other three, always starting from none.
        rows.push_back(
            {Input::mouseDragged(), Drag::none, from == Drag::none, 0, Action::pass, Drag::none});
    }
    // Ownership gained in mid-drag discards a press still held back, but has to end one already
    // delivered. A mouse-up leads to none from each state, and an expired hold changes only the
    // holding state.
    const Row fixed[] = {
        {Input::mouseDragged(), Drag::holding, true, 4, Action::discardHeld, Drag::swallowing},
        {Input::mouseDragged(), Drag::holding, false, 3, Action::hold, Drag::holding},
        {Input::mouseDragged(), Drag::delivered, true, 4, Action::endDeliveredDrag,
         Drag::swallowing},
        {Input::mouseDragged(), Drag::delivered, false, 0, Action::pass, Drag::delivered},
        {Input::mouseDragged(), Drag::swallowing, false, 0, Action::drop, Drag::swallowing},
        {Input::mouseDragged(), Drag::swallowing, true, 4, Action::drop, Drag::swallowing},
        {Input::mouseUp(), Drag::none, true, 4, Action::pass, Drag::none},
        {Input::mouseUp(), Drag::holding, true, 4, Action::replayHeld, Drag::none},
        {Input::mouseUp(), Drag::holding, false, 3, Action::replayHeld, Drag::none},
        {Input::mouseUp(), Drag::delivered, true, 4, Action::pass, Drag::none},
        {Input::mouseUp(), Drag::swallowing, false, 0, Action::drop, Drag::none},
        {Input::holdExpired(), Drag::none, true, 4, Action::pass, Drag::none},
        {Input::holdExpired(), Drag::delivered, true, 4, Action::pass, Drag::delivered},
        {Input::holdExpired(), Drag::swallowing, false, 0, Action::pass, Drag::swallowing},
        {Input::holdExpired(), Drag::holding, true, 4, Action::discardHeld, Drag::swallowing},
        {Input::holdExpired(), Drag::holding, false, 3, Action::replayHeld, Drag::delivered},
    };
    rows.insert(rows.end(), std::begin(fixed), std::end(fixed));
    for (const Row& row : rows) {
        Policy policy = withDrag(row.from);
        // Enum values are printed as numbers, so a failing row can be found by its kind, state,
        // ownership and touch count.
        const std::string label = "kind " + std::to_string(static_cast<int>(row.input.kind)) +
                                  " from " + std::to_string(static_cast<int>(row.from)) +
                                  " owned " + std::to_string(row.owned) + " touches " +
                                  std::to_string(row.touches);
        EXPECT_EQ(policy.decide(row.input, row.owned, row.touches), row.action) << label;
        EXPECT_EQ(policy.dragState(), row.to) << label;
        EXPECT_FALSE(policy.isSwallowingScroll()) << label;
    }
}

TEST(FourFingerInputPolicy, ScrollDecisionTable) {
    struct Row {
        bool swallowing;
        bool owned;
        bool isEnd;
        bool startsNew;
        Action action;
        bool swallowingAfter;
    };
    // Without ownership, a scroll that starts anew clears the swallowing, while one that does not
    // keeps it: a non-end is dropped and an end passes. An end passes even while owned.
    const Row rows[] = {
        {false, true, false, true, Action::drop, true},
        {false, true, true, false, Action::pass, true},
        {true, true, false, true, Action::drop, true},
        {false, false, false, false, Action::pass, false},
        {false, false, true, true, Action::pass, false},
        {true, false, false, true, Action::pass, false},
        {true, false, true, true, Action::pass, false},
        {true, false, false, false, Action::drop, true},
        {true, false, true, false, Action::pass, true},
    };
    for (const Row& row : rows) {
        Policy policy = withScrollSwallowed(row.swallowing);
        // Four digits in column order: "1001" is swallowing, not owned, no end, starts new.
        const std::string label = std::to_string(row.swallowing) + std::to_string(row.owned) +
                                  std::to_string(row.isEnd) + std::to_string(row.startsNew);
        EXPECT_EQ(policy.decide(Input::scroll(row.isEnd, row.startsNew), row.owned, 4), row.action)
            << label;
        EXPECT_EQ(policy.isSwallowingScroll(), row.swallowingAfter) << label;
        EXPECT_EQ(policy.dragState(), Drag::none) << label;
    }
}

}  // namespace
}  // namespace orvane
