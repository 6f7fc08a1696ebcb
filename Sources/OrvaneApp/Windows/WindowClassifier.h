#pragma once

#include <optional>
#include <vector>

#include "Accessibility.h"
#include "Model/Rect.h"
#include "Model/WindowKind.h"
#include "Windows/TabbedBrowsers.h"

namespace orvane {

/// What an element's subtree shows, as far as a bounded walk finds.
struct WindowShape {
    static constexpr int maximumVisited = 600;
    static constexpr int maximumDepth = 14;

    bool hasTabGroup = false;
    bool hasWebArea = false;

    bool operator==(const WindowShape&) const = default;

    /// Breadth first, at most `maximumVisited` elements, children only below
    /// `maximumDepth`; a web area's own subtree is not entered, and the walk stops once
    /// both were seen.
    static WindowShape of(platform::Accessibility& ax, const platform::AXElement& element);
};

/// Decides from what an application shows through Accessibility whether one of its windows
/// is a document or a transient window (dialogs, palettes, a browser's extra windows,
/// children of another window), and whether it is a decoration: a small untitled surface
/// beside a real window. Makes Accessibility calls only; any thread. The references must
/// outlive it.
class WindowClassifier {
  public:
    struct Verdict {
        WindowKind kind = WindowKind::document;
        /// For a window found among another window's children: that window.
        std::optional<std::uint32_t> owner;
        /// Only ever true for a transient window.
        bool isDecoration = false;

        bool operator==(const Verdict&) const = default;
    };

    static constexpr double messagingTimeout = 0.25;
    /// A decoration is no larger than this on either axis...
    static constexpr double decorationMaximumExtent = 120;
    /// ...and lies within this distance of a standard window of its application.
    static constexpr double decorationReach = 48;

    WindowClassifier(platform::Accessibility& ax, TabbedBrowsers& tabbedBrowsers);

    /// None when the window cannot be judged now (its application's windows unreadable, a
    /// read failing for another reason than a missing attribute, or no such window).
    std::optional<Verdict> classify(platform::WindowNumber window, platform::Pid pid);

    /// A standard window that is not modal, has a close button and can be resized; none
    /// when a read failed for another reason than a missing attribute.
    std::optional<bool> isDocument(const platform::AXElement& window);
    /// A tabbed browser's window without a tab strip of its own; registers the process as
    /// a tabbed browser when it shows one.
    bool isBrowserPopup(const platform::AXElement& window, platform::Pid pid,
                        const std::vector<platform::AXElement>& siblings);
    bool isDecoration(const platform::AXElement& window,
                      const std::vector<platform::AXElement>& siblings);

  private:
    platform::Accessibility& ax_;
    TabbedBrowsers& tabbedBrowsers_;
};

}  // namespace orvane
