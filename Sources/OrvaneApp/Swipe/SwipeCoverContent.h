#pragma once

#include <memory>
#include <vector>

#include "Swipe/InteractiveSwipeController.h"
#include "ViewWindowContent.h"
#include "Window.h"

namespace orvane {

/// What a swipe cover shows: its stage's views drawn into the window's buffer. Every frame
/// of a swipe moves two display-sized pictures, so a picture captured at the buffer's own
/// size is copied row by row at the whole pixel nearest its place instead of being filtered
/// through the drawing context; anything else (a picture of another size, a shift that
/// scales) is drawn through the view tree as any window's. Pictures copied so are taken as
/// opaque, as display captures are. Main thread only.
class SwipeCoverContent final : public platform::WindowContent {
  public:
    /// Held weakly: the stage holds the window that holds this content.
    explicit SwipeCoverContent(std::weak_ptr<const InteractiveSwipeController::Stage> stage,
                               std::shared_ptr<ui::View> root);

    void render(platform::PixelBuffer& buffer) override;
    bool needsDisplay() const override;
    void setDisplayRequest(std::function<void()> request) override {
        views_.setDisplayRequest(std::move(request));
    }
    platform::OpaqueLook opaqueLook() const override { return views_.opaqueLook(); }
    /// Whether this content draws `root` (a lifted cover's window may show another since).
    bool hosts(const ui::View& root) { return &views_.root() == &root; }

  private:
    /// Where the stage's layers stand and what they show, as last drawn.
    std::vector<double> state() const;

    std::weak_ptr<const InteractiveSwipeController::Stage> stage_;
    ui::ViewWindowContent views_;
    std::vector<double> rendered_;
};

}  // namespace orvane
