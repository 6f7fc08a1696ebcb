#pragma once

#include <functional>

#include "View.h"

namespace orvane {

/// The frosted holder of an auto-hidden bar, and the near-invisible strip that reveals it:
/// it reports the pointer entering (true) and leaving (false) through `onHover`, whatever
/// application is active.
class AutoHideBarView : public ui::View {
  public:
    explicit AutoHideBarView(ui::ViewRect frame) : View(frame) {
        trackingAreas().push_back({bounds(), true, {}});
    }

    std::function<void(bool inside)> onHover;

    bool mouse(const ui::MouseEvent& event) override {
        if (event.kind == ui::MouseEvent::Kind::entered ||
            event.kind == ui::MouseEvent::Kind::exited) {
            if (onHover) onHover(event.kind == ui::MouseEvent::Kind::entered);
            return true;
        }
        return false;
    }
};

}  // namespace orvane
