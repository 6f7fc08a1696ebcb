#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

#include "KeyStatusNotice.h"
#include "ManagerFrame.h"
#include "PixelBuffer.h"
#include "Window.h"
#include "X11/X11SharedPicture.h"

namespace orvane::platform {

class X11WindowHost;

/// One window of `X11WindowHost`: an override-redirect child of the root, either drawn by
/// putting the changed parts of its picture (through shared memory where the server offers
/// it), ARGB or opaque at the root's depth, or input-only (a handle that is never drawn). Its
/// number is its XID. Main thread only.
class X11Window final : public Window, public KeyStatusNotice, public ManagerFrame {
  public:
    /// How long a compositing manager is given to show a picture the server has.
    static constexpr double compositorFrame = 0.02;

    X11Window(std::shared_ptr<X11WindowHost> host, xcb_window_t id, const ScreenRect& frame,
              std::int32_t level, bool inputOnly);
    ~X11Window() override;

    WindowNumber number() const override { return id_; }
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
    /// Takes the keyboard by a grab while shown, without activating anything.
    void makeKey() override;
    bool isKey() const override { return key_; }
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

    bool isInputOnly() const { return inputOnly_; }
    /// Draws and presents the content now, whether or not it needs display.
    void present();
    /// Drops the key status (another window took it, or the grab was lost).
    void resignKey();
    void setResignKeyHandler(std::function<void()> resigned) override {
        resigned_ = std::move(resigned);
    }
    void setBecomeKeyHandler(std::function<void()> became) override { became_ = std::move(became); }
    /// The window manager focused this managed window: it is key, the others of ours not.
    void gainKey();
    /// `resignKey`, telling the resign handler when the window was key.
    void loseKey();
    /// Marks this window key and every other one not.
    void takeKeyFromOthers();
    /// A managed window: the window manager frames and focuses it.
    bool isManaged() const { return managed_.has_value(); }
    /// A titled managed window while a window manager runs.
    bool hasManagerTitleBar() const override;
    /// The window manager asked it to close (`WM_DELETE_WINDOW`).
    void requestClose() {
        if (auto close = closeHandler_) close();
    }

  private:
    friend class X11WindowHost;
    /// Maps or unmaps the X window as being shown and the alpha ask (without a compositing
    /// manager, a panel at alpha 0 is unmapped rather than drawn as a black box; a managed
    /// window's alpha only fades it in or out, which is not seen there, so it is mapped at
    /// once with its first picture).
    void updateMapping();
    /// Takes the keyboard while shown: a managed window by the focus (asked of the window
    /// manager when there is one), a panel by a grab.
    void takeKeyboard();
    /// A panel's grab, asked again a while when another client holds the keyboard.
    void grabKeyboard(int attempt);
    void releaseKeyboard();
    /// A managed window that follows the active space: the current desktop as its own.
    void joinCurrentDesktop();
    /// Restacks the X window to where our order puts it (`relativeTo`: a client's window).
    void restack(OrderPlace place, std::optional<xcb_window_t> relativeTo);
    void applyShape(const PixelBuffer& picture, const OpaqueLook& look);
    /// Rows of a `width` × `height` frame with the look's corners rounded by `radius`
    /// pixels; empty for the whole frame.
    static std::vector<xcb_rectangle_t> roundedShape(int width, int height, double radius,
                                                     const OpaqueLook& look);
    /// Draws the content into the window, without flushing.
    void draw();
    /// Asks the host's display cycle to draw this window whole again.
    void markStale();
    /// Asks the host's display cycle to put this window's picture whole again.
    void markExposed();
    /// An `Expose` the server sent at request `sequence` (its low 16 bits): without a
    /// compositing manager, ignored when a whole picture was put after it.
    void exposedAt(std::uint16_t sequence);
    /// Calls those waiting for a picture on screen (the server has handled the draw).
    void notifyPresented();

    std::shared_ptr<X11WindowHost> host_;
    xcb_window_t id_;
    ScreenRect frame_;
    std::int32_t level_;
    bool inputOnly_;
    double alpha_ = 1;
    bool visible_ = false;
    bool ignoresMouse_ = false;
    bool key_ = false;
    bool shadow_ = false;
    bool closed_ = false;
    /// The bounding shape of the last opaque picture; empty: none (the whole window).
    std::vector<xcb_rectangle_t> shape_;
    bool mapped_ = false;
    /// Made at the root's depth: always drawn over the backdrop, never shaped.
    bool opaque_ = false;
    std::uint8_t depth_ = 32;
    std::uint32_t collection_ = 0;
    std::optional<ManagedWindowStyle> managed_;
    std::function<void()> closeHandler_;
    std::shared_ptr<WindowContent> content_;
    /// What the content drew last, before any backdrop.
    PixelBuffer picture_;
    /// What the server was given: the picture, over the backdrop when nothing composites.
    std::unique_ptr<X11SharedPicture> shown_;
    xcb_gcontext_t gc_ = XCB_NONE;
    /// Whether the last presented picture was drawn for a compositing manager.
    bool drawnComposited_ = false;
    /// What the window shows no longer fits it (resized, exposed, new content, another
    /// compositing mode): the next cycle presents it even if the content is unchanged.
    bool stale_ = true;
    /// The server lost what the window showed (mapped again, exposed) while the picture is
    /// still good: the next cycle brings the picture up to date and puts it whole.
    bool exposed_ = false;
    /// The request just before the last whole put, when there was one.
    std::optional<std::uint16_t> wholePutAfter_;
    /// Callers waiting for the next picture to reach the screen.
    std::vector<std::function<void()>> whenPresented_;
    std::function<void()> resigned_;
    std::function<void()> became_;
};

}  // namespace orvane::platform
