#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Geometry.h"
#include "Overlays/TextLabel.h"
#include "TabBars/ImageButton.h"
#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

class TabBarOverlayManager;

/// One tab of a bar. A click selects it, a control- or right-click opens its context menu,
/// a press that moves 5 pt starts a drag whose drop becomes one of the manager's callbacks.
/// Retitling and restyling change it in place; a rebuild of the bar replaces it.
class ContainerTabView : public ui::View {
  public:
    ContainerTabView(ui::ViewRect frame, OverlayServices& services);

    uint32_t windowID = 0;
    std::string paneID;
    int64_t tabIndex = 0;
    std::string tabTitle;
    ui::SharedImage tabIcon;
    bool isActive = false;
    std::shared_ptr<TextLabel> titleLabel;
    bool isMinimizedTab = false;
    std::weak_ptr<ImageView> minimizedIcon;
    std::weak_ptr<ui::View> overscrollExtension;
    std::weak_ptr<TabBarOverlayManager> manager;
    std::function<void(const std::string&, int64_t)> onSelect;
    std::function<void(uint32_t)> onClose;
    std::shared_ptr<ImageButton> closeButton;
    std::optional<platform::ScreenPoint> mouseDownScreenPoint;
    bool isDraggingTab = false;

    void applyRestBackground();
    void mouseEntered();
    void mouseExited();
    void mouseDown(const ui::MouseEvent& event);
    void rightMouseDown();
    void mouseDragged();
    void mouseUp();
    void closeClicked();
    bool mouse(const ui::MouseEvent& event) override;

  private:
    void animateCloseButton(double to);
    void setBackground(const ui::Color& color);

    OverlayServices& services_;
};

}  // namespace orvane
