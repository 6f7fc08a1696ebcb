#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Cursors.h"
#include "Dragging/DividerGuide.h"
#include "Geometry/DividerHandle.h"
#include "View.h"

namespace orvane {

/// The invisible grab strip over one divider: the resize cursor, a grip that fades in while
/// the pointer is over it, and a drag that shows the guide and reports the ratio at the
/// release once. Main thread only.
class DividerDragView : public ui::View {
  public:
    using OnResize = std::function<void(const std::string& splitID, double ratio)>;
    /// Where the pointer is in the model's space (y down).
    using PointerInModel = std::function<platform::Point()>;

    struct Environment {
        ui::Animator& animator;
        platform::Cursors& cursors;
        ui::Theme& theme;
        PointerInModel pointer;
    };

    DividerDragView(ui::ViewRect frame, DividerHandle handle, DividerGuide& guide,
                    Environment environment, OnResize onResize);

    const DividerHandle& handle() const { return handle_; }
    /// Takes a new size and divider (a panel moved or reused) and lays the grip out again.
    void place(const ui::ViewRect& frame, DividerHandle handle);

    /// The ratio for the pointer along the split: its share of the whole split rectangle
    /// (the gap not taken off), clamped to 0.15...0.85.
    static double ratioAt(const platform::Point& pointer, const DividerHandle& handle);
    /// The grip, 3 pt thick and min(max(14 % of the strip, 20), 44) long, centred.
    static ui::ViewRect gripFrame(SplitAxis axis, double width, double height);
    std::string resizeCursor() const;

    bool mouse(const ui::MouseEvent& event) override;

    ui::View& grip() { return *grip_; }
    bool isDragging() const { return dragging_; }
    double currentRatio() const { return ratio_; }

  private:
    void layoutGrip();
    void fadeGrip(double to);
    void paintGrip(bool dragging);

    DividerHandle handle_;
    DividerGuide& guide_;
    Environment env_;
    OnResize onResize_;
    std::shared_ptr<ui::View> grip_;
    bool dragging_ = false;
    double ratio_ = 0.5;
};

}  // namespace orvane
