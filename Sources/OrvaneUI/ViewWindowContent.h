#pragma once

#include <memory>

#include "View.h"
#include "Window.h"

namespace orvane::ui {

/// A view tree as a platform window's content: drawn at the buffer's scale, and mouse
/// events handed to the deepest view under the pointer, then up its superviews until one
/// takes it. The view that took a press gets the drags and the release that follow, wherever
/// the pointer goes; views with tracking areas are told when the pointer enters and leaves
/// them. Wheel steps go to the deepest view under the pointer and up. Key events go to the
/// first responder, then up its superviews, then to the key hook. The root's frame is the
/// window's content space (y up, origin bottom-left).
class ViewWindowContent final : public platform::WindowContent {
  public:
    explicit ViewWindowContent(std::shared_ptr<View> root);
    ~ViewWindowContent() override;

    View& root() { return *root_; }
    void render(platform::PixelBuffer& buffer) override;
    /// Redraws only the views over the damage gathered since the last picture, clipped to
    /// it, and copies only that part.
    std::vector<platform::PixelRect> renderChanges(platform::PixelBuffer& buffer) override;
    bool needsDisplay() const override {
        return root_->subtreeNeedsDisplay() || presentationScale_ != presentedScale_;
    }
    bool handle(const platform::InputEvent& event) override;
    /// Every change of the tree asks for display through `request`.
    void setDisplayRequest(std::function<void()> request) override {
        displayRequest_ = request;
        root_->setDisplayRequest(std::move(request));
    }
    /// Shows the last picture scaled by `scale` about the window's centre, as a compositor
    /// shows a layer's transform: no view draws again for it (an opening's rise). Views
    /// still take the mouse where they are unscaled. 1: the picture as drawn.
    void setPresentationScale(double scale);
    double presentationScale() const { return presentationScale_; }
    /// Over the colour of the root or of a backdrop view filling it; a root with a
    /// background (however faint) is the window's shape, its corners rounded as its layer's.
    platform::OpaqueLook opaqueLook() const override;

    /// Makes `view` (in this tree, or null for none) the first responder: the old one
    /// resigns, and the answer says whether the new one took it (a refusing view leaves no
    /// first responder).
    bool makeFirstResponder(View* view);
    /// The first responder while it is still in the tree.
    View* firstResponder() const { return inTree(firstResponder_); }
    /// Gets the key events no view took; true: handled.
    void setKeyHook(std::function<bool(const KeyEvent&)> hook) { keyHook_ = std::move(hook); }
    /// Sees every event before the views do; it cannot take one.
    void setEventWatcher(std::function<void(const platform::InputEvent&)> watcher) {
        eventWatcher_ = std::move(watcher);
    }
    /// Hands a key event down the responder chain as `handle` does.
    bool sendKey(const KeyEvent& event);
    /// Hands over the last picture drawn (none: an empty one) so that the content which
    /// follows on the same window can draw into memory already in use.
    Bitmap takePicture();
    /// Draws the next picture whole into `picture`, whatever it holds, instead of into a
    /// fresh one, when its size is the window's.
    void reusePicture(Bitmap picture);
    /// The window showing this content, as its owner records it: views ask it for their
    /// place on screen and whether they still show. None when not recorded or gone.
    std::shared_ptr<platform::Window> window() const { return window_.lock(); }
    void setWindow(std::weak_ptr<platform::Window> window) { window_ = std::move(window); }

  private:
    /// Brings `picture_` up to date for a `width` × `height` picture at `scale`; answers the
    /// pixels it redrew.
    std::vector<platform::PixelRect> redraw(int width, int height, double scale);
    /// Puts the whole picture into `buffer` at the presentation scale.
    void present(platform::PixelBuffer& buffer);
    /// `view` if it is still in the tree, else null.
    View* inTree(View* view) const;
    void hover(View* view, ViewPoint p, const platform::InputEvent& event);

    /// The point of the views under `location` in the window, through the presentation scale.
    ViewPoint shownAt(const platform::ScreenPoint& location) const;

    std::shared_ptr<View> root_;
    View* pressed_ = nullptr;
    View* hovered_ = nullptr;
    View* firstResponder_ = nullptr;
    std::function<bool(const KeyEvent&)> keyHook_;
    std::function<void(const platform::InputEvent&)> eventWatcher_;
    std::weak_ptr<platform::Window> window_;
    /// The last picture drawn, kept so that a change redraws only its part.
    Bitmap picture_;
    double pictureScale_ = 0;
    /// `picture_` holds another content's pixels: the next picture is drawn whole.
    bool pictureReused_ = false;
    double presentationScale_ = 1;
    /// The presentation scale of the picture handed out last.
    double presentedScale_ = 1;
    std::function<void()> displayRequest_;
};

}  // namespace orvane::ui
