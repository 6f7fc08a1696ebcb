#pragma once

#include <functional>
#include <memory>

#include "View.h"

namespace orvane {

/// The root of every Overview panel: a dark full-size material with a 0.28 black veil. A
/// click on it, or on any plain decoration laid directly on it, dismisses the Overview;
/// cards, the workspace strip and the freeze switch keep their clicks. Reports the pointer
/// entering the panel. Main thread only.
class OverviewBackdropView : public ui::View {
  public:
    OverviewBackdropView(ui::ViewRect frame, std::function<void()> onDismiss);

    std::function<void()> onDismiss;
    std::function<void()> onPointerEntered;

    ui::View& material() const { return *material_; }
    ui::View& veil() const { return *veil_; }

    ui::View* hitTest(ui::ViewPoint p) override;
    bool mouse(const ui::MouseEvent& event) override;

  private:
    std::shared_ptr<ui::View> material_;
    std::shared_ptr<ui::View> veil_;
};

}  // namespace orvane
