#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "Accessibility.h"
#include "Animator.h"
#include "DisplayServer.h"
#include "Model/DisplayMode.h"
#include "Model/OrvaneState.h"
#include "Onboarding/LaunchGate.h"
#include "Preferences.h"
#include "Runtime.h"
#include "SystemUI.h"
#include "TextSystem.h"
#include "Theme.h"
#include "Window.h"
#include "Workspace.h"

namespace orvane {

/// Where start-up enters onboarding: the launch gate with its predicates bound to this
/// platform (earlier preferences, Accessibility trust, the welcome window run modally in a
/// nested run of the main queue) and the alert for a first run that could not be recorded.
/// Called once, on the main thread, before the main loop has run.
struct FirstLaunch {
    /// What the gate needs of the platform and the toolkit; all outlive the call.
    struct Services {
        platform::Runtime& runtime;
        platform::WindowHost& windows;
        platform::DisplayServer& displays;
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::Preferences& preferences;
        platform::SystemUI& ui;
        const ui::Theme& theme;
        ui::TextSystem& text;
        ui::Animator& animator;
    };
    /// The level of the modal window, above ordinary windows.
    static constexpr std::int32_t modalLevel = 8;
    static constexpr const char* welcomeTitle = "Welcome to Tindra";
    static constexpr const char* restoreTitle = "Tindra needs Accessibility access";
    /// The preferences an earlier run leaves in the program's own domain, in the order asked.
    static constexpr const char* legacyKeys[] = {
        "savedZoomButtonShowMenu",         "layoutAutosave", "centerStageSize", "PaletteUsage",
        "OverviewPinnedLiveWindows",       "voiceTrigger",   "voiceRecognizer", "voiceMicrophone",
        "OrvaneSkipCloseGroupConfirmation"};

    /// Whether start-up may go on; `choose` gets the first layout of a completed first run.
    /// A first run that cannot be recorded is told in an alert naming the data folder, and
    /// answers false.
    static bool allowStartup(const std::filesystem::path& dataDir,
                             const std::filesystem::path& checkpoint,
                             const std::function<void(DisplayMode)>& choose,
                             const Services& services);
    /// Runs the welcome window on `screen` until it is dismissed: true when it ended with 1.
    static bool present(LaunchGate::Screen screen, const std::function<void(DisplayMode)>& choose,
                        const Services& services);
    /// Only for the default data folder (paths compared absolute and lexically normal):
    /// whether one of the legacy keys, then the gesture-ownership record, has a value.
    static bool hasLegacyPreferences(const std::filesystem::path& dataDir,
                                     platform::Preferences& preferences);
    /// The displays the first layout `mode` is still to be set on: those whose active layout
    /// is missing or has the other mode, in the state's order.
    static std::vector<std::string> displaysToSet(const OrvaneState& state, DisplayMode mode);
};

}  // namespace orvane
