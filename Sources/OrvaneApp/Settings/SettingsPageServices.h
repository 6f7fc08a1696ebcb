#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "Alert.h"
#include "Animator.h"
#include "Runtime.h"
#include "Showcase/ShowcaseNode.h"
#include "TextSystem.h"

namespace orvane {

class SystemGestureSettings;

/// What the settings pages reach beyond their model: the clock, animator and text system
/// their showcases play on, the alerts they ask with and the file manager they show folders
/// in. The model's maker sets them once; the pieces must outlive the pages. A piece left
/// unset leaves its part out: no showcase, no alert (a review stays pending), nothing opened.
struct SettingsPageServices {
    platform::Runtime* runtime = nullptr;
    ui::Animator* animator = nullptr;
    ui::TextSystem* text = nullptr;
    /// Runs a modal alert and answers 1000 + the index of the button chosen.
    std::function<int(const platform::Alert&)> runAlert;
    /// Shows the folder that holds `path` in the desktop's file manager.
    std::function<void(const std::filesystem::path& path)> reveal;
    /// The four-finger swipes' takeover, its passes and its shared status (the Gestures page).
    SystemGestureSettings* gestures = nullptr;

    /// The showcases' services when all three are set.
    std::optional<showcase::ShowcaseServices> showcases() const {
        if (!runtime || !animator || !text) return std::nullopt;
        return showcase::ShowcaseServices{*runtime, *animator, *text};
    }
};

}  // namespace orvane
