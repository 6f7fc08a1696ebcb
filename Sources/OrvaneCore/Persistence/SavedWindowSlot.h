#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"
#include "Model/WindowFingerprint.h"

namespace orvane {

/// One window of a saved layout: what finds it again among the live windows, and where it
/// was. `paneID` and `tabIndex` are carried for the file format; nothing fills or reads them.
struct SavedWindowSlot {
    WindowFingerprint fingerprint;
    std::string displayUUID;
    std::string workspaceID;
    Rect frame;
    bool pinnedAllWorkspaces = false;
    std::optional<std::string> paneID;
    std::optional<int64_t> tabIndex;
    std::optional<uint32_t> windowID;  ///< the window number at capture time

    bool operator==(const SavedWindowSlot&) const = default;

    static constexpr auto jsonFields() {
        using S = SavedWindowSlot;
        return std::tuple{jsonField("fingerprint", &S::fingerprint),
                          jsonField("displayUUID", &S::displayUUID),
                          jsonField("workspaceID", &S::workspaceID),
                          jsonField("frame", &S::frame),
                          jsonField("pinnedAllWorkspaces", &S::pinnedAllWorkspaces),
                          jsonField("paneID", &S::paneID),
                          jsonField("tabIndex", &S::tabIndex),
                          jsonField("windowID", &S::windowID)};
    }
};

}  // namespace orvane
