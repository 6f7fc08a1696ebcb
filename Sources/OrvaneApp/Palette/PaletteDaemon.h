#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "Palette/PaletteCatalog.h"
#include "Palette/PaletteVoice.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"

namespace orvane {

/// What the palettes need of the daemon: its published model, its request handler and the
/// few operations of its own they reach. The daemon controller's side implements it and
/// outlives every palette. Main thread unless a member says otherwise.
class PaletteDaemon {
  public:
    virtual ~PaletteDaemon() = default;

    /// The published copy of the model, read under its own lock; any thread.
    virtual OrvaneState publishedState() = 0;
    /// The whole request handler (the lock-free part, then the model); any thread.
    virtual IPCResponse handle(const IPCRequest& request) = 0;
    /// Carries the command out itself, animated, and answers true (the floating app and
    /// put-away switches); false leaves it to the request handler.
    virtual bool runAnimated(const OrvaneCommand& command) = 0;
    /// Flashes the highlight around the window a moment from now.
    virtual void spotlight(uint32_t windowID) = 0;
    /// Opens a new window of the app as a tab beside `beside`, blocking; dismisses the
    /// opening indicator when it ends, whatever happened. Never on the main thread.
    virtual void openAsTab(const std::string& app, uint32_t beside) = 0;
    /// Null until the program has a voice controller.
    virtual PaletteVoice* voice() = 0;
    /// The installed applications at once (the cached list); any thread.
    virtual std::vector<PaletteCatalog::App> installedApps() = 0;
    /// The program's one opening indicator, over `rect` in the model's space.
    virtual void showOpening(const Rect& rect, const std::string& appName,
                             const std::optional<std::string>& iconPath) = 0;
    virtual void dismissOpening() = 0;
    /// Whether the focused window of another application can be asked for at all.
    virtual bool readsFocusedWindows() = 0;
    /// The focused window of the application; blocking, on a background queue.
    virtual std::optional<uint32_t> focusedWindowID(int32_t pid) = 0;
};

}  // namespace orvane
