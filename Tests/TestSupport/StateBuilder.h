#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Model/OrvaneState.h"

namespace orvane::testing {

// Pane tree literals.
inline PaneNode leaf(std::string id, std::vector<uint32_t> windowIDs, int64_t activeIndex = 0) {
    return PaneNode::leaf(std::move(id), std::move(windowIDs), activeIndex);
}
inline PaneNode hsplit(std::string id, double ratio, PaneNode first, PaneNode second) {
    return PaneNode::split(std::move(id), SplitAxis::horizontal, ratio, std::move(first),
                           std::move(second));
}
inline PaneNode vsplit(std::string id, double ratio, PaneNode first, PaneNode second) {
    return PaneNode::split(std::move(id), SplitAxis::vertical, ratio, std::move(first),
                           std::move(second));
}

/// A tiled layout with that tree; its active pane is the given one, else the tree's
/// first leaf.
DisplayLayout tiledLayout(std::optional<PaneNode> root,
                          std::optional<std::string> activePaneID = std::nullopt);

/// A small state put together in a few lines. Displays come side by side, 1000 x 800 each
/// with a visible frame of 1000 x 775 below a 25-point menu bar; the first is main.
/// Layouts are stored under the topology key of all displays added, computed at `build()`.
/// The first workspace added is active unless `active` says otherwise.
///
///     OrvaneState state = StateBuilder()
///         .display("D1").workspace("W1", "Main")
///         .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3})))
///         .windows("W1", "D1", {1, 2, 3})
///         .build();
class StateBuilder {
  public:
    StateBuilder& display(std::string uuid);
    StateBuilder& display(DisplayInfo info);
    StateBuilder& workspace(std::string id, std::string name);
    StateBuilder& active(std::string workspaceID);
    /// The layout of a workspace on a display under the current topology key.
    StateBuilder& layout(std::string workspaceID, std::string displayUUID, DisplayLayout layout);
    /// A tiled layout holding the tree (see `tiledLayout`).
    StateBuilder& tree(std::string workspaceID, std::string displayUUID, PaneNode root,
                       std::optional<std::string> activePaneID = std::nullopt);
    /// A layout stored under another topology key.
    StateBuilder& layoutUnder(std::string topologyKey, std::string workspaceID,
                              std::string displayUUID, DisplayLayout layout);
    /// Document windows of that workspace on that display, at a 400 x 300 frame on it.
    StateBuilder& windows(std::string workspaceID, std::string displayUUID,
                          std::vector<uint32_t> ids);
    /// One window, adjusted by `edit` after it was made like those of `windows`.
    StateBuilder& window(uint32_t id, std::string workspaceID, std::string displayUUID,
                         const std::function<void(WindowRecord&)>& edit = {});
    StateBuilder& frozen(std::string displayUUID, std::string homeWorkspaceID);
    StateBuilder& checkpointFrozen(bool value = true);

    OrvaneState build() const;

  private:
    OrvaneState state_;
    bool activeSet_ = false;
    std::vector<std::tuple<std::string, std::string, DisplayLayout>> layouts_;
};

/// The display `StateBuilder::display(uuid)` would add at that position (0, 1, ...).
DisplayInfo builderDisplay(std::string uuid, int position);

/// The state's window records as a live snapshot would report them, less those `leaving`.
std::vector<WindowRecord> observed(const OrvaneState& state, std::set<uint32_t> leaving = {});

}  // namespace orvane::testing
