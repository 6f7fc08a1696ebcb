/*
 * Binds three commands to the arrange requests: launching an application is answered here, the
 * other two are passed on. The handlers keep the plain `serving` pointer, so that object must
 * outlive every call through the table.
 */
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/Requests/RequestAnswer.h"
#include "Daemon/Requests/RequestTable.h"

namespace orvane {

void ArrangeRequests::registerRoutes(RequestTable& table, ArrangeRequests* serving) {
    using Maybe = std::optional<IPCResponse>;
    // Arranging and opening call the port, which must not be entered with the model lock held.
    constexpr RouteLane lockFree = RouteLane::withoutModelLock;
    table.serve<commands::LaunchApp>(
        lockFree,
        [serving](const IPCRequest& request, const commands::LaunchApp& command) -> Maybe {
            auto app = serving->services_.opener.app(command.name);
            if (!app) return RequestAnswer::refused(request.id, "No app called " + command.name);
            if (!serving->services_.headless)
                serving->services_.platform.workspace.openApplication(app->url, {}, nullptr);
            // The reply names the bundle without its extension: /Applications/Notes.app gives
            // Notes. A dot in first place is not taken for an extension.
            std::string name = app->url.substr(app->url.rfind('/') + 1);
            if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
            return RequestAnswer::done(request.id, name);
        });
    table.serve<commands::Arrange>(
        lockFree, [serving](const IPCRequest& request, const commands::Arrange& command) {
            return Maybe(serving->arrange(request.id, command.spec));
        });
    table.serve<commands::OpenItem>(
        lockFree, [serving](const IPCRequest& request, const commands::OpenItem& command) {
            return Maybe(serving->openItem(request.id, command.item));
        });
}

}  // namespace orvane
