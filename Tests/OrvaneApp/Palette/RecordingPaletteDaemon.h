#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Palette/PaletteDaemon.h"
#include "Runtime.h"

namespace orvane::testing {

/// A daemon that records what the palettes ask of it, in order, with whether each call
/// came on the main thread; its state, installed apps, voice and focused window are the
/// test's. Requests are answered `ok` and change nothing unless `onRequest` does.
class RecordingPaletteDaemon final : public PaletteDaemon {
  public:
    explicit RecordingPaletteDaemon(platform::Runtime& runtime) : runtime_(runtime) {}

    struct Call {
        std::string what;
        bool onMain = true;
        bool operator==(const Call&) const = default;
    };

    OrvaneState state;
    std::vector<PaletteCatalog::App> apps;
    PaletteVoice* voiceController = nullptr;
    bool accessibility = true;
    std::optional<uint32_t> focused;
    std::function<void(const OrvaneCommand&)> onRequest;

    /// Every call as "request <case>", "animated <case>", "spotlight <id>", "tab <app> <id>",
    /// "show <app> <x> <y> <w> <h> <icon>", "dismiss", "focused <pid>".
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> whats() const {
        std::vector<std::string> out;
        for (const auto& call : calls()) out.push_back(call.what);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    OrvaneState publishedState() override { return state; }
    IPCResponse handle(const IPCRequest& request) override {
        note("request " + caseName(request.command));
        if (request.id.size() != 36) note("bad id " + request.id);
        if (onRequest) onRequest(request.command);
        IPCResponse response;
        response.id = request.id;
        response.ok = true;
        return response;
    }
    bool runAnimated(const OrvaneCommand& command) override {
        const bool floating = std::holds_alternative<commands::SetAppFloating>(command) ||
                              std::holds_alternative<commands::SetFloatingPutAway>(command);
        if (floating) note("animated " + caseName(command));
        return floating;
    }
    void spotlight(uint32_t windowID) override { note("spotlight " + std::to_string(windowID)); }
    void openAsTab(const std::string& app, uint32_t beside) override {
        note("tab " + app + " " + std::to_string(beside));
    }
    PaletteVoice* voice() override { return voiceController; }
    std::vector<PaletteCatalog::App> installedApps() override { return apps; }
    void showOpening(const Rect& rect, const std::string& appName,
                     const std::optional<std::string>& iconPath) override {
        auto n = [](double v) { return std::to_string(static_cast<long>(v)); };
        note("show " + appName + " " + n(rect.x) + " " + n(rect.y) + " " + n(rect.width) + " " +
             n(rect.height) + " " + iconPath.value_or("-"));
    }
    void dismissOpening() override { note("dismiss"); }
    bool readsFocusedWindows() override { return accessibility; }
    std::optional<uint32_t> focusedWindowID(int32_t pid) override {
        note("focused " + std::to_string(pid));
        return focused;
    }

  private:
    static std::string caseName(const OrvaneCommand& command) {
        return std::visit([](const auto& c) { return std::string(c.caseName); }, command);
    }
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(what), runtime_.onMainThread()});
    }

    platform::Runtime& runtime_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace orvane::testing
