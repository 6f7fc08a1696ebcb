#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "CaptureService.h"
#include "Support/Clock.h"
#include "X11/X11Monitor.h"
#include "X11/X11SharedImage.h"

namespace orvane::platform {

class X11Desktop;

/// Stills and streams of an X server's displays and windows. Display pictures are reads of
/// the root through shared memory, cropped to a RandR monitor. A window's picture comes
/// from its off-screen pixmap (Composite's NameWindowPixmap) when a compositing manager
/// redirects the top-levels, so covered parts show; without one it is the window's area of
/// the root, with whatever covers it. Filters that leave windows out repaint their areas
/// from the other windows' pictures in stacking order over the root's background pixmap
/// (`_XROOTPMAP_ID`, else black or clear); without a compositor, what a left-out window
/// hides of the windows below it is lost and shows as background. The pointer never shows.
///
/// Stills complete inside `screenshot` on the caller's thread. Streams watch the root with
/// XDamage and take a picture after each change, at most one per `minimumFrameInterval`.
/// Any thread. The desktop and the clock outlive the service; the service outlives its
/// streams.
class X11CaptureService final : public CaptureService {
  public:
    /// `idle`: where the reads' shared memory is given back after a pause (X11SharedImage).
    X11CaptureService(X11Desktop& desktop, const Clock& clock, Scheduler* idle = nullptr);
    ~X11CaptureService() override;
    X11CaptureService(const X11CaptureService&) = delete;
    X11CaptureService& operator=(const X11CaptureService&) = delete;

    void screenshot(const CaptureRequest& request, Completion completion) override;
    /// Displays as the display server names them (same identifiers and UUIDs), frames in
    /// points of the global space; on-screen windows front to back, ours included.
    std::optional<ShareableContent> shareableContent() override;
    /// Only while a compositing manager runs: without one a window's picture is its area of
    /// the screen.
    bool windowPicturesShowHiddenParts() override { return isComposited(); }
    /// A still is read from the server as it is: there is nothing to start up, and a
    /// throw-away picture of every display only holds up the next cover.
    bool firstCaptureIsSlow() override { return false; }
    Result<std::unique_ptr<CaptureStream>, std::string> makeStream(
        const CaptureFilter& filter, const StreamConfiguration& configuration, Scheduler& queue,
        Output output) override;

    /// The picture `filter` shows, `width` × `height` pixels (a side of 0: the content's
    /// own); null when the display or window is gone or the server refused the read.
    SharedSurface picture(const CaptureFilter& filter, int width, int height, bool clearBackground);
    /// Whether a compositing manager runs now, so window pictures show covered parts.
    bool isComposited();

    /// The root's child that holds `client` (the client itself, or a window manager's
    /// frame) while it is viewable; none otherwise.
    std::optional<xcb_window_t> topLevel(WindowNumber client);

    X11Desktop& desktop() { return desktop_; }
    const Clock& clock() const { return clock_; }
    /// First event code of XDamage; none without the extension.
    std::optional<int> damageEventBase() const { return damageEventBase_; }

  private:
    /// A client window on screen with its top-level (the root's child that holds it: the
    /// client itself, or a window manager's frame) and that top-level's inside in root
    /// coordinates.
    struct Placed {
        WindowNumber client = 0;
        Pid pid = 0;
        xcb_window_t top = XCB_NONE;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        std::int32_t border = 0;
    };

    /// On-screen client windows that show pixels (input-only ones are left out), bottom to
    /// top.
    std::vector<Placed> stacking();
    std::optional<Placed> place(WindowNumber client);
    std::vector<std::optional<Placed>> place(const std::vector<WindowNumber>& clients);
    std::optional<X11Monitor> monitor(DisplayID display);

    /// The top-level's picture at its own size; `fromRoot` tells whether it was read from
    /// the screen (covered parts show what covers them, parts off the screen are black, or
    /// clear with `clear`).
    SharedSurface windowPicture(const Placed& window, bool clear, bool* fromRoot = nullptr);
    /// The root's pixels of an area (root coordinates), opaque; parts off the screen black,
    /// or clear with `clear`.
    SharedSurface rootPicture(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, bool clear);
    SharedSurface displayPicture(const X11Monitor& m, const CaptureFilter& filter,
                                 bool clearBackground);

    X11Desktop& desktop_;
    const Clock& clock_;
    X11SharedImage image_;
    bool hasComposite_ = false;
    std::optional<int> damageEventBase_;
    xcb_atom_t compositorSelection_ = XCB_NONE;
    xcb_atom_t rootPixmap_ = XCB_NONE;
};

}  // namespace orvane::platform
