/*
 * Checks two variant types by value: StateError, whose descriptions are compared word for word,
 * and SideEffect, whose equality must look at the case as well as the payload. Both tests build
 * temporaries and compare them, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Protocol/SideEffect.h"
#include "Protocol/StateError.h"

namespace orvane {
namespace {

TEST(StateError, Messages) {
    using namespace stateErrors;
    struct Case {
        StateError error;
        const char* message;
    };
    // Names enter the text unquoted and untrimmed: an empty one leaves a trailing space, and "
    // Work " gives two spaces after the colon.
    const Case cases[] = {
        {WorkspaceNotFound{"Dev"}, "Workspace not found: Dev"},
        {WorkspaceNotFound{""}, "Workspace not found: "},
        {WindowNotFound{4294967295u}, "Window not found: 4294967295"},
        {WindowNotFound{0}, "Window not found: 0"},
        {DisplayNotFound{"D-1"}, "Display not found: D-1"},
        {SavedWorkspaceNotFound{" Work "}, "Saved workspace not found:  Work "},
        {InvalidArgument{"A voice word needs text"}, "A voice word needs text"},
        {InvalidArgument{""}, ""},
        {CannotDeleteLastWorkspace{}, "Cannot delete the last remaining workspace"},
    };
    for (const auto& [error, message] : cases) EXPECT_EQ(errorDescription(error), message);
    EXPECT_NE(StateError{WorkspaceNotFound{"x"}}, StateError{DisplayNotFound{"x"}});
}

TEST(SideEffect, EqualityIsByCaseAndPayload) {
    using namespace effects;
    EXPECT_NE((SideEffect{ParkWindows{{1, 2}}}), (SideEffect{ParkWindows{{2, 1}}}));
    EXPECT_NE((SideEffect{ParkWindows{{1}}}), (SideEffect{UnparkWindows{{1}}}));
    EXPECT_EQ(SideEffect{PersistCheckpoint{}}, SideEffect{PersistCheckpoint{}});
    // 0.0 and -0.0 are equal as doubles, so these frames match; comparing their bytes would tell
    // them apart.
    EXPECT_EQ((SideEffect{SetWindowFrame{7, Rect{0.0, 1, 2, 3}}}),
              (SideEffect{SetWindowFrame{7, Rect{-0.0, 1, 2, 3}}}));
    EXPECT_NE((SideEffect{FocusWindow{7}}), (SideEffect{CloseWindow{7}}));

    std::vector<SideEffect> list{FocusWindow{1}, PersistCheckpoint{}};
    EXPECT_NE(std::find(list.begin(), list.end(), SideEffect{PersistCheckpoint{}}), list.end());
}

}  // namespace
}  // namespace orvane
