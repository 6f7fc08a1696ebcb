/*
 * A plain record that ties an application to a workspace and lists its own JSON fields.
 */
#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// One application pinned to a workspace. Its identity is `bundleID`.
struct AppWorkspacePin {
    std::string bundleID;
    std::string appName;
    std::string workspaceID;

    const std::string& id() const { return bundleID; }
    bool operator==(const AppWorkspacePin&) const = default;

    // Each key is spelled out beside its member, so a new member joins the comparison by itself
    // but needs an entry here.
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &AppWorkspacePin::bundleID),
                          jsonField("appName", &AppWorkspacePin::appName),
                          jsonField("workspaceID", &AppWorkspacePin::workspaceID)};
    }
};

}  // namespace orvane
