#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "Daemon/Arrange/ArrangePort.h"
#include "Opening/ArrangeOutcome.h"
#include "Opening/OpenError.h"
#include "Platform.h"
#include "Support/Result.h"
#include "Windows/WindowOpener.h"

namespace orvane {

struct AppServices;
class RequestTable;
class Scheduler;
class WindowSystem;

/// The requests that open applications, pages and terminals and wait for their windows:
/// `arrange` (then the layout of the windows that came), `openItem`, and the palette's new
/// tab. Each runs on the requester's thread and blocks it while windows arrive (up to 12 s
/// per item, on the runtime's clock). Hold it in a `shared_ptr`: the pre-placing of a new
/// window on the ax queue holds it weakly.
class ArrangeRequests : public std::enable_shared_from_this<ArrangeRequests> {
  public:
    struct Services {
        platform::Platform& platform;
        WindowOpener& opener;
        std::shared_ptr<Scheduler> axQueue;
        std::shared_ptr<WindowSystem> windowSystem;
        std::shared_ptr<AppServices> appServices;
        bool headless;
    };

    /// The platform and the opener must outlive it.
    ArrangeRequests(ArrangePort port, Services services);

    /// Routes its commands to `serving`; null: the routes' shapes only.
    static void registerRoutes(RequestTable& table, ArrangeRequests* serving);

    /// Opens what an arrange request names, one item after another, and applies the layout
    /// of the windows that came.
    IPCResponse arrange(const std::string& id, const ArrangeSpec& spec);
    /// Opens one item and answers its placed record; changes no layout.
    IPCResponse openItem(const std::string& id, const ArrangeItem& item);
    /// The named workspace's identifier, creating it when no workspace matches; the active
    /// one for no name.
    Result<std::string, OpenError> workspaceID(const std::optional<std::string>& name);
    /// The given display when connected, else the one under the pointer, the main one or
    /// the first.
    Result<std::string, OpenError> displayUUID(const std::optional<std::string>& uuid);
    /// Opens a new window of the application and makes it a tab beside `targetWindowID`;
    /// failures go to `reportTabFailure`. Never on the main thread.
    void openAsTab(const std::string& app, uint32_t targetWindowID);
    void reportTabFailure(const std::string& text);

  private:
    Result<ArrangeOutcome::Placed, OpenError> open(const ArrangeItem& item,
                                                   const std::set<uint32_t>& excluding,
                                                   const std::optional<Rect>& prePlace);
    std::set<uint32_t> arrivalBaseline(const WindowOpener::App& app);
    Result<uint32_t, OpenError> waitForNewWindow(const WindowOpener::App& app,
                                                 const std::set<uint32_t>& before,
                                                 const std::set<uint32_t>& excluding,
                                                 const std::optional<Rect>& prePlace);
    std::optional<uint32_t> existingWindow(const WindowOpener::App& app,
                                           const std::set<uint32_t>& excluding);
    OrvaneState stateCopy();

    ArrangePort port_;
    Services services_;
};

}  // namespace orvane
