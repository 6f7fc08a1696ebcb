#pragma once

#include <memory>

#include "KeyStatusNotice.h"
#include "Window.h"

namespace orvane::platform {

class SimWindowHost;

/// A window of `SimWindowHost`: every call goes to the desktop's model, so the window list,
/// z-order and on-screen flags show it as they show any window.
class SimWindow final : public Window, public KeyStatusNotice {
  public:
    SimWindow(SimWindowHost& host, WindowNumber number, ScreenRect frame, std::int32_t level,
              std::shared_ptr<bool> hostAlive);
    ~SimWindow() override;

    WindowNumber number() const override { return number_; }
    std::int32_t level() const override { return level_; }
    void setLevel(std::int32_t level) override;
    ScreenRect frame() const override { return frame_; }
    void setFrame(const ScreenRect& frame) override;
    double alpha() const override { return alpha_; }
    void setAlpha(double alpha) override;
    void orderFront() override;
    void orderOut() override;
    void order(OrderPlace place, WindowNumber relativeTo) override;
    bool isVisible() const override { return visible_; }
    bool ignoresMouse() const override { return ignoresMouse_; }
    void setIgnoresMouse(bool ignores) override;
    void makeKey() override;
    bool isKey() const override { return key_; }
    void setResignKeyHandler(std::function<void()> resigned) override {
        resigned_ = std::move(resigned);
    }
    void setBecomeKeyHandler(std::function<void()> became) override { became_ = std::move(became); }
    bool hasShadow() const override { return shadow_; }
    void setHasShadow(bool shadow) override { shadow_ = shadow; }
    std::uint32_t collectionBehavior() const override { return collection_; }
    void setCollectionBehavior(std::uint32_t behavior) override { collection_ = behavior; }
    std::shared_ptr<WindowContent> content() const override { return content_; }
    void setContent(std::shared_ptr<WindowContent> content) override;
    void display() override;
    void whenPresented(std::function<void()> presented) override;
    void close() override;

    void setCloseHandler(std::function<void()> close) override { closeHandler_ = std::move(close); }

    bool isClosed() const { return closed_; }
    /// Whether the window was made managed, with its style then.
    bool isManaged() const { return managed_.has_value(); }
    const std::optional<ManagedWindowStyle>& managedStyle() const { return managed_; }
    /// Made by `makeOpaqueWindow`.
    bool isOpaque() const { return opaque_; }
    /// The window manager's close request (its close button): calls the close handler.
    void requestClose() {
        if (auto close = closeHandler_) close();
    }
    /// The picture of the last `display` (empty before the first).
    const PixelBuffer& presented() const { return presented_; }
    void resignKey() { key_ = false; }
    /// Stops being key as another window's taking the keyboard or a click elsewhere does,
    /// telling the resign handler.
    void loseKey();

  private:
    friend class SimWindowHost;
    bool usable() const;
    /// Draws the content into `presented_`.
    void redraw();

    SimWindowHost& host_;
    std::weak_ptr<bool> hostAlive_;
    WindowNumber number_;
    ScreenRect frame_;
    std::int32_t level_;
    double alpha_ = 1;
    bool visible_ = false;
    bool ignoresMouse_ = false;
    bool key_ = false;
    bool shadow_ = false;
    bool closed_ = false;
    std::uint32_t collection_ = 0;
    std::optional<ManagedWindowStyle> managed_;
    bool opaque_ = false;
    std::function<void()> closeHandler_;
    std::shared_ptr<WindowContent> content_;
    PixelBuffer presented_;
    /// The presented picture no longer fits (resized, new content): redrawn even if the
    /// content says nothing changed.
    bool stale_ = true;
    std::vector<std::function<void()>> whenPresented_;
    std::function<void()> resigned_;
    std::function<void()> became_;
};

}  // namespace orvane::platform
