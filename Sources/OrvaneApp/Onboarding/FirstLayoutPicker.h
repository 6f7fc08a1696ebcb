#pragma once

#include <functional>
#include <string>

#include "Declarative/Node.h"
#include "Model/DisplayMode.h"

namespace orvane {

/// The welcome window's last first-run page: how windows open, tiled or floating. It only
/// shows `mode` and hands a click on a card to `select`; the welcome view owns the choice.
struct FirstLayoutPicker {
    DisplayMode mode = DisplayMode::tiled;
    std::function<void(DisplayMode)> select;
    /// The accent, resolved from the host's theme.
    ui::Color accent;

    static constexpr double miniatureWidth = 160, miniatureHeight = 92;

    ui::Node body() const;
    /// One card, clickable over its whole rectangle, "onboarding.layout.<raw value>".
    ui::Node option(DisplayMode cardMode, const std::string& title,
                    const std::string& detail) const;
    static ui::Node miniature(bool tiled);
    static ui::Node pane(const ui::Paint& colour);
};

}  // namespace orvane
