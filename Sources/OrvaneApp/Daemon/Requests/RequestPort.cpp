#include "Daemon/Requests/RequestPort.h"

#include <exception>
#include <string>

#include "Protocol/StateError.h"
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

IPCResponse refusal(const IPCRequest& request, std::string error) {
    IPCResponse response;
    response.id = request.id;
    response.ok = false;
    response.error = std::move(error);
    return response;
}

}  // namespace

IPCResponse RequestPort::handle(const IPCRequest& request, RequestLane lane) const {
    auto stages = stages_.lock();
    if (!stages) return refusal(request, "Daemon shutting down");
    // Whatever a request carries, it is answered: a failure of the handler itself becomes a
    // refusal with its text instead of ending the daemon.
    try {
        // The entry's rules hold for the requests served without the reducer too (a
        // history reason, a recording folder), before anything is done with them.
        if (auto refused = StateReducer::inputError(request.command))
            return refusal(request, errorDescription(*refused));
        if (lane == RequestLane::whole) {
            if (auto response = stages->handleWithoutModelLock(request))
                return std::move(*response);
        }
        return stages->handleInModel(request);
    } catch (const std::exception& error) {
        return refusal(request, std::string("Request failed: ") + error.what());
    }
}

IPCResponse RequestPort::send(OrvaneCommand command, RequestLane lane) const {
    return handle(IPCRequest{makeUUID(), std::move(command)}, lane);
}

}  // namespace orvane
