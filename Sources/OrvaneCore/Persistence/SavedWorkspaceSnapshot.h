#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONDate.h"
#include "Codec/JSONField.h"
#include "Model/OrvaneState.h"
#include "Model/SideTable.h"
#include "Model/Workspace.h"
#include "Persistence/SavedWindowSlot.h"

namespace orvane {

/// A named picture of the whole desktop model that can be loaded again later: every
/// workspace with all its layouts, the active workspace, the frozen displays with their
/// homes, and one slot per window in ascending window number.
struct SavedWorkspaceSnapshot {
    std::string name;  ///< as the caller gave it, not the file name stem
    Date savedAt;
    bool launchMissingApps = false;
    std::vector<Workspace> workspaces;
    std::string activeWorkspaceID;
    std::set<std::string> pinnedDisplayUUIDs;
    std::vector<SavedWindowSlot> slots;
    /// Display UUID to home workspace of each frozen display; absent rather than empty.
    std::optional<std::map<std::string, std::string>> frozenHomeWorkspaceIDs;

    /// The member-wise constructor: an empty map of frozen homes is stored absent.
    static SavedWorkspaceSnapshot make(
        std::string name, Date savedAt, bool launchMissingApps, std::vector<Workspace> workspaces,
        std::string activeWorkspaceID, std::set<std::string> pinnedDisplayUUIDs,
        std::vector<SavedWindowSlot> slots,
        std::map<std::string, std::string> frozenHomeWorkspaceIDs = {}) {
        SavedWorkspaceSnapshot snapshot{std::move(name),
                                        savedAt,
                                        launchMissingApps,
                                        std::move(workspaces),
                                        std::move(activeWorkspaceID),
                                        std::move(pinnedDisplayUUIDs),
                                        std::move(slots),
                                        std::nullopt};
        storeSideTable(snapshot.frozenHomeWorkspaceIDs, std::move(frozenHomeWorkspaceIDs));
        return snapshot;
    }

    /// The state's workspaces, active workspace and frozen displays as they are, and one slot
    /// per window record (of any kind) in ascending window number, with its fingerprint.
    /// Nothing else of the state is kept.
    static SavedWorkspaceSnapshot capturing(const OrvaneState& state, std::string name,
                                            Date savedAt, bool launchMissingApps);

    /// A copy under another name; the time and the launch flag stay.
    SavedWorkspaceSnapshot renamed(std::string newName) const;

    /// Same workspaces, active workspace, frozen displays, slots and frozen homes: what a
    /// load would bring back. The name, the time and the launch flag do not count.
    bool hasSameLayout(const SavedWorkspaceSnapshot& other) const;

    bool operator==(const SavedWorkspaceSnapshot&) const = default;

    static constexpr auto jsonFields() {
        using S = SavedWorkspaceSnapshot;
        return std::tuple{jsonField("name", &S::name),
                          jsonField("savedAt", &S::savedAt),
                          jsonField("launchMissingApps", &S::launchMissingApps),
                          jsonField("workspaces", &S::workspaces),
                          jsonField("activeWorkspaceID", &S::activeWorkspaceID),
                          jsonField("pinnedDisplayUUIDs", &S::pinnedDisplayUUIDs),
                          jsonField("slots", &S::slots),
                          jsonField("frozenHomeWorkspaceIDs", &S::frozenHomeWorkspaceIDs)};
    }
};

}  // namespace orvane
