/*
 * Registers the three stage commands that are served without the model lock. The handlers keep the
 * bare `serving` pointer and use it only when a request arrives, so it may be null for a table
 * that is never asked, and otherwise must outlive the table's use.
 */
#include "Daemon/Requests/RequestAnswer.h"
#include "Daemon/Requests/RequestTable.h"
#include "Daemon/StageControl/StageControl.h"

namespace orvane {

void StageControl::registerRoutes(RequestTable& table, StageControl* serving) {
    using Maybe = std::optional<IPCResponse>;
    constexpr RouteLane lockFree = RouteLane::withoutModelLock;
    table.serve<commands::SetFloatingPutAway>(
        lockFree,
        [serving](const IPCRequest& request, const commands::SetFloatingPutAway& command) -> Maybe {
            // Headless, the reducer serves it: there is no animation to run.
            if (serving->services_.headless) return std::nullopt;
            // The request is answered as done once this is queued, not when the flight has landed.
            serving->post([command](StageControl& stage) { stage.runAnimated(command); });
            return RequestAnswer::done(request.id);
        });
    table.serve<commands::OpenCentred>(
        lockFree, [serving](const IPCRequest& request, const commands::OpenCentred& command) {
            return Maybe(serving->openCentred(command.name, request.id));
        });
    table.serve<commands::FloatApp>(
        lockFree, [serving](const IPCRequest& request, const commands::FloatApp& command) {
            return Maybe(serving->floatApp(command.name, command.floating, request.id));
        });
}

}  // namespace orvane
