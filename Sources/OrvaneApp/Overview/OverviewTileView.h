#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Capture/SurfaceFrame.h"
#include "Capture/WindowCut.h"
#include "Model/WindowRecord.h"
#include "Overlays/TextLabel.h"
#include "Overview/OverviewPinButton.h"
#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"

namespace orvane {

/// One window inside an Overview card: a rounded tile with the window's picture (a still or
/// live frames), the application's icon until a picture arrives, a caption with icon and
/// title, borders for the active tab, hover and keyboard focus, a springy pop-out under the
/// pointer and the pin button of its live preview. The card creates, places and drives it;
/// the controller moves keyboard focus and delivers pictures. Coordinates are y up (the
/// caption at the bottom, the pin top-right). Make it with `std::make_shared` (its
/// animations hold it weakly); `services` outlives it. Main thread only.
class OverviewTileView : public ui::View, public std::enable_shared_from_this<OverviewTileView> {
  public:
    using ThumbnailProvider = std::function<SharedSurfaceFrame(uint32_t windowID)>;

    static inline const ui::Color waitingBackground{0.14, 0.14, 0.14, 1};
    static inline const ui::Color pictureBackground{0.1, 0.1, 0.1, 0.22};
    static constexpr double popScale = 1.1;
    static constexpr const char* help =
        "Press Return to focus this window. Use arrow keys to choose another window.";

    OverviewTileView(ui::ViewRect frame, const WindowRecord& window, bool isActiveTab,
                     OverlayServices& services);

    uint32_t windowID;
    /// What pressing the tile does (Return through the controller, accessibility press);
    /// answers whether it was handled.
    std::function<bool()> onPress;
    bool keyboardFocused = false;
    const WindowRecord record;
    const bool isActiveTab;
    ThumbnailProvider thumbnailProvider;
    bool isHovered = false;
    bool isPinned = false;

    OverviewPinButton& pinButton() const { return *pinButton_; }
    ui::View& body() const { return *body_; }
    ui::View& thumbnailLayer() const { return *thumbnailLayer_; }
    const SharedSurfaceFrame& displayedStill() const { return displayedStill_; }
    bool showingLive() const { return showingLive_; }
    ImageView& placeholderIcon() const { return *placeholderIcon_; }
    /// The caption bar; null when the tile is too narrow for one.
    ui::View* caption() const { return caption_.get(); }
    /// The caption's title label and icon; null without a caption.
    TextLabel* captionLabel() const { return captionLabel_.get(); }
    ImageView* captionIcon() const { return captionIcon_.get(); }
    /// The corner radius of the shadow's rounded outline.
    double shadowCornerRadius() const { return shadowCornerRadius_; }

    /// Shows the provider's still when it is a new frame object.
    void refresh();
    /// One live frame of the window, with its optional cut.
    void showLive(const platform::SharedSurface& surface, const std::optional<WindowCut>& cut);
    /// Applies a cut to the thumbnail layer and matches the body's corners and the shadow.
    void show(const std::optional<WindowCut>& cut);
    /// Leaves the waiting look for the picture look (fading unless motion is reduced).
    void transitionToPicture();
    void updateBorder();
    void updatePin();
    void popOut(bool hovered);
    /// Places the pin button so it stays inside `within` (tile coordinates) once popped out.
    void placePinButton(const ui::ViewRect& within);
    bool pinButtonContains(ui::ViewPoint cardPoint) const;
    void fadeCaption(bool in, double delay, double duration);

    bool becomeFirstResponder() override;
    void resignFirstResponder() override;
    bool accessibilityPerformPress() { return onPress ? onPress() : false; }

  private:
    void buildCaption();
    bool pinInTree() const { return pinButton_->superview() == this; }

    OverlayServices& services_;
    std::shared_ptr<OverviewPinButton> pinButton_;
    std::shared_ptr<ui::View> body_;
    std::shared_ptr<ui::View> thumbnailLayer_;
    SharedSurfaceFrame displayedStill_;
    bool showingLive_ = false;
    std::shared_ptr<ImageView> placeholderIcon_;
    std::shared_ptr<ui::View> caption_;
    std::shared_ptr<TextLabel> captionLabel_;
    std::shared_ptr<ImageView> captionIcon_;
    double shadowCornerRadius_ = 10;
};

}  // namespace orvane
