#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "Model/DisplayMode.h"
#include "Platform.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane {

/// The first-launch gate as the program's start-up passes it, where someone can answer a
/// window (`platform.windows` is there): a first run, or a lost Accessibility grant, asks the
/// welcome window before anything else starts. A SIGTERM meanwhile ends the process at once
/// (exit 0); a start-up the gate refuses ends it (exit 0) after `beforeExit`.
struct StartupGate {
    /// The first layout a completed first run chose; none otherwise. `text` null: the
    /// system's fonts.
    static std::optional<DisplayMode> pass(const std::filesystem::path& dataDir,
                                           const std::filesystem::path& checkpoint,
                                           platform::Platform& platform, const ui::Theme& theme,
                                           ui::TextSystem* text,
                                           const std::function<void()>& beforeExit);
};

}  // namespace orvane
