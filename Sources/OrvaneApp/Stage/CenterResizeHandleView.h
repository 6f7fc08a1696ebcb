#pragma once

#include <functional>
#include <optional>

#include "Cursors.h"
#include "Model/Rect.h"
#include "Pointer.h"
#include "View.h"

namespace orvane {

/// One invisible handle on a centred container's edge or corner: a press starts a resize,
/// every drag and the release report the size the container should take, symmetric about
/// its centre. The drag continues off the handle until the release.
class CenterResizeHandleView : public ui::View {
  public:
    CenterResizeHandleView(int32_t edges, platform::Cursors& cursors, platform::Pointer& pointer);
    bool mouse(const ui::MouseEvent& event) override;

    /// The cursor of a handle: the frame-resize shape for its edge or corner.
    static std::string cursorName(int32_t edges);

    int32_t edges() const { return edges_; }
    /// A new placement: the panel's size and the container frame (y down) it sits on.
    void place(double width, double height, const Rect& container);
    const Rect& container() const { return container_; }
    std::function<void()> onBegin;
    std::function<void(double width, double height)> onChange;
    std::function<void(double width, double height)> onEnd;

  private:
    struct Start {
        platform::ScreenPoint pointer;
        Rect container;
    };
    int32_t edges_;
    Rect container_;
    platform::Cursors& cursors_;
    platform::Pointer& pointer_;
    std::optional<Start> start_;
};

}  // namespace orvane
