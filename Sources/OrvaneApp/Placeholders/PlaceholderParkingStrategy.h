#pragma once

#include <map>
#include <mutex>

#include "Daemon/WindowMoveQueue.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// PLACEHOLDER until the corner parking strategy joins the tree: records parked windows
/// with their frames from before and puts them back on `restoreAll`; it moves nothing
/// itself while parking. Named "corner-park", the name the handshake reports.
class PlaceholderParkingStrategy final : public WindowParkingStrategy, public ParkingShutdown {
  public:
    explicit PlaceholderParkingStrategy(std::shared_ptr<WindowSystem> windowSystem)
        : windowSystem_(std::move(windowSystem)) {}
    std::string name() const override { return "corner-park"; }
    void unpark(const std::vector<uint32_t>& windowIDs) override;
    void park(const std::vector<uint32_t>& windowIDs,
              const std::map<uint32_t, Rect>& knownFrames) override;
    void forgetAllExcept(const std::set<uint32_t>& keep) override;
    void beginStopping() override;
    void restoreAll() override;
    std::set<uint32_t> parkedWindowIDs() const;

  private:
    std::shared_ptr<WindowSystem> windowSystem_;
    mutable std::mutex mutex_;
    std::map<uint32_t, Rect> parked_;
    bool stopping_ = false;
};

}  // namespace orvane
