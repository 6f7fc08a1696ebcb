#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "OverlayContext.h"
#include "PlateView.h"

namespace orvane {

/// Shows where a window is after a spoken command or a palette action moved or focused it:
/// an accent-tinted plate fades in over the window's rectangle, stays a moment and fades
/// out. A newer flash takes the same panel over; the older one's fade-out then does nothing.
/// Clicks pass through. Main thread only.
class WindowHighlight {
  public:
    static constexpr double fadeIn = 0.16;
    static constexpr double hold = 0.32;
    static constexpr double fadeOut = 0.5;

    explicit WindowHighlight(OverlayContext context);
    ~WindowHighlight();
    WindowHighlight(const WindowHighlight&) = delete;
    WindowHighlight& operator=(const WindowHighlight&) = delete;

    /// `rect` in the model's space (y down from the main display's top-left).
    void flash(const Rect& rect);

    /// The accent, or system blue when there is none or it is nearly grey (saturation below
    /// 0.25, a graphite accent).
    static ui::Color tint(std::optional<ui::Color> accent);

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    PlateView* plate() const { return plate_.get(); }
    std::uint64_t generation() const { return generation_; }

  private:
    OverlayContext context_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<PlateView> plate_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
