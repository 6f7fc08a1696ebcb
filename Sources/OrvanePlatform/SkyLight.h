#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

using ConnectionID = std::int32_t;
using SpaceID = std::uint64_t;

/// The private window-server entry points the system's space and change-notification code
/// calls, found by name when the framework is loaded. An entry the framework lacks is an
/// empty function: callers test each one, as they would test a symbol lookup. The functions
/// stay valid for the life of the backend that gave them.
struct SkyLight {
    /// Called with the notification type (808, 815, 1325, 1326, ...) on the main queue.
    using NotifyProc = std::function<void(std::uint32_t type)>;

    /// "SLSMainConnectionID": the program's main connection.
    std::function<ConnectionID()> mainConnectionID;
    /// "SLSRegisterConnectionNotifyProc": registers `proc` for one notification type;
    /// 0 is success. Registrations last for the life of the backend.
    std::function<std::int32_t(ConnectionID, NotifyProc proc, std::uint32_t type)>
        registerConnectionNotifyProc;
    /// "SLSRequestNotificationsForWindows": asks for change notifications of exactly these
    /// windows (null and 0 for none); replaces the previous request.
    std::function<std::int32_t(ConnectionID, const WindowNumber* windows, std::int32_t count)>
        requestNotificationsForWindows;
    /// "SLSCopySpacesForWindows": the spaces the windows lie on; none for a failed query.
    std::function<std::optional<std::vector<SpaceID>>(ConnectionID, std::int32_t mask,
                                                      const std::vector<WindowNumber>& windows)>
        copySpacesForWindows;
    /// "SLSManagedDisplayGetCurrentSpace": the space a display (by UUID text) shows now.
    std::function<SpaceID(ConnectionID, std::string_view displayUUID)>
        managedDisplayGetCurrentSpace;
    /// "SLSSpaceGetType": 4 is a full-screen space.
    std::function<std::int32_t(ConnectionID, SpaceID)> spaceGetType;
    /// "SLSSetConnectionProperty": sets a boolean property of `owner` for `connection`;
    /// 0 is success.
    std::function<std::int32_t(ConnectionID connection, ConnectionID owner, std::string_view key,
                               bool value)>
        setConnectionProperty;
};

}  // namespace orvane::platform
