#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Concurrency/WorkItem.h"
#include "Overlays/TextLabel.h"
#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"
#include "VisualEffectView.h"
#include "WrappingLabel.h"

namespace orvane {

/// The snowflake switch on each Overview panel: a teal capsule reading "Frozen · <home>"
/// while the display is frozen, a quiet round button otherwise; resting the pointer on it
/// shows an explanation bubble beside it in the superview after 0.45 s. A click only asks
/// `onToggle`; the owner rebuilds the switch with the new state. Make it with
/// `std::make_shared` (the pending bubble holds it weakly); `services` outlives it. Main
/// thread only.
class FreezeSwitchView : public ui::View, public std::enable_shared_from_this<FreezeSwitchView> {
  public:
    FreezeSwitchView(bool frozen, const std::string& home, double availableWidth,
                     std::function<void()> onToggle, OverlayServices& services);
    ~FreezeSwitchView() override;

    static inline const ui::Color frozenColor{0.19, 0.69, 0.78, 0.9};
    static constexpr double bubbleDelay = 0.45;

    bool frozen() const { return frozen_; }
    bool hovered() const { return hovered_; }
    const std::string& explanation() const { return explanation_; }
    const ImageView& icon() const { return *icon_; }
    const TextLabel& label() const { return *label_; }
    /// The bubble while it shows.
    ui::View* bubble() const { return bubble_.get(); }
    bool bubblePending() const { return showBubble_ != nullptr; }

    /// What a click and an accessibility press do: hide the bubble, then ask `onToggle`.
    void press();
    bool accessibilityPerformPress() {
        press();
        return true;
    }
    ui::View* hitTest(ui::ViewPoint p) override;
    bool mouse(const ui::MouseEvent& event) override;
    /// Hides the bubble, then leaves the superview. The toolkit's removal is not virtual:
    /// callers holding the switch as a plain view leave a shown bubble to its superview's
    /// teardown (the switch's destruction removes it too).
    void removeFromSuperview();

  private:
    void restyle();
    void showBubbleNow();
    void hideBubble();

    std::string explanation_;
    bool frozen_;
    std::function<void()> onToggle_;
    OverlayServices& services_;
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<TextLabel> label_;
    std::shared_ptr<ui::View> bubble_;
    std::shared_ptr<WorkItem> showBubble_;
    bool hovered_ = false;
};

}  // namespace orvane
