#pragma once

#include "Cursors.h"
#include "View.h"

namespace orvane {

/// An invisible strip over a tiled window's edge: the pointer shows the arrow there and a
/// press ends in it, so the window's own edge can't be grabbed.
class EdgeGuardView : public ui::View {
  public:
    EdgeGuardView(ui::ViewRect frame, platform::Cursors& cursors);
    bool mouse(const ui::MouseEvent& event) override;

  private:
    platform::Cursors& cursors_;
};

}  // namespace orvane
