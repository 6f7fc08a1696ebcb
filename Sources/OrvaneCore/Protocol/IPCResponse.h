#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/DecodeError.h"
#include "Codec/JSONField.h"
#include "Codec/JSONWriter.h"
#include "Model/OrvaneState.h"
#include "Protocol/RenderedState.h"
#include "Protocol/SharedState.h"
#include "Reconcile/ReconcileViolation.h"
#include "Support/Result.h"

namespace orvane {

/// The daemon's answer to one request. Which optional fields are filled is the request
/// handler's choice; an answer may leave all of them absent.
struct IPCResponse {
    std::string id;  ///< the request's, or "invalid" when the request could not be read
    bool ok = false;
    std::optional<std::string> error;
    /// Shared, not copied: answers of one model version hold the installed state itself.
    SharedState state;
    std::optional<std::vector<std::string>> savedWorkspaces;
    std::optional<std::string> version;
    std::optional<std::vector<ReconcileViolation>> violations;
    std::optional<std::string> message;  ///< free-form; some answers carry a JSON document here
    /// Not part of the answer's content: where the daemon hands out one model version to
    /// many answers, the JSON text of that version, which `encoded` writes in place of
    /// encoding `state` again. Set only beside the very state it was made for.
    std::shared_ptr<RenderedState> renderedState = nullptr;

    /// The answer to bytes that are not one readable request.
    static IPCResponse malformedRequest() {
        IPCResponse response;
        response.id = "invalid";
        response.error = "Malformed IPCRequest JSON";
        return response;
    }

    /// The content's equality (`renderedState` is no part of it).
    bool operator==(const IPCResponse& other) const;

    /// The answer as JSON text, the same as `encodeJSON` gives, with the state's shared
    /// text where there is one.
    Result<std::string, EncodeError> encoded(const JSONStyle& style) const;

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
