#pragma once

#include <functional>
#include <memory>

#include "AppServices.h"
#include "Omnibox/OmniboxContext.h"
#include "Omnibox/PaletteIconCache.h"
#include "Omnibox/PaletteScrollTrace.h"
#include "Palette/PaletteDaemon.h"
#include "Palette/PaletteEnvironment.h"
#include "Palette/PaletteUsage.h"
#include "Platform.h"
#include "TabBars/OverlayServices.h"
#include "Windows/AXWindowSystem.h"

namespace orvane {

class OrvaneDaemonController;

/// The daemon as the palettes see it, and what they draw with: the controller reached
/// weakly (a palette outliving it finds a daemon that refuses and shows nothing), the
/// program's installed apps, the one icon cache of the rows (which every scan of the
/// installed apps fills), the search control's surroundings and the usage record. The controller
/// makes one with its palette; the platform, the overlays and the services outlive it. Main thread
/// unless `PaletteDaemon` says otherwise.
class PaletteDaemonLink final : public PaletteDaemon {
  public:
    PaletteDaemonLink(std::weak_ptr<OrvaneDaemonController> controller,
                      platform::Platform& platform, OverlayServices& overlays,
                      std::shared_ptr<AppServices> services,
                      std::shared_ptr<AXWindowSystem> accessibility);

    /// The animated form of a command (the controller's floating operations); answers
    /// whether it took the command. Set by the palette's start-up step.
    std::function<bool(const OrvaneCommand&)> animated;

    OrvaneState publishedState() override;
    IPCResponse handle(const IPCRequest& request) override;
    bool runAnimated(const OrvaneCommand& command) override;
    void spotlight(uint32_t windowID) override;
    void openAsTab(const std::string& app, uint32_t beside) override;
    PaletteVoice* voice() override;
    std::vector<PaletteCatalog::App> installedApps() override;
    void showOpening(const Rect& rect, const std::string& appName,
                     const std::optional<std::string>& iconPath) override;
    void dismissOpening() override;
    bool readsFocusedWindows() override { return accessibility_ != nullptr; }
    std::optional<uint32_t> focusedWindowID(int32_t pid) override;

    const PaletteEnvironment& environment() const { return environment_; }
    PaletteIconCache& icons() { return *icons_; }

  private:
    std::weak_ptr<OrvaneDaemonController> controller_;
    std::shared_ptr<AppServices> services_;
    std::shared_ptr<AXWindowSystem> accessibility_;
    std::shared_ptr<PaletteIconCache> icons_;
    PaletteScrollTrace scrollTrace_;
    OmniboxContext omnibox_;
    PaletteUsage usage_;
    PaletteEnvironment environment_;
};

}  // namespace orvane
