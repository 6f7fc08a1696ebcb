#pragma once

#include <set>
#include <string>

#include "Omnibox/OmniboxContext.h"
#include "View.h"
#include "Workspace.h"

namespace orvane {

/// What the palette surfaces share: the look of their card's background, and the names
/// their app rows mark "Running".
struct PaletteCard {
    PaletteCard() = delete;

    static constexpr double cornerRadius = 16;

    /// The popover material as a tinted fill, opaque enough to be drawn (and to take
    /// clicks) where no compositing manager blends it, with a hairline border.
    static void styleBackground(ui::View& background, const OmniboxContext& look);
    /// The lowercased names of the running applications with a Dock presence.
    static std::set<std::string> runningNames(platform::Workspace& workspace);
};

}  // namespace orvane
