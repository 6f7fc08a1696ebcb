#pragma once

#include <functional>
#include <string>

#include "Overlays/TextLabel.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// A rounded push button with a title that acts on the first click, even while another
/// application is active. Return is its key equivalent.
class FirstClickButton : public ui::View {
  public:
    FirstClickButton(ui::ViewRect frame, OverlayServices& services, std::string title,
                     std::function<void()> action);

    const std::string& title() const { return title_; }
    std::string keyEquivalent = "\r";
    bool mouse(const ui::MouseEvent& event) override;
    void performClick() {
        if (action_) action_();
    }
    /// The size that fits the title.
    static ui::TextSize fittingSize(OverlayServices& services, const std::string& title);

  private:
    std::string title_;
    std::function<void()> action_;
    bool pressed_ = false;
};

}  // namespace orvane
