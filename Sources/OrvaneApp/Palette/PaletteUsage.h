#pragma once

#include <string>
#include <string_view>

#include "Palette/PaletteItem.h"
#include "Preferences.h"
#include "Support/Clock.h"

namespace orvane {

/// How often and how recently each palette item was chosen, kept under "PaletteUsage" in the
/// program's own preferences so that the ranking's boosts survive restarts. It holds nothing
/// itself: every call reads the preference afresh and a record writes it back whole. Callers
/// run on the main thread; the preferences and the clock outlive it.
class PaletteUsage {
  public:
    static constexpr std::string_view key = "PaletteUsage";

    PaletteUsage(platform::Preferences& preferences, const Clock& clock)
        : preferences_(preferences), clock_(clock) {}

    /// One more use of the item `id`, now.
    void record(const std::string& id);
    /// The boost of every item whose boost is above 0.
    PaletteBoosts boosts() const;

  private:
    double now() const;

    platform::Preferences& preferences_;
    const Clock& clock_;
};

}  // namespace orvane
