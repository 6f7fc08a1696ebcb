/*
 * Registers the request that shows the App Pins window, answering it as done before the window
 * comes up.
 */
#include "Daemon/Requests/RequestAnswer.h"
#include "Daemon/Requests/RequestTable.h"
#include "Daemon/TabActions/TabActions.h"

namespace orvane {

void TabActions::registerRoutes(RequestTable& table, TabActions* serving) {
    table.serve<commands::ShowAppPins>(
        RouteLane::withoutModelLock,
        [serving](const IPCRequest& request, const auto&) -> std::optional<IPCResponse> {
            // The route runs without the model lock, so the window work is posted to the main
            // queue; actions gone by then are skipped.
            serving->platform_.runtime.mainQueue().async([weak = serving->weak_from_this()] {
                if (auto actions = weak.lock()) actions->showAppPins();
            });
            return RequestAnswer::done(request.id);
        });
}

}  // namespace orvane
