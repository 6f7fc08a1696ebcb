/*
 * Runs the launch gate with what it needs for the length of one call, and hands back the layout
 * chosen there or ends the process. The platform must have a window host, since it is dereferenced
 * unchecked.
 */
#include "Onboarding/StartupGate.h"

#include <csignal>
#include <memory>

#include "Animator.h"
#include "Onboarding/FirstLaunch.h"

namespace orvane {

std::optional<DisplayMode> StartupGate::pass(const std::filesystem::path& dataDir,
                                             const std::filesystem::path& checkpoint,
                                             platform::Platform& platform, const ui::Theme& theme,
                                             ui::TextSystem* text,
                                             const std::function<void()>& beforeExit) {
    platform::Processes& processes = platform.processes;
    // Replaces the default action, which would end the process by the signal instead of with exit
    // code 0.
    std::signal(SIGTERM, SIG_IGN);
    platform::Subscription quitGate =
        platform.runtime.onSignal(SIGTERM, [&processes] { processes.exit(0); });
    // Declared out here because the gate only borrows it by reference.
    std::unique_ptr<ui::TextSystem> ownText = text ? nullptr : ui::makePangoTextSystem();
    ui::Animator animator(platform.runtime);
    std::optional<DisplayMode> firstLayout;
    const bool allowed = FirstLaunch::allowStartup(
        dataDir, checkpoint, [&firstLayout](DisplayMode mode) { firstLayout = mode; },
        {platform.runtime, *platform.windows, platform.displays, platform.ax, platform.workspace,
         platform.preferences, platform.ui, theme, text ? *text : *ownText, animator});
    if (!allowed) {
        beforeExit();
        processes.exit(0);
    }
    return firstLayout;
}

}  // namespace orvane
