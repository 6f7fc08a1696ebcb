#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Windows/WindowSystem.h"

namespace orvane::testing {

/// A window system that moves windows in a table of its own and logs every move with the
/// time it began on the given clock and the application lane it ran in. Writes cost
/// `writeLatency` each through `sleep` (the runtime's, so virtual time moves): a frame is
/// two writes (position, size), a position one. Any thread.
class FakeWindowSystem final : public WindowSystem {
  public:
    struct Move {
        double atMs = 0;   ///< when the call began, since the clock's start
        std::string kind;  ///< "frame" or "position"
        uint32_t windowID = 0;
        Rect frame;  ///< the frame the window got
        std::optional<int32_t> lane;

        /// "frame 3 (0, 0, 10, 10) lane 7" or "position 3 (1439, 899) lane -".
        std::string describe() const;
    };

    FakeWindowSystem(const Clock& clock, std::function<void(double)> sleep)
        : clock_(clock), sleep_(std::move(sleep)), start_(clock.uptime()) {}

    double writeLatency = 0;
    /// Whether it says its moves never wait on an application (a mirror-backed desktop).
    bool withoutWaiting = false;
    /// More time for one window's frame writes, on top of the latency.
    void setExtraDelay(uint32_t windowID, double seconds);
    void openWindow(uint32_t windowID, const Rect& frame);

    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>&) override {
        return {};
    }
    void setFrame(uint32_t windowID, const Rect& frame) override;
    void focus(uint32_t) override {}
    void raise(uint32_t) override {}
    void close(uint32_t) override {}
    bool isAccessibilityTrusted() override { return true; }
    bool isMinimized(uint32_t) override { return false; }
    bool isNativeFullScreen(uint32_t) override { return false; }
    void forgetAllExcept(const std::set<uint32_t>&) override {}
    void setPosition(uint32_t windowID, double x, double y) override;
    void setFrames(const std::vector<std::pair<uint32_t, Rect>>& frames) override {
        ++frameBatches;
        WindowSystem::setFrames(frames);
    }
    bool movesWithoutWaitingOnApplications() override { return withoutWaiting; }
    /// Calls of `setFrames`.
    std::atomic<int> frameBatches{0};
    void rememberOwners(const std::map<uint32_t, int32_t>& owners) override;

    /// Marks the calling thread with the lane's process while `body` runs.
    void inLane(int32_t pid, const std::function<void()>& body);

    std::vector<Move> moves() const;
    std::vector<std::string> log() const;
    void clearMoves();
    std::optional<Rect> frame(uint32_t windowID) const;
    std::map<uint32_t, int32_t> rememberedOwners() const;

  private:
    double nowMs() const;
    void record(std::string kind, uint32_t windowID, double atMs,
                std::function<Rect(const Rect&)> change);

    const Clock& clock_;
    std::function<void(double)> sleep_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::map<uint32_t, Rect> frames_;
    std::map<uint32_t, double> extraDelay_;
    std::vector<Move> moves_;
    std::map<uint32_t, int32_t> owners_;
};

}  // namespace orvane::testing
