#pragma once

#include <memory>

#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// The round toggle in an Overview tile's top-right corner that pins the window's live
/// preview. It only draws its three flags; the tile sets them and the card detects presses
/// on it. Make it with `std::make_shared` (its fade holds it weakly); `services` outlives
/// it. Main thread only.
class OverviewPinButton : public ui::View, public std::enable_shared_from_this<OverviewPinButton> {
  public:
    OverviewPinButton(ui::ViewRect frame, OverlayServices& services);

    bool isPinned() const { return pinned_; }
    void setPinned(bool pinned);
    bool isPointerOver() const { return pointerOver_; }
    void setPointerOver(bool over);
    bool isShown() const { return shown_; }
    /// A change fades the button in or out over 0.15 s under the key "fade".
    void setShown(bool shown);

    const ImageView& icon() const { return *icon_; }
    /// The symbol now drawn: "pin.fill" or "pin".
    const char* symbolName() const { return pinned_ ? "pin.fill" : "pin"; }

  private:
    void redraw();

    OverlayServices& services_;
    std::shared_ptr<ImageView> icon_;
    bool pinned_ = false;
    bool pointerOver_ = false;
    bool shown_ = false;
};

}  // namespace orvane
