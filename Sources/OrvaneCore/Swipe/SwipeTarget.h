#pragma once

#include <optional>
#include <string>

#include "Model/OrvaneState.h"

namespace orvane {

/// Which way the fingers move: `left` brings in the next workspace of the list, `right`
/// the previous one.
enum class SwipeDirection { left, right };

/// Where a swipe goes. Without `toWorkspaceID` (past either end of the list) the swipe
/// still shows, rubber-bands and never commits.
struct SwipeTarget {
    std::string fromWorkspaceID;
    std::optional<std::string> toWorkspaceID;
    bool operator==(const SwipeTarget&) const = default;
};

/// The target of a swipe from the active workspace of `state`; none when the active
/// workspace is not in the list. Pure.
std::optional<SwipeTarget> swipeTarget(const OrvaneState& state, SwipeDirection direction);

}  // namespace orvane
