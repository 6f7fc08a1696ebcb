#pragma once

#include <memory>

#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// The frosted backdrop behind a pane's windows, over the whole container. The glass stands
/// in for the system's behind-window material: without a compositor nothing blurs, so it is
/// the window background colour, translucent.
class ContainerTrayView : public ui::View {
  public:
    ContainerTrayView(ui::ViewRect frame, OverlayServices& services, bool highlighted);

    ui::View& glass() { return *glass_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    /// The two looks, for the tray and for a drag's pane highlight.
    static void applyLook(ui::View& glass, OverlayServices& services, bool highlighted);

  private:
    OverlayServices& services_;
    std::shared_ptr<ui::View> glass_;
    bool highlighted_ = false;
};

}  // namespace orvane
