#pragma once

#include <memory>

#include "View.h"
#include "Window.h"

namespace orvane::ui {

/// A view tree as a platform window's content: drawn at the buffer's scale, and mouse
/// events handed to the deepest view under the pointer, then up its superviews until one
/// takes it. The view that took a press gets the drags and the release that follow, wherever
/// the pointer goes; views with tracking areas are told when the pointer enters and leaves
/// them. The root's frame is the window's content space (y up, origin bottom-left).
class ViewWindowContent final : public platform::WindowContent {
  public:
    explicit ViewWindowContent(std::shared_ptr<View> root) : root_(std::move(root)) {}

    View& root() { return *root_; }
    void render(platform::PixelBuffer& buffer) override;
    bool needsDisplay() const override { return root_->subtreeNeedsDisplay(); }
    bool handle(const platform::InputEvent& event) override;
    /// Every change of the tree asks for display through `request`.
    void setDisplayRequest(std::function<void()> request) override {
        root_->setDisplayRequest(std::move(request));
    }
    /// Over the colour of the root or of a backdrop view filling it; a root with a
    /// background (however faint) is the window's shape, its corners rounded as its layer's.
    platform::OpaqueLook opaqueLook() const override;

  private:
    /// `view` if it is still in the tree, else null.
    View* inTree(View* view) const;
    void hover(View* view, ViewPoint p, const platform::InputEvent& event);

    std::shared_ptr<View> root_;
    View* pressed_ = nullptr;
    View* hovered_ = nullptr;
};

}  // namespace orvane::ui
