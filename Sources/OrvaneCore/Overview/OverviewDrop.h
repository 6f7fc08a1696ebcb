#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Model/OrvaneState.h"
#include "Overview/OverviewCard.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// Where a window dragged in the Overview was dropped, and the ordinary commands that carry
/// the drop out. A drop is all or nothing: its commands are tried one after the other on
/// copies of the state, and only a list that the reducer accepts in full and that leaves the
/// window where it was dropped is handed out. The caller sends them later through the normal
/// request road, where each is judged again against the state of that moment.
struct OverviewDrop {
    /// Onto the card of a pane.
    struct Pane {
        std::string paneID;
        bool operator==(const Pane&) const = default;
    };
    /// Onto a workspace pill of the strip.
    struct Workspace {
        std::string workspaceID;
        bool operator==(const Workspace&) const = default;
    };
    /// Onto a display showing a workspace: into a pane of it, or onto the display itself.
    struct Location {
        std::string workspaceID;
        std::string displayUUID;
        std::optional<std::string> paneID;
        bool operator==(const Location&) const = default;
    };

    std::variant<Pane, Workspace, Location> target;

    static OverviewDrop pane(std::string paneID) { return {Pane{std::move(paneID)}}; }
    static OverviewDrop workspace(std::string workspaceID) {
        return {Workspace{std::move(workspaceID)}};
    }
    static OverviewDrop location(std::string workspaceID, std::string displayUUID,
                                 std::optional<std::string> paneID) {
        return {Location{std::move(workspaceID), std::move(displayUUID), std::move(paneID)}};
    }

    /// The drop onto a card under the pointer: its pane, unless the card is a loose window's
    /// or already holds the window.
    static std::optional<OverviewDrop> group(uint32_t windowID, const OverviewCard& over);

    /// `moveWindow`, `moveTabToPane` or `moveTabToDisplay` commands, at most two, in the order
    /// to send them; empty when the drop cannot be carried out in full. `state` is only read.
    std::vector<OrvaneCommand> commands(uint32_t windowID, const OrvaneState& state) const;
    /// The one command of a drop that needs exactly one.
    std::optional<OrvaneCommand> command(uint32_t windowID, const OrvaneState& state) const;

    bool operator==(const OverviewDrop&) const = default;
};

}  // namespace orvane
