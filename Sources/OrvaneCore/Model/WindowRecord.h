/*
 * Keeps what is known about one window as plain values and answers questions derived from them.
 * Each optional flag has a getter that reads absent as false and a setter that stores false as
 * absent. The predicates build on those getters, on `kind` and on the owner, and hold no state of
 * their own. Equality and the JSON field list work on the stored members directly, so both depend
 * on flags being written through the setters.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"
#include "Model/SideTable.h"
#include "Model/SizeConstraints.h"
#include "Model/WindowKind.h"

namespace orvane {

/// One managed window. Its identity is `id`, the window server's number.
struct WindowRecord {
    uint32_t id = 0;
    int32_t pid = 0;
    std::string bundleID;
    std::string appName;
    std::string title;
    std::optional<std::string> documentPath;
    Rect frame;
    std::string displayUUID;
    std::string workspaceID;
    // This flag and the next are plain bools: false is a stored value here, not an absent one.
    bool pinnedAllWorkspaces = false;
    bool isFloating = false;
    std::optional<WindowKind> kind;  ///< absent while unclassified
    std::optional<uint32_t> ownerWindowID;
    // Absent and present but without limits are different values to `operator==`, although both
    // mean that no limit is known.
    std::optional<SizeConstraints> sizeConstraints;
    // From here to `decoration`, write through the setters: a stored false reads like an absent
    // flag but compares unequal to it.
    std::optional<bool> minimized;
    std::optional<bool> nativeFullScreen;
    std::optional<bool> userFullScreen;
    std::optional<bool> settled;
    std::optional<bool> decoration;
    std::optional<std::string> floatHomePaneID;
    std::optional<uint32_t> nativeTabPredecessor;

    /// The record as first seen: the two flags go through their views, the learned and
    /// later-set fields start absent.
    static WindowRecord make(uint32_t id, int32_t pid, std::string bundleID, std::string appName,
                             std::string title, std::optional<std::string> documentPath, Rect frame,
                             std::string displayUUID, std::string workspaceID,
                             bool pinnedAllWorkspaces, bool isFloating,
                             std::optional<WindowKind> kind, std::optional<uint32_t> ownerWindowID,
                             bool isMinimized = false, bool isNativeFullScreen = false);

    bool isMinimized() const { return flagView(minimized); }
    void setMinimized(bool value) { storeFlag(minimized, value); }
    bool isNativeFullScreen() const { return flagView(nativeFullScreen); }
    void setNativeFullScreen(bool value) { storeFlag(nativeFullScreen, value); }
    bool isInUserFullScreen() const { return flagView(userFullScreen); }
    void setInUserFullScreen(bool value) { storeFlag(userFullScreen, value); }
    bool hasSettledInContainer() const { return flagView(settled); }
    void setSettledInContainer(bool value) { storeFlag(settled, value); }
    bool isDecoration() const { return flagView(decoration); }
    void setDecoration(bool value) { storeFlag(decoration, value); }

    /// Minimised or in user full screen; the system's own full screen alone is not away.
    bool isAway() const { return isMinimized() || isInUserFullScreen(); }
    // An absent `kind` equals no enumerator, so an unclassified window is not a document and
    // cannot be a tab.
    bool isDocument() const { return kind == WindowKind::document; }
    bool canBeTab() const { return isDocument(); }
    /// A document, or a transient window without an owner.
    bool isTopLevel() const {
        // The owner matters only for transient windows; a document with an owner stays top level.
        // An unclassified window fails both tests. Only the presence of an owner is tested, so a
        // stored owner number of 0 counts as one.
        return kind == WindowKind::document || (kind == WindowKind::transient && !ownerWindowID);
    }

    bool operator==(const WindowRecord&) const = default;

    // Equality picks up a new member by itself, but this list does not: a member added above needs
    // its own entry here to be described to the codec.
    static constexpr auto jsonFields() {
        using W = WindowRecord;
        return std::tuple{
            jsonField("id", &W::id),
            jsonField("pid", &W::pid),
            jsonField("bundleID", &W::bundleID),
            jsonField("appName", &W::appName),
            jsonField("title", &W::title),
            jsonPathField("documentPath", &W::documentPath),
            jsonField("frame", &W::frame),
            jsonField("displayUUID", &W::displayUUID),
            jsonField("workspaceID", &W::workspaceID),
            jsonField("pinnedAllWorkspaces", &W::pinnedAllWorkspaces),
            jsonField("isFloating", &W::isFloating),
            jsonField("kind", &W::kind),
            jsonField("ownerWindowID", &W::ownerWindowID),
            jsonField("sizeConstraints", &W::sizeConstraints),
            jsonField("minimized", &W::minimized),
            jsonField("nativeFullScreen", &W::nativeFullScreen),
            jsonField("userFullScreen", &W::userFullScreen),
            jsonField("settled", &W::settled),
            jsonField("decoration", &W::decoration),
            jsonField("floatHomePaneID", &W::floatHomePaneID),
            jsonField("nativeTabPredecessor", &W::nativeTabPredecessor),
        };
    }
};

}  // namespace orvane
