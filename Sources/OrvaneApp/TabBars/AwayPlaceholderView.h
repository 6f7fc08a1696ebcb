#pragma once

#include <functional>
#include <memory>

#include "Model/WindowRecord.h"
#include "Overlays/TextLabel.h"
#include "Reducer/AwayPlaceholder.h"
#include "TabBars/FirstClickButton.h"
#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// What fills the place of a window that is minimised or in its own full screen: its
/// application's icon, where the window is, its title and a button that brings it back.
/// It takes the first click, so the button works without activating us first.
class AwayPlaceholderView : public ui::View {
  public:
    AwayPlaceholderView(ui::ViewRect frame, OverlayServices& services, const WindowRecord& window,
                        AwayPlaceholder::Reason reason, std::function<void()> onRestore);

    std::function<void()> onRestore;
    void restore() {
        if (onRestore) onRestore();
    }

    ImageView& icon() { return *icon_; }
    TextLabel& titleLabel() { return *title_; }
    TextLabel& subtitleLabel() { return *subtitle_; }
    FirstClickButton& button() { return *button_; }

  private:
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<TextLabel> title_;
    std::shared_ptr<TextLabel> subtitle_;
    std::shared_ptr<FirstClickButton> button_;
};

}  // namespace orvane
