#pragma once

#include <memory>

#include "View.h"
#include "Window.h"

namespace orvane::ui {

/// A view tree as a platform window's content: drawn at the buffer's scale, and mouse
/// events handed to the deepest view under the pointer, then up its superviews until one
/// takes it. The root's frame is the window's content space (y up, origin bottom-left).
class ViewWindowContent final : public platform::WindowContent {
  public:
    explicit ViewWindowContent(std::shared_ptr<View> root) : root_(std::move(root)) {}

    View& root() { return *root_; }
    void render(platform::PixelBuffer& buffer) override;
    bool needsDisplay() const override { return root_->subtreeNeedsDisplay(); }
    bool handle(const platform::InputEvent& event) override;

  private:
    std::shared_ptr<View> root_;
};

}  // namespace orvane::ui
