#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "Alert.h"
#include "Animator.h"
#include "Palette/AppPicker.h"
#include "Runtime.h"
#include "Showcase/ShowcaseNode.h"
#include "TextSystem.h"

namespace orvane {

class AppIcons;
class CenteredSymbol;
class SystemGestureSettings;

/// What the settings pages reach beyond their model: the clock, animator and text system
/// their showcases play on, the alerts they ask with, the file manager they show folders in,
/// and the app picker, icons and symbols the app lists draw with. The model's maker sets them once;
/// the pieces must outlive the pages. A piece left unset leaves its part out: no showcase, no alert
/// (a review stays pending), nothing opened.
struct SettingsPageServices {
    platform::Runtime* runtime = nullptr;
    ui::Animator* animator = nullptr;
    ui::TextSystem* text = nullptr;
    /// Runs a modal alert and answers 1000 + the index of the button chosen.
    std::function<int(const platform::Alert&)> runAlert;
    /// Shows the folder that holds `path` in the desktop's file manager.
    std::function<void(const std::filesystem::path& path)> reveal;
    /// What the Floating Apps page's app picker searches with, asked when it starts adding;
    /// empty or none: no picker opens.
    std::function<std::optional<AppPicker::Surroundings>()> appPicker;
    /// The program's application icons; null: the rows keep the icon's place empty.
    AppIcons* icons = nullptr;
    /// The centred symbols drawn by `SymbolImage`; null: such a symbol takes its place only.
    CenteredSymbol* symbols = nullptr;
    /// The four-finger swipes' takeover, its passes and its shared status (the Gestures page).
    SystemGestureSettings* gestures = nullptr;

    /// The showcases' services when all three are set.
    std::optional<showcase::ShowcaseServices> showcases() const {
        if (!runtime || !animator || !text) return std::nullopt;
        return showcase::ShowcaseServices{*runtime, *animator, *text};
    }
};

}  // namespace orvane
