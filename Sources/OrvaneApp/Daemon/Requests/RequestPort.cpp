#include "Daemon/Requests/RequestPort.h"

#include <exception>
#include <string>

#include "Daemon/Requests/RequestAnswer.h"
#include "Protocol/StateError.h"
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

IPCResponse RequestPort::handle(const IPCRequest& request, RequestLane lane) const {
    auto stages = stages_.lock();
    if (!stages || stages->hasShutDown())
        return RequestAnswer::refused(request.id, "Daemon shutting down");
    // Whatever a request carries, it is answered: a failure of the handler itself becomes a
    // refusal with its text instead of ending the daemon.
    try {
        // The entry's rules hold for the requests served without the reducer too (a
        // history reason, a recording folder), before anything is done with them.
        if (auto refused = StateReducer::inputError(request.command))
            return RequestAnswer::refused(request.id, errorDescription(*refused));
        if (lane == RequestLane::whole) {
            if (auto response = stages->handleWithoutModelLock(request))
                return std::move(*response);
        }
        return stages->handleInModel(request);
    } catch (const std::exception& error) {
        return RequestAnswer::refused(request.id, std::string("Request failed: ") + error.what());
    }
}

IPCResponse RequestPort::send(OrvaneCommand command, RequestLane lane) const {
    return handle(IPCRequest{makeUUID(), std::move(command)}, lane);
}

}  // namespace orvane
