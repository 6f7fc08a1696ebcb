#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Reconcile/ReconcileViolation.h"

namespace orvane {

/// What a tool that changes the desktop tells the AI client: that the daemon took the
/// command, the workspace now active, and whatever the daemon reported beside it.
struct ActionResult {
    bool ok = true;
    std::optional<std::string> activeWorkspaceID;
    std::optional<std::string> message;
    std::optional<std::vector<ReconcileViolation>> violations;

    bool operator==(const ActionResult&) const = default;

    static constexpr auto jsonFields() {
        using A = ActionResult;
        return std::tuple{
            jsonField("ok", &A::ok), jsonField("activeWorkspaceID", &A::activeWorkspaceID),
            jsonField("message", &A::message), jsonField("violations", &A::violations)};
    }
};

}  // namespace orvane
