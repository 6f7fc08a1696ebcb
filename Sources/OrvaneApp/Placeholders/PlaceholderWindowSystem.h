#pragma once

#include "Windows/WindowSystem.h"

namespace orvane {

/// PLACEHOLDER until the Accessibility-backed window system joins the tree: sees no window
/// and moves none, so the daemon runs on its model alone.
class PlaceholderWindowSystem final : public WindowSystem {
  public:
    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>&) override {
        return {};
    }
    void setFrame(uint32_t, const Rect&) override {}
    void focus(uint32_t) override {}
    void raise(uint32_t) override {}
    void close(uint32_t) override {}
    bool isAccessibilityTrusted() override { return true; }
    bool isMinimized(uint32_t) override { return false; }
    bool isNativeFullScreen(uint32_t) override { return false; }
    void forgetAllExcept(const std::set<uint32_t>&) override {}
    void setPosition(uint32_t, double, double) override {}
    void rememberOwners(const std::map<uint32_t, int32_t>&) override {}
};

}  // namespace orvane
