/*
 * Serves the request to show the settings without the model lock. It answers done at once and
 * opens the window later on the main queue, so the answer does not tell whether a window appeared.
 */
#include "Daemon/Requests/RequestAnswer.h"
#include "Daemon/Requests/RequestTable.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"

namespace orvane {

// `serving` is kept as a raw pointer and must outlive the table's use.
void SettingsBridge::registerRoutes(RequestTable& table, SettingsBridge* serving) {
    table.serve<commands::ShowSettings>(
        RouteLane::withoutModelLock,
        [serving](const IPCRequest& request, const auto&) -> std::optional<IPCResponse> {
            serving->platform_.runtime.mainQueue().async([weak = serving->weak_from_this()] {
                if (auto bridge = weak.lock()) bridge->show(std::nullopt);
            });
            return RequestAnswer::done(request.id);
        });
}

}  // namespace orvane
