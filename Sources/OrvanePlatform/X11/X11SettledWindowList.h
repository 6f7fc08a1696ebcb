#pragma once

#include "DesktopGeneration.h"
#include "WindowServer.h"
#include "X11/X11Desktop.h"

namespace orvane::platform {

/// The desktop's window list once its mirror has seen everything the server did before the
/// request: as fresh as reading every window again, for one round trip. The window-list
/// helper answers its pipe with it, and the main program's window-list service asks it in
/// place of the helper (the same rows without the pipe or a second connection), and it
/// tells the live snapshot whether the mirror has changed since its last read. `desktop`
/// must outlive it.
class X11SettledWindowList final : public WindowServer, public DesktopGeneration {
  public:
    explicit X11SettledWindowList(X11Desktop& desktop) : desktop_(desktop) {}

    std::optional<PlistArray> copyWindowInfo(std::uint32_t options,
                                             WindowNumber relativeTo) override;
    std::optional<SkyLight> loadSkyLight() override { return desktop_.loadSkyLight(); }
    std::uint64_t settledGeneration() override { return desktop_.settledGeneration(); }

  private:
    X11Desktop& desktop_;
};

}  // namespace orvane::platform
