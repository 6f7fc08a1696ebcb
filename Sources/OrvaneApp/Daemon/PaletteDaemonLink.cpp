/*
 * Adapts the controller to the interface the palettes call, and bundles the drawing surroundings
 * they share. Calls that need the controller lock a weak pointer for the length of one call, so a
 * palette that outlives it gets an empty answer or a refusal. The installed apps and the focused
 * window come from services held here by shared ownership, so they need no controller.
 */
#include "Daemon/PaletteDaemonLink.h"

#include "AppServices.h"
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Overlays/OpeningIndicator.h"
#include "TabBars/OverlayServices.h"
#include "Voice/VoiceController.h"

namespace orvane {

// Members initialise in the header's declaration order, which this list relies on: `omnibox_`
// stores the addresses of `icons_` and `scrollTrace_`, and `environment_` is built over `omnibox_`
// and `usage_`. `overlays.text` is dereferenced here, so it must be set beforehand.
PaletteDaemonLink::PaletteDaemonLink(std::weak_ptr<OrvaneDaemonController> controller,
                                     platform::Platform& platform, OverlayServices& overlays,
                                     std::shared_ptr<AppServices> services,
                                     std::shared_ptr<AXWindowSystem> accessibility)
    : controller_(std::move(controller)),
      services_(std::move(services)),
      accessibility_(std::move(accessibility)),
      icons_(std::make_shared<PaletteIconCache>(platform.runtime, platform.workspace)),
      scrollTrace_(platform.runtime, InputTrace::shared()),
      omnibox_{*overlays.text,      overlays.theme, overlays.symbols,   icons_.get(),
               &platform.workspace, &scrollTrace_,  platform.pasteboard},
      usage_(platform.preferences, platform.runtime.clock()),
      environment_{platform.runtime,
                   overlays.windowHost,
                   platform.displays,
                   platform.workspace,
                   overlays.animator,
                   omnibox_,
                   usage_} {
    // Every scan's applications get their icons drawn ahead of the rows; a scan that ends
    // after the link is gone draws nothing.
    services_->installedApps.setIconRender(
        [icons = std::weak_ptr<PaletteIconCache>(icons_)](const std::vector<std::string>& paths) {
            // The lock keeps the cache alive until `render` returns.
            if (auto cache = icons.lock()) cache->render(paths);
        });
}

OrvaneState PaletteDaemonLink::publishedState() {
    auto controller = controller_.lock();
    return controller ? controller->publishedState() : OrvaneState{};
}

// Hands over the weak pointer unlocked, since the static handler itself answers "Daemon shutting
// down" once the controller is gone.
IPCResponse PaletteDaemonLink::handle(const IPCRequest& request) {
    return OrvaneDaemonController::handle(controller_, request);
}

// False while `animated` is unset, which reads the same as a command it declined.
bool PaletteDaemonLink::runAnimated(const OrvaneCommand& command) {
    return animated && animated(command);
}

void PaletteDaemonLink::spotlight(uint32_t windowID) {
    if (auto controller = controller_.lock()) controller->spotlight(windowID);
}

// The pointer is borrowed: the controller keeps ownership, and the lock taken here ends on return.
PaletteVoice* PaletteDaemonLink::voice() {
    auto controller = controller_.lock();
    return controller ? controller->voiceController() : nullptr;
}

void PaletteDaemonLink::openAsTab(const std::string& app, uint32_t beside) {
    if (auto controller = controller_.lock()) controller->arrange().openAsTab(app, beside);
}

std::vector<PaletteCatalog::App> PaletteDaemonLink::installedApps() {
    return services_->installedApps.appsNow();
}

void PaletteDaemonLink::showOpening(const Rect& rect, const std::string& appName,
                                    const std::optional<std::string>& iconPath) {
    auto controller = controller_.lock();
    // Null covers both a controller that is gone and one that has no indicator, as when headless.
    if (OpeningIndicator* indicator = controller ? controller->openingIndicator() : nullptr)
        indicator->show(rect, appName, iconPath);
}

void PaletteDaemonLink::dismissOpening() {
    auto controller = controller_.lock();
    if (OpeningIndicator* indicator = controller ? controller->openingIndicator() : nullptr)
        indicator->dismiss();
}

std::optional<uint32_t> PaletteDaemonLink::focusedWindowID(int32_t pid) {
    // Matches `readsFocusedWindows`, which is false in this same case.
    if (!accessibility_) return std::nullopt;
    return accessibility_->focusedWindowID(pid);
}

}  // namespace orvane
