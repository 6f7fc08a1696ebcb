#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Accessibility.h"

namespace orvane {

/// The system's own window tabs, read through Accessibility. A background tab is missing
/// from its application's window list; its title is what still names it, in the tab group
/// of the window that shows the group. Stateless; any thread.
struct NativeTabGroups {
    /// The window number of the first of `windows` whose tab group (two tabs or more)
    /// lists a tab titled exactly `title`; none for an empty title, or when no window with
    /// a readable number lists it.
    static std::optional<platform::WindowNumber> selectedTab(
        platform::Accessibility& ax, const std::string& title,
        const std::vector<platform::AXElement>& windows);

  private:
    /// The titles of the window's tabs in the group's order (unreadable titles left out);
    /// empty without a tab group.
    static std::vector<std::string> tabTitles(platform::Accessibility& ax,
                                              const platform::AXElement& window);
};

}  // namespace orvane
