#pragma once

#include <memory>

#include "Geometry/DividerHandle.h"
#include "Overlays/OverlayContext.h"
#include "Overlays/TransientOverlays.h"
#include "View.h"

namespace orvane {

/// While a divider is dragged, outlines over the whole split the two panes as they would be
/// tiled at the new ratio, with the divider line between them. One per drag-to-snap
/// controller, shared by its handles. Any left-button release hides it. Main thread only.
class DividerGuide {
  public:
    static constexpr double gap = 10;

    DividerGuide(OverlayContext context, TransientOverlays& transients);
    ~DividerGuide();
    DividerGuide(const DividerGuide&) = delete;
    DividerGuide& operator=(const DividerGuide&) = delete;

    void show(const DividerHandle& handle, double ratio);
    /// Does nothing before the first `show`.
    void update(double ratio);
    void hide();

    /// The two pane outlines and the line in a panel of `width` × `height` (origin
    /// bottom-left), for a ratio clamped to 0.15...0.85; negative sizes are 0.
    struct Frames {
        ui::ViewRect first, second, line;
        bool operator==(const Frames&) const = default;
    };
    static Frames frames(SplitAxis axis, double width, double height, double ratio);

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    ui::View* firstBox() const { return first_.get(); }
    ui::View* secondBox() const { return second_.get(); }
    ui::View* line() const { return line_.get(); }

  private:
    OverlayContext context_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<ui::View> content_, first_, second_, line_;
    SplitAxis axis_ = SplitAxis::horizontal;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
