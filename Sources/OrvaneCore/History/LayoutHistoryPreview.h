#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Persistence/LayoutHistory.h"
#include "Protocol/SideEffect.h"

namespace orvane {

/// What restoring one layout-history entry onto the present desktop would do: the three
/// states, the effects that carry the restore out, small diagrams per workspace and display,
/// and counts that warn about windows, displays and pins that will not come back as saved.
/// Computed once from copies, outside the model lock; it is never updated, so a desktop or
/// an entry that changes in the meantime makes `prepareUndo` refuse.
struct LayoutHistoryPreview {
    /// One window drawn in a diagram.
    struct Tile {
        uint32_t id = 0;
        std::string app;
        Rect frame;
        /// The tab group holding the window, in tab order; `{id}` alone outside a tab bar.
        std::vector<uint32_t> tabs;

        bool operator==(const Tile&) const = default;
    };

    /// One workspace on one display in one state.
    struct Diagram {
        std::string name;
        bool shown = false;
        Rect bounds;  ///< the display's visible frame
        /// Ascending window number, except that the staged pane's shown window comes last.
        std::vector<Tile> tiles;
        /// Inactive tabs of the layout, ascending, without repeats.
        std::vector<uint32_t> hidden;

        /// The diagram of `workspace` on `display`, both values of `state`. A workspace
        /// without a layout for the state's displays is drawn from its windows' frames.
        static Diagram make(const OrvaneState& state, const Workspace& workspace,
                            const DisplayInfo& display);

        bool operator==(const Diagram&) const = default;
    };

    /// One workspace on one display across the three states; absent where that state lacks
    /// the workspace or the display.
    struct Row {
        std::string workspaceID;
        std::string displayName;
        std::optional<Diagram> current;
        std::optional<Diagram> saved;
        std::optional<Diagram> restored;
    };

    OrvaneState current;
    OrvaneState saved;
    OrvaneState restored;
    std::vector<SideEffect> effects;
    std::vector<Row> rows;
    /// Saved document windows of matching workspaces that are no longer open.
    int64_t missingCount = 0;
    std::vector<std::string> missingApps;
    /// Saved displays not connected now, in saved order.
    std::vector<std::string> offlineDisplays;
    /// Saved window numbers that now belong to another process or application.
    int64_t reusedCount = 0;
    /// Applications whose windows would leave their pinned workspace.
    std::vector<std::string> pinConflicts;
    int64_t matchingWorkspaceCount = 0;
    /// Saved documents of matching workspaces still open under the same number, process
    /// and application.
    int64_t matchingWindowCount = 0;

    static constexpr const char* desktopChanged = "The desktop changed. Preview the layout again.";
    static constexpr const char* entryChanged = "The history entry changed. Preview it again.";
    static constexpr const char* undoPointFailed =
        "Tindra could not save an undo point. Check the available disk space and try again.";

    /// Never fails. Pure.
    static LayoutHistoryPreview make(const OrvaneState& current, const OrvaneState& saved);

    /// The last check before `restored` is installed, and the undo point: none when the
    /// restore may go on (the live state has been archived as "before restore"), else the
    /// message to show, with nothing written. The caller holds the model lock around this
    /// call and the installation of `restored`.
    std::optional<std::string> prepareUndo(
        LayoutHistory& history, std::string_view entry, const OrvaneState& state,
        std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
};

}  // namespace orvane
