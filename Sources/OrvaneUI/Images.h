#pragma once

#include <string>

#include "Image.h"

namespace orvane::ui {

/// Application icons. Where the backend has no icon for an application (the sim, or an X
/// client without `_NET_WM_ICON`), a stand-in: a rounded square in a colour made from the
/// name, so each app's stand-in differs and stays the same between runs.
namespace Images {
SharedImage standInIcon(const std::string& appName, double points = 64);
}  // namespace Images

}  // namespace orvane::ui
