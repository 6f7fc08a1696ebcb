/*
 * Builds snapshots from the live model, copies them under new names and compares them. capturing
 * flattens the window table into records, fingerprints them together and hands one slot per record
 * to make, which stores an empty map of frozen homes as absent.
 */
#include "Persistence/SavedWorkspaceSnapshot.h"

#include "Persistence/WindowMatcher.h"

namespace orvane {

SavedWorkspaceSnapshot SavedWorkspaceSnapshot::capturing(const OrvaneState& state, std::string name,
                                                         Date savedAt, bool launchMissingApps) {
    // The table yields its records in ascending window number.
    std::vector<WindowRecord> records;
    records.reserve(state.windows.size());
    for (const auto& [id, record] : state.windows) records.push_back(record);
    // Fingerprinted in one call because an ordinal is a window's rank among all windows of its
    // app.
    auto fingerprints = WindowMatcher::fingerprints(records);

    std::vector<SavedWindowSlot> slots;
    slots.reserve(records.size());
    for (const auto& record : records) {
        slots.push_back(SavedWindowSlot{
            std::move(fingerprints.at(record.id)), record.displayUUID, record.workspaceID,
            record.frame, record.pinnedAllWorkspaces, std::nullopt, std::nullopt, record.id});
    }
    return make(std::move(name), savedAt, launchMissingApps, state.workspaces,
                state.activeWorkspaceID, state.pinnedDisplayUUIDs, std::move(slots),
                state.frozenHomeWorkspaceIDs());
}

SavedWorkspaceSnapshot SavedWorkspaceSnapshot::renamed(std::string newName) const {
    SavedWorkspaceSnapshot copy = *this;
    copy.name = std::move(newName);
    // The copy bypasses make, so its rule is applied again here; otherwise an empty map would
    // compare unequal to an absent one.
    if (copy.frozenHomeWorkspaceIDs && copy.frozenHomeWorkspaceIDs->empty())
        copy.frozenHomeWorkspaceIDs.reset();
    return copy;
}

bool SavedWorkspaceSnapshot::hasSameLayout(const SavedWorkspaceSnapshot& other) const {
    // Slots compare whole, so a changed title, frame or window number also counts as a different
    // layout.
    return workspaces == other.workspaces && activeWorkspaceID == other.activeWorkspaceID &&
           pinnedDisplayUUIDs == other.pinnedDisplayUUIDs && slots == other.slots &&
           frozenHomeWorkspaceIDs == other.frozenHomeWorkspaceIDs;
}

}  // namespace orvane
