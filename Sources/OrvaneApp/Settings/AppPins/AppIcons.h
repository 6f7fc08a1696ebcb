#pragma once

#include <map>
#include <string>

#include "Image.h"
#include "Workspace.h"

namespace orvane {

/// The application icons of the App Pins rows (by bundle identifier) and the Floating Apps
/// page (by install path): the icon of the installed application's desktop entry (a PNG),
/// the toolkit's stand-in otherwise (no installed application, or an icon that cannot be
/// drawn here). Each is looked up once and kept for the run, the stand-in too. One per
/// program, held by the App Pins window's controller; the workspace outlives it. Main thread
/// only.
class AppIcons {
  public:
    /// The stand-in's side in points: the rows' icon size.
    static constexpr double standInPoints = 24;

    explicit AppIcons(platform::Workspace& workspace) : workspace_(workspace) {}

    /// Never null.
    ui::SharedImage icon(const std::string& bundleID);
    /// The icon of the application installed at `path` (its desktop entry's), the stand-in
    /// when it has none that can be drawn; looked up once a path, and drawn once at each size
    /// and place between pixels it is shown at, then copied. Never null.
    ui::SharedImage iconAt(const std::string& path);
    std::size_t size() const { return cache_.size(); }

  private:
    platform::Workspace& workspace_;
    std::map<std::string, ui::SharedImage> cache_;
    std::map<std::string, ui::SharedImage> byPath_;
};

}  // namespace orvane
