/*
 * Explains an off-screen window by asking its application for its window list and by consulting
 * the spaces. `offScreenState` tests the causes in a fixed order and returns the first that fits,
 * so moving a test changes the answer. Both public methods read the list through `windowsOf`,
 * which sets the time-out first, and then pick the window out with `find`.
 */
#include "Windows/WindowPresence.h"

#include "Windows/AXRead.h"
#include "Windows/NativeTabGroups.h"

namespace orvane {

using namespace platform;

WindowPresence::WindowPresence(Accessibility& ax, Workspace& workspace, WindowSpaces& spaces)
    : ax_(ax), workspace_(workspace), spaces_(spaces) {}

std::optional<std::vector<AXElement>> WindowPresence::windowsOf(Pid pid) {
    const auto app = ax_.application(pid);
    ax_.setMessagingTimeout(app, messagingTimeout);
    return AXRead::elements(ax_, app, "AXWindows");
}

std::optional<AXElement> WindowPresence::find(const std::vector<AXElement>& windows,
                                              WindowNumber window) {
    for (const auto& element : windows)
        if (AXRead::windowNumber(ax_, element) == window) return element;
    return std::nullopt;
}

WindowPresence::OffScreenState WindowPresence::offScreenState(WindowNumber window, Pid pid,
                                                              const std::string& title,
                                                              bool wasFullScreen) {
    // For a hidden application Accessibility only refines the answer: without trust, or with an
    // unreadable list, the window still counts as not shown.
    if (auto app = workspace_.runningApplication(pid); app && app->isHidden) {
        // A window minimised on its own stays minimised while its application is hidden;
        // on X11 an application counts as hidden when every window of it is iconified.
        if (ax_.isProcessTrusted())
            if (const auto windows = windowsOf(pid))
                if (const auto element = find(*windows, window);
                    element && AXRead::isTrue(ax_, *element, "AXMinimized"))
                    return Minimized{};
        return Elsewhere{false};
    }
    // An empty `Elsewhere` means unknown, unlike `Elsewhere{false}`, which rules out full screen.
    if (!ax_.isProcessTrusted()) return Elsewhere{};
    const auto windows = windowsOf(pid);
    if (!windows) return Elsewhere{};
    const auto element = find(*windows, window);
    if (element && AXRead::isTrue(ax_, *element, "AXMinimized")) return Minimized{};
    // The space is asked even when the window is missing from the list, which covers full-screen
    // windows the application does not report.
    if ((element && AXRead::isTrue(ax_, *element, "AXFullScreen")) ||
        spaces_.isOnFullScreenSpace(window))
        return Elsewhere{true};
    // Only an unlisted window can be a background tab. That test precedes `wasFullScreen`, so a
    // tab that was once full screen is still reported as a tab.
    if (!element) {
        if (auto selected = NativeTabGroups::selectedTab(ax_, title, *windows))
            return BackgroundTab{*selected};
        if (wasFullScreen) return LeftFullScreen{};
    }
    if (spaces_.isOnVisibleSpace(window)) return OnVisibleSpace{};
    return Elsewhere{false};
}

bool WindowPresence::isNativeFullScreen(WindowNumber window, Pid pid) {
    const auto windows = windowsOf(pid);
    if (!windows) return false;
    const auto element = find(*windows, window);
    return element && AXRead::isTrue(ax_, *element, "AXFullScreen");
}

}  // namespace orvane
