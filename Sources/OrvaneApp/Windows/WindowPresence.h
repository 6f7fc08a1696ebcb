#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Accessibility.h"
#include "Windows/WindowSpaces.h"
#include "Workspace.h"

namespace orvane {

/// Why a window that the window list reports as off screen is off screen, asked of its
/// application through Accessibility, with the spaces of `WindowSpaces` as the fallback.
/// Keeps no state; any thread. The references must outlive it.
class WindowPresence {
  public:
    /// Not shown: false when the application is hidden or the window lies on no space a
    /// display shows; true in native full screen; none when it cannot be told (no
    /// Accessibility, or the application's window list unreadable).
    struct Elsewhere {
        std::optional<bool> fullScreen;
        bool operator==(const Elsewhere&) const = default;
    };
    /// A background tab of a native tab group, shown through the group's selected tab.
    struct BackgroundTab {
        platform::WindowNumber selected = 0;
        bool operator==(const BackgroundTab&) const = default;
    };
    struct Minimized {
        bool operator==(const Minimized&) const = default;
    };
    /// Was in native full screen, is missing from its application's list and in no tab group.
    struct LeftFullScreen {
        bool operator==(const LeftFullScreen&) const = default;
    };
    /// None of the above, and on a space a display shows now.
    struct OnVisibleSpace {
        bool operator==(const OnVisibleSpace&) const = default;
    };
    using OffScreenState =
        std::variant<Elsewhere, BackgroundTab, Minimized, LeftFullScreen, OnVisibleSpace>;

    /// The time-out for the application's answers, so an unanswering one costs at most this
    /// per message.
    static constexpr double messagingTimeout = 0.25;

    WindowPresence(platform::Accessibility& ax, platform::Workspace& workspace,
                   WindowSpaces& spaces);

    /// `title` is the window's title as the caller knows it (may be empty); `wasFullScreen`
    /// whether the caller saw the window in native full screen before.
    OffScreenState offScreenState(platform::WindowNumber window, platform::Pid pid,
                                  const std::string& title, bool wasFullScreen);
    /// Whether the application reports the window as full screen; false whenever it cannot
    /// be read (trust is not asked: without it every read fails).
    bool isNativeFullScreen(platform::WindowNumber window, platform::Pid pid);

  private:
    /// The application's listed windows, with its messaging time-out set; none when unreadable.
    std::optional<std::vector<platform::AXElement>> windowsOf(platform::Pid pid);
    std::optional<platform::AXElement> find(const std::vector<platform::AXElement>& windows,
                                            platform::WindowNumber window);

    platform::Accessibility& ax_;
    platform::Workspace& workspace_;
    WindowSpaces& spaces_;
};

}  // namespace orvane
