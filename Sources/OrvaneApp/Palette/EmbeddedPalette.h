#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Omnibox/OmniboxStyle.h"
#include "Omnibox/OmniboxView.h"
#include "Palette/PaletteDaemon.h"
#include "Palette/PaletteEnvironment.h"
#include "Palette/PaletteIndex.h"
#include "View.h"

namespace orvane {

/// The palette inside an empty workspace of the Overview: a 560-point card listing the
/// installed apps to open on that workspace, its list and boosts fixed when it is made.
/// The Overview places it (`topY`, the horizontal position), sizes it from the omnibox's
/// wanted height and hears the choice before the action runs. y grows upward. Main
/// thread; the daemon and the environment outlive it, and an action a choice queued
/// still runs after it is gone. It resolves named colours in the dark appearance, as the
/// Overview around it does, whatever the theme's own.
class EmbeddedPalette : public ui::View {
  public:
    static constexpr double width = 560;
    static constexpr double maxListHeight = 320;
    static constexpr double cornerRadius = 16;

    /// What the palette lists; every value lists the apps to open here for now.
    enum class Content { openHere };

    EmbeddedPalette(Content content, PaletteDaemon& daemon, const PaletteEnvironment& environment,
                    const std::string& placeholder, const OmniboxStyle& style);
    ~EmbeddedPalette() override;

    /// Sizes the card to `height`, its top edge at `topY`, without animation.
    void fit(double height);

    OmniboxView& omnibox() { return *omnibox_; }
    const PaletteIndex& index() const { return index_; }
    const PaletteBoosts& boosts() const { return boosts_; }
    /// The y of the card's top edge in the superview, set by the Overview.
    double topY = 0;
    std::function<void()> onChoose = [] {};
    /// Escape on an empty field.
    std::function<void()> onCancel = [] {};

  private:
    void build(const std::string& placeholder);
    void choose(const PaletteItem& item);

    PaletteDaemon& daemon_;
    /// The environment's theme in the dark appearance, and the context drawing with it.
    ui::Theme theme_;
    OmniboxContext context_;
    PaletteEnvironment environment_;
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<OmniboxView> omnibox_;
    PaletteIndex index_;
    PaletteBoosts boosts_;
    std::shared_ptr<EmbeddedPalette*> self_;
};

}  // namespace orvane
