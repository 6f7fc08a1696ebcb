#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/OrvaneState.h"
#include "Reconcile/ReconcileViolation.h"

namespace orvane {

/// The daemon's answer to one request. Which optional fields are filled is the request
/// handler's choice; an answer may leave all of them absent.
struct IPCResponse {
    std::string id;  ///< the request's, or "invalid" when the request could not be read
    bool ok = false;
    std::optional<std::string> error;
    std::optional<OrvaneState> state;
    std::optional<std::vector<std::string>> savedWorkspaces;
    std::optional<std::string> version;
    std::optional<std::vector<ReconcileViolation>> violations;
    std::optional<std::string> message;  ///< free-form; some answers carry a JSON document here

    /// The answer to bytes that are not one readable request.
    static IPCResponse malformedRequest() {
        IPCResponse response;
        response.id = "invalid";
        response.error = "Malformed IPCRequest JSON";
        return response;
    }

    bool operator==(const IPCResponse&) const = default;

    static constexpr auto jsonFields() {
        using R = IPCResponse;
        return std::tuple{jsonField("id", &R::id),
                          jsonField("ok", &R::ok),
                          jsonField("error", &R::error),
                          jsonField("state", &R::state),
                          jsonField("savedWorkspaces", &R::savedWorkspaces),
                          jsonField("version", &R::version),
                          jsonField("violations", &R::violations),
                          jsonField("message", &R::message)};
    }
};

}  // namespace orvane
