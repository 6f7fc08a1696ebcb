#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform.h"
#include "UnavailableLanguageModel.h"
#include "Windows/ListedWindow.h"

namespace orvane {

struct AppServices;
class BackdropSlots;
class ChromePass;
class DisplayProvider;
class InputTrace;
class OrvaneDaemonController;
class ReshuffleCover;
class ShareableWindows;
class WindowMoveQueue;
class WindowParkingStrategy;
class WindowSystem;

/// Where the desktop actions of the controller go. The program entry builds them for the
/// backend it picked; tests pass stand-ins.
struct DaemonServices {
    platform::Platform& platform;
    std::shared_ptr<WindowSystem> windowSystem;
    std::shared_ptr<DisplayProvider> displayProvider;
    /// May be null: windows of hidden workspaces then stay where they are.
    std::shared_ptr<WindowParkingStrategy> parking;
    std::shared_ptr<WindowMoveQueue> mover;
    /// Null when headless.
    std::shared_ptr<ReshuffleCover> cover;
    /// Where tab-bar renders go; when null and the controller is given overlays, its own
    /// chrome pass over its tab bars and placeholders.
    std::shared_ptr<ChromePass> chrome;
    /// Whether a display shows a full-screen space now; null: none ever does.
    std::function<bool()> fullScreenShowing;
    /// One write each to standard output (flushed) and to standard error.
    std::function<void(std::string_view)> writeOutput;
    std::function<void(std::string_view)> writeError;
    /// The program's window list and caches; null: the controller makes its own over the
    /// platform (the window list then read in process when no helper can be started).
    std::shared_ptr<AppServices> appServices{};
    /// The window list (all windows but desktop elements) as the program's window-list
    /// service answers it; null: asked of the platform's window server directly.
    std::function<std::vector<ListedWindow>()> listWindows = nullptr;
    /// Where the diagnostics lines of recordings go; null: the program's shared trace.
    InputTrace* trace = nullptr;
    /// Called once by `start` with the new controller, before its first live snapshot: the
    /// window system's callbacks and the desktop hooks that must see the controller.
    std::function<void(const std::weak_ptr<OrvaneDaemonController>&)> beforeFirstSnapshot = nullptr;
    /// The on-device language model voice asks when its grammar knows no answer; never null.
    /// No backend of this port has one.
    platform::LanguageModel* languageModel = &platform::UnavailableLanguageModel::shared();
    /// The Overview's picture services, one of each for the program; null: no Overview.
    std::shared_ptr<BackdropSlots> backdropSlots = nullptr;
    std::shared_ptr<ShareableWindows> shareableWindows = nullptr;
};

}  // namespace orvane
