#pragma once

#include <functional>
#include <optional>
#include <string>

#include "DisplayServer.h"
#include "Palette/PaletteDaemon.h"
#include "Palette/PaletteItem.h"
#include "Runtime.h"

namespace orvane {

/// Carries out the action of a palette item the user chose, by the daemon's own roads: a
/// command through the request handler (or the daemon's animated form of it), an app
/// opening off the main thread under the opening indicator, a new tab through the
/// daemon's tab opening, a typed request through the voice controller. It keeps nothing
/// but its references, which outlive it; answers of the requests are not shown. Main
/// thread.
class PaletteActions {
  public:
    PaletteActions(PaletteDaemon& daemon, platform::Runtime& runtime,
                   platform::DisplayServer& displays)
        : daemon_(daemon), runtime_(runtime), displays_(displays) {}

    /// `openCentred` runs only for the open-centred pick.
    void perform(const PaletteItem::Action& action, const std::function<void()>& openCentred);

    /// The middle half of the visible frame of the display under `pointer` (model space,
    /// y down), else of the first display; none without displays.
    static std::optional<Rect> openingRect(const std::vector<DisplayInfo>& displays,
                                           const platform::Point& pointer);

  private:
    void send(OrvaneCommand command);
    void showOpening(const std::string& appName, const OrvaneState& state);
    std::optional<std::string> iconPath(const std::string& appName);

    PaletteDaemon& daemon_;
    platform::Runtime& runtime_;
    platform::DisplayServer& displays_;
};

}  // namespace orvane
