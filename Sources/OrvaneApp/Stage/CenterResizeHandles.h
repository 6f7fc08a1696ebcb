#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Cursors.h"
#include "Overlays/OverlayContext.h"
#include "Pointer.h"
#include "Stage/CentredPane.h"

namespace orvane {

/// Eight invisible handles around every centred tiled container, four sides and four
/// corners, each with its resize cursor. A drag resizes the container about its centre and
/// reports through the callbacks; the sizes are passed on unclamped (limits are the
/// receiver's). Main thread only; the chrome pass and restaging refresh it.
class CenterResizeHandles {
  public:
    struct Callbacks {
        std::function<void(const std::string& displayUUID)> begin;
        std::function<void(const std::string& displayUUID, double width, double height)> change;
        std::function<void(const std::string& displayUUID, double width, double height)> end;
    };

    CenterResizeHandles(OverlayContext context, platform::Cursors& cursors,
                        platform::Pointer& pointer, Callbacks callbacks);
    ~CenterResizeHandles();
    CenterResizeHandles(const CenterResizeHandles&) = delete;
    CenterResizeHandles& operator=(const CenterResizeHandles&) = delete;

    /// Places, moves or removes the handles for the staged map; floating containers get
    /// none. A display whose container frame is unchanged is not touched at all.
    void update(const std::map<std::string, CentredPane>& staged);

    using Panels = std::map<int32_t, std::shared_ptr<platform::Window>>;  ///< by edges
    const std::map<std::string, Panels>& panels() const { return panels_; }

  private:
    std::shared_ptr<platform::Window> makePanel(const std::string& displayUUID, int32_t edges);

    OverlayContext context_;
    platform::Cursors& cursors_;
    platform::Pointer& pointer_;
    std::map<std::string, Panels> panels_;
    std::map<std::string, Rect> placed_;
    Callbacks callbacks_;
    /// Cleared in the destructor: a handle's report after that does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
