#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Capture/SurfaceFrame.h"
#include "CaptureService.h"
#include "Model/Rect.h"
#include "Runtime.h"
#include "Swipe/WorkspacePreviewLayout.h"
#include "Swipe/WorkspacePreviewSpec.h"

namespace orvane {

/// Pictures of workspaces that are not on screen, made from the capture service: each
/// display's wallpaper, the display's bars, and a workspace's windows drawn over that
/// wallpaper where the workspace would show them. Stateless; each operation answers
/// through its completion once, on whichever thread its last capture answered (a capture
/// that does not answer within `captureLimit` counts as failed); any thread.
namespace WorkspacePreviews {

inline constexpr double captureLimit = 1.0;

/// What the operations capture with; outlives every operation started on it.
struct Services {
    platform::CaptureService& captures;
    platform::Runtime& runtime;
    /// Pixels per point by display; a display not listed is taken at 1.
    std::map<platform::DisplayID, double> scales;
};

struct Wallpaper {
    /// At the display's full pixels.
    SharedSurfaceFrame image;
    /// The same, no larger than the display's size in points.
    SharedSurfaceFrame fallback;
    /// The display's frame in points, global space (y down).
    Rect displayFrame;
};

/// A picture of a whole display, whose bars are pasted over composed pictures.
struct Chrome {
    SharedSurfaceFrame image;
    WorkspacePreviewLayout::Insets insets;
};

using Wallpapers = std::map<std::string, Wallpaper>;

/// Every display's wallpaper by display UUID: the system's wallpaper window where the
/// capture service lists one, else the display with every window left out but the
/// desktop's own. Displays whose picture fails are missing; empty without content.
void wallpapers(const Services& services, std::function<void(Wallpapers)> done);

/// The display picture `request` takes, with the display's insets; none when it fails.
void chrome(const Services& services, const platform::CaptureRequest& request,
            WorkspacePreviewLayout::Insets insets, std::function<void(std::optional<Chrome>)> done);

/// `spec`'s windows drawn over `wallpaper` at its pixels, see-through ones over a blurred,
/// darkened patch of it, then `chrome`'s strips. None for a spec without windows, a
/// window the service does not list or cannot capture, or a service whose window
/// pictures leave out what is covered or off the screen.
void compose(const Services& services, const WorkspacePreviewSpec& spec, const Wallpaper& wallpaper,
             const std::optional<Chrome>& chrome, const Rect& displayFrame,
             std::function<void(SharedSurfaceFrame)> done);

/// `frame` aspect-filled and centred into a new frame of `pixels`; null when it cannot be
/// drawn.
SharedSurfaceFrame filled(const SurfaceFrame& frame, WorkspacePreviewLayout::PixelSize pixels);

}  // namespace WorkspacePreviews

}  // namespace orvane
