#pragma once

#include "Preferences.h"

namespace orvane {

/// Whether the live layout is saved automatically ("Autosave"): the settings switch under
/// "layoutAutosave". The controller asks before it schedules or flushes the save, and the
/// settings model reads it once when it is made.
struct LayoutAutosaveSettings {
    static constexpr const char* key = "layoutAutosave";
    /// The stored value when it is a Bool; on when absent or anything else.
    static bool isOn(platform::Preferences& preferences);
};

}  // namespace orvane
