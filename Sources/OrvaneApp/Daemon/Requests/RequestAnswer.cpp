/*
 * Builds the two plain responses, both echoing the request's identifier: success sets `ok` with an
 * optional message, refusal clears it and carries the error text.
 */
#include "Daemon/Requests/RequestAnswer.h"

namespace orvane {

IPCResponse RequestAnswer::done(const std::string& requestID, std::optional<std::string> message) {
    IPCResponse response;
    response.id = requestID;
    response.ok = true;
    response.message = std::move(message);
    return response;
}

IPCResponse RequestAnswer::refused(const std::string& requestID, std::string error) {
    IPCResponse response;
    response.id = requestID;
    response.ok = false;
    response.error = std::move(error);
    return response;
}

}  // namespace orvane
