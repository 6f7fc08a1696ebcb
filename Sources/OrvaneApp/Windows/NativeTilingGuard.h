#pragma once

#include "Preferences.h"

namespace orvane {

/// Switches off, for every application, the menu the system shows on a window's zoom
/// button while the program manages the desktop, and puts the user's own setting back
/// afterwards. The user's value is kept in the program's own defaults while engaged, so an
/// engage after an unclean end keeps the value saved by the first one. Main thread; a
/// daemon without a user interface never engages it.
struct NativeTilingGuard {
    static constexpr const char* globalKey = "NSZoomButtonShowMenu";
    /// "true", "false" or "unset"; present only while engaged.
    static constexpr const char* savedKey = "savedZoomButtonShowMenu";

    static void engage(platform::Preferences& preferences);
    static void release(platform::Preferences& preferences);
};

}  // namespace orvane
