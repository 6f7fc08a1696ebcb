/*
 * Assembles a new window record from separately supplied values, leaving the fields it takes no
 * argument for at their defaults.
 */
#include "Model/WindowRecord.h"

namespace orvane {

WindowRecord WindowRecord::make(uint32_t id, int32_t pid, std::string bundleID, std::string appName,
                                std::string title, std::optional<std::string> documentPath,
                                Rect frame, std::string displayUUID, std::string workspaceID,
                                bool pinnedAllWorkspaces, bool isFloating,
                                std::optional<WindowKind> kind,
                                std::optional<uint32_t> ownerWindowID, bool isMinimized,
                                bool isNativeFullScreen) {
    WindowRecord record;
    record.id = id;
    record.pid = pid;
    // The strings arrive by value and are moved on, so a caller that passes temporaries pays for
    // no copy.
    record.bundleID = std::move(bundleID);
    record.appName = std::move(appName);
    record.title = std::move(title);
    record.documentPath = std::move(documentPath);
    record.frame = frame;
    record.displayUUID = std::move(displayUUID);
    record.workspaceID = std::move(workspaceID);
    record.pinnedAllWorkspaces = pinnedAllWorkspaces;
    record.isFloating = isFloating;
    record.kind = kind;
    record.ownerWindowID = ownerWindowID;
    // The setters store false as absent. Assigning false directly would read the same but make the
    // record unequal to one whose flag was never set.
    record.setMinimized(isMinimized);
    record.setNativeFullScreen(isNativeFullScreen);
    return record;
}

}  // namespace orvane
