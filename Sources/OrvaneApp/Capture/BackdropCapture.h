#pragma once

#include <mutex>
#include <optional>
#include <set>

#include "Capture/SurfaceFrame.h"
#include "Capture/WindowCut.h"
#include "CaptureRequest.h"
#include "Diagnostics/InputTrace.h"
#include "Geometry.h"
#include "ShareableContent.h"
#include "View.h"

namespace orvane {

/// See-through windows, found from their first picture and remembered while the program
/// runs, are captured from the whole display they stand on (so what lies behind shows as on
/// screen) together with the window's place in that picture, the cut. Type-level
/// operations and state only; any thread except `apply`.
class BackdropCapture {
  public:
    using WindowCut = orvane::WindowCut;

    /// How to take the picture of a see-through window's display, and where the window
    /// lies in it.
    struct DisplayCapture {
        platform::CaptureRequest request;
        WindowCut cut;
    };

    BackdropCapture() = delete;

    /// A window picture whose `emptyShare` exceeds this is see-through.
    static constexpr double seeThroughShare = 0.3;

    /// Guards `seeThrough()`; hold it for every read or change of the set, and for nothing
    /// longer than that.
    static std::mutex& lock();
    /// The window numbers found see-through. Pruned by the live snapshot to the windows that
    /// still exist.
    static std::set<platform::WindowNumber>& seeThrough();

    /// Judges a picture of a window taken alone: true when over 30 % of a 24 × 24 grid of
    /// samples have alpha 7 or less. The window is then remembered (traced when new).
    static bool note(const SurfaceFrame& frame, platform::WindowNumber window,
                     InputTrace& trace = InputTrace::shared());

    /// The display request for a remembered see-through window that one display holds
    /// whole; none for every other window. Our own windows (`self`'s) are left out of the
    /// picture; only `size`'s width (the thumbnail wanted) is used.
    static std::optional<DisplayCapture> displayCapture(
        const platform::ShareableContent::Window& window, const platform::ShareableContent& content,
        platform::Size size, platform::Pid self);

    /// The frame cropped to its cut when that saves memory, else the frame itself.
    static SharedSurfaceFrame thumbnail(const SharedSurfaceFrame& frame,
                                        platform::WindowNumber window,
                                        InputTrace& trace = InputTrace::shared());

    /// Shows only the cut's part of the view's layer contents, with the window's rounded
    /// corners; the whole contents, square and unmasked, without a cut. Main thread.
    static void apply(const std::optional<WindowCut>& cut, ui::View& view);

    /// The share (0 to 1) of sampled pixels that are see-through; 0 for a surface that
    /// cannot be read.
    static double emptyShare(const platform::Surface& surface);

  private:
    static SharedSurfaceFrame cropped(const platform::Surface& surface, const WindowCut& cut);
};

}  // namespace orvane
