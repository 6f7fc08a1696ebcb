#pragma once

#include "Omnibox/PaletteIconCache.h"
#include "Omnibox/PaletteScrollTrace.h"
#include "Overlays/CenteredSymbol.h"
#include "Pasteboard.h"
#include "TextSystem.h"
#include "Theme.h"
#include "Workspace.h"

namespace orvane {

/// What the search control draws and looks up with: text, the theme, the symbol images, and
/// (each optional) the icon cache, the running applications for their icons, the scroll
/// trace and the clipboard of its field. Everything outlives every control built on it.
/// Main thread.
struct OmniboxContext {
    ui::TextSystem& text;
    ui::Theme& theme;
    CenteredSymbol& symbols;
    PaletteIconCache* icons = nullptr;
    platform::Workspace* workspace = nullptr;
    PaletteScrollTrace* scrollTrace = nullptr;
    platform::Pasteboard* pasteboard = nullptr;

    /// A named colour of the theme as it is, or with its alpha replaced.
    ui::Color color(const char* name) const {
        return theme.color(name).value_or(ui::Color::black());
    }
    ui::Color color(const char* name, double alpha) const { return color(name).withAlpha(alpha); }
};

}  // namespace orvane
