#pragma once

#include <memory>

#include "Daemon/WindowMoveQueue.h"
#include "Windows/CornerParkingStrategy.h"

namespace orvane {

/// The corner parking strategy as the controller takes it: a parking strategy that also
/// answers the controller's shutdown (no new parking, then every parked window put back).
class StoppableCornerParking final : public WindowParkingStrategy, public ParkingShutdown {
  public:
    explicit StoppableCornerParking(std::shared_ptr<CornerParkingStrategy> parking)
        : parking_(std::move(parking)) {}

    std::string name() const override { return parking_->name(); }
    void unpark(const std::vector<uint32_t>& windowIDs) override { parking_->unpark(windowIDs); }
    void park(const std::vector<uint32_t>& windowIDs,
              const std::map<uint32_t, Rect>& knownFrames) override {
        parking_->park(windowIDs, knownFrames);
    }
    void forgetAllExcept(const std::set<uint32_t>& keep) override {
        parking_->forgetAllExcept(keep);
    }
    void beginStopping() override { parking_->beginStopping(); }
    void restoreAll() override { parking_->restoreAll(); }

    CornerParkingStrategy& strategy() { return *parking_; }

  private:
    std::shared_ptr<CornerParkingStrategy> parking_;
};

}  // namespace orvane
