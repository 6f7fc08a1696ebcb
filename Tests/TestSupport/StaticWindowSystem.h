#pragma once

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "Windows/WindowSystem.h"

namespace orvane::testing {

/// A desktop that reports the windows a test gives it (so a live sync keeps a model made of
/// them as it is) and whose actions do nothing but note focus requests. Its trust can be
/// switched from any thread.
class StaticWindowSystem final : public WindowSystem {
  public:
    explicit StaticWindowSystem(std::vector<WindowRecord> windows = {})
        : live(std::move(windows)) {}

    std::vector<WindowRecord> live;
    std::vector<uint32_t> focused;
    std::atomic<bool> trusted{true};

    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>&) override {
        return live;
    }
    void setFrame(uint32_t, const Rect&) override {}
    void setPosition(uint32_t, double, double) override {}
    void rememberOwners(const std::map<uint32_t, int32_t>&) override {}
    void focus(uint32_t id) override { focused.push_back(id); }
    void raise(uint32_t) override {}
    void close(uint32_t) override {}
    bool isAccessibilityTrusted() override { return trusted; }
    bool isMinimized(uint32_t) override { return false; }
    bool isNativeFullScreen(uint32_t) override { return false; }
    void forgetAllExcept(const std::set<uint32_t>&) override {}
};

}  // namespace orvane::testing
