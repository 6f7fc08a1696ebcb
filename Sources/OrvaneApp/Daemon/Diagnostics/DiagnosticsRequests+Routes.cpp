/*
 * Binds the diagnostics commands to the methods that answer them: each handler passes on the
 * request's id and its command's fields, and returns a filled optional. The handlers keep the bare
 * serving pointer, so that object must outlive their use by the table.
 */
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Requests/RequestTable.h"

namespace orvane {

void DiagnosticsRequests::registerRoutes(RequestTable& table, DiagnosticsRequests* serving) {
    using Maybe = std::optional<IPCResponse>;
    // Needed because the audit refreshes the model, which must not happen under the model lock,
    // and a screenshot can block its thread for seconds.
    constexpr RouteLane lockFree = RouteLane::withoutModelLock;
    table.serve<commands::VoiceBench>(
        lockFree, [serving](const IPCRequest& request, const commands::VoiceBench& bench) {
            return Maybe(serving->voiceBench(request.id, bench.directory, bench.names));
        });
    table.serve<commands::RecordScreen>(
        lockFree, [serving](const IPCRequest& request, const commands::RecordScreen& command) {
            return Maybe(serving->recordScreen(request.id, command.directory, command.display,
                                               command.seconds));
        });
    table.serve<commands::CaptureScreenshot>(
        lockFree, [serving](const IPCRequest& request, const commands::CaptureScreenshot& command) {
            return Maybe(serving->screenshot(request.id, command.path));
        });
    table.serve<commands::Audit>(lockFree, [serving](const IPCRequest& request, const auto&) {
        return Maybe(serving->audit(request.id));
    });
}

}  // namespace orvane
