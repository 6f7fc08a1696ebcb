#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "Support/UUIDSource.h"

namespace orvane {

/// The swipe's picture of every workspace on every display, kept between swipes. Work that
/// spans an await is validated instead of locked: a writer takes the workspace's ticket
/// before it starts and hands it to the store, and changing the display set renews every
/// ticket and the display epoch, so a picture made for an older display set or a removed
/// workspace is never stored. A value; the swipe controller keeps it on the main thread.
template <typename Picture>
class SwipePictureCache {
  public:
    struct Pictures {
        std::string ticket;
        std::map<std::string, Picture> frames;
        /// Displays whose picture in `frames` was composed rather than captured.
        std::set<std::string> composed;
    };

    const std::string& displayEpoch() const { return displayEpoch_; }
    const std::optional<std::set<std::string>>& connectedDisplays() const {
        return connectedDisplays_;
    }
    const std::map<std::string, Pictures>& entries() const { return entries_; }

    /// The workspace's ticket; an empty entry is made for a workspace that has none.
    std::string ticket(const std::string& workspaceID) {
        auto [entry, made] = entries_.try_emplace(workspaceID);
        if (made) entry->second.ticket = makeUUID();
        return entry->second.ticket;
    }

    /// Workspace to (display to picture).
    std::map<std::string, std::map<std::string, Picture>> frames() const {
        std::map<std::string, std::map<std::string, Picture>> result;
        for (const auto& [workspaceID, entry] : entries_) result.emplace(workspaceID, entry.frames);
        return result;
    }
    /// One workspace's pictures; none without an entry.
    const std::map<std::string, Picture>* frames(const std::string& workspaceID) const {
        auto entry = entries_.find(workspaceID);
        return entry == entries_.end() ? nullptr : &entry->second.frames;
    }

    /// The connected displays. A set other than the last one (and the first call, always)
    /// drops the pictures of displays not in it and renews the epoch and every ticket.
    void keepDisplays(const std::set<std::string>& displays) {
        if (connectedDisplays_ && *connectedDisplays_ == displays) return;
        connectedDisplays_ = displays;
        displayEpoch_ = makeUUID();
        for (auto& [workspaceID, entry] : entries_) {
            entry.ticket = makeUUID();
            std::erase_if(entry.frames, [&](const auto& f) { return !displays.count(f.first); });
            std::erase_if(entry.composed, [&](const auto& d) { return !displays.count(d); });
        }
    }

    /// Drops the entries of workspaces that no longer exist; the rest is untouched.
    void keepWorkspaces(const std::set<std::string>& workspaceIDs) {
        std::erase_if(entries_, [&](const auto& e) { return !workspaceIDs.count(e.first); });
    }

    /// A captured picture replaces whatever the display had. Dropped silently unless the
    /// ticket is the workspace's current one and the display is connected.
    void storeCapture(Picture picture, const std::string& workspaceID,
                      const std::string& displayUUID, const std::string& ticket) {
        Pictures* entry = accepting(workspaceID, displayUUID, ticket);
        if (!entry) return;
        entry->composed.erase(displayUUID);
        entry->frames.insert_or_assign(displayUUID, std::move(picture));
    }

    /// A composed picture, checked as `storeCapture`; it never replaces a captured one.
    void storeComposed(Picture picture, const std::string& workspaceID,
                       const std::string& displayUUID, const std::string& ticket) {
        Pictures* entry = accepting(workspaceID, displayUUID, ticket);
        if (!entry) return;
        if (entry->frames.count(displayUUID) && !entry->composed.count(displayUUID)) return;
        entry->composed.insert(displayUUID);
        entry->frames.insert_or_assign(displayUUID, std::move(picture));
    }

    /// Forgets the display's composed picture of the workspace; a captured one stays.
    void dropComposed(const std::string& workspaceID, const std::string& displayUUID) {
        auto entry = entries_.find(workspaceID);
        if (entry == entries_.end() || !entry->second.composed.erase(displayUUID)) return;
        entry->second.frames.erase(displayUUID);
    }

  private:
    Pictures* accepting(const std::string& workspaceID, const std::string& displayUUID,
                        const std::string& ticket) {
        auto entry = entries_.find(workspaceID);
        if (entry == entries_.end() || entry->second.ticket != ticket) return nullptr;
        if (connectedDisplays_ && !connectedDisplays_->count(displayUUID)) return nullptr;
        return &entry->second;
    }

    std::string displayEpoch_ = makeUUID();
    std::optional<std::set<std::string>> connectedDisplays_;
    std::map<std::string, Pictures> entries_;
};

}  // namespace orvane
