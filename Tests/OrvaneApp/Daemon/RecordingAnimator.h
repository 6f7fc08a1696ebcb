#pragma once

// A stand-in for the window-animation engine that records every move it is asked to play.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Animation/CenterAnimator.h"

namespace orvane::testing {

/// Records what it is asked to play. A run applies its change at once unless `holdApply`
/// is set, and reports running only while a test says so.
class RecordingAnimator final : public CenterAnimator {
  public:
    struct Run {
        Move move;
        std::function<void()> apply;
    };
    std::vector<Run> runs;
    std::vector<Move> resizes;
    std::vector<Rect> resizeRects;
    std::optional<LiveResize> live;
    int lands = 0;
    bool running = false;
    bool holdApply = false;

    void run(Move move, std::function<void()> apply) override {
        runs.push_back({std::move(move), apply});
        if (!holdApply) apply();
    }
    void beginResize(Move move) override {
        resizes.push_back(std::move(move));
        live = LiveResize{nullptr, resizes.back().to, false};
        running = true;
    }
    void updateResize(const Rect& rect) override { resizeRects.push_back(rect); }
    void endResize(std::function<bool()>, std::function<void()> apply) override { apply(); }
    bool isRunning() const override { return running; }
    void setRunning(bool value) override { running = value; }
    std::optional<LiveResize> takeResize() override { return std::exchange(live, std::nullopt); }
    void land(std::shared_ptr<Scene>, std::function<bool()>, double) override { ++lands; }
    double mediaTime() const override { return 0; }
};

}  // namespace orvane::testing
