#pragma once

// A capture service for the Overview's picture tests: scripted shareable content that can
// fail or take time, window and display pictures that complete at once or are held until
// the test answers them in any order, and the sim's scripted streams.

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "Capture/BackdropCapture.h"
#include "CaptureService.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"

namespace orvane::testing {

class FakeCapture final : public platform::CaptureService {
  public:
    explicit FakeCapture(platform::ManualRuntime& runtime)
        : runtime_(runtime), streams_(platform::ScreenCapture::none(), runtime) {}

    // What `shareableContent` answers; none fails. Each fetch takes `fetchSeconds`.
    std::optional<platform::ShareableContent> content;
    double fetchSeconds = 0;
    int fetches = 0;
    /// Completions wait for `answer` instead of running inside `screenshot`.
    bool hold = false;
    bool showsHiddenParts = true;
    /// Window pictures that are fully clear (see-through windows).
    std::set<platform::WindowNumber> clearWindows;

    std::optional<platform::ShareableContent> shareableContent() override {
        {
            std::lock_guard lock(mutex_);
            ++fetches;
        }
        if (fetchSeconds > 0) runtime_.sleepFor(fetchSeconds);
        std::lock_guard lock(mutex_);
        return content;
    }
    bool windowPicturesShowHiddenParts() override { return showsHiddenParts; }

    void screenshot(const platform::CaptureRequest& request, Completion completion) override {
        {
            std::lock_guard lock(mutex_);
            requests.push_back(request);
            if (hold) {
                held_.push_back({request, std::move(completion)});
                return;
            }
        }
        completion(render(request));
    }

    /// Answers the held capture at `index` of those still held (0: the oldest).
    void answer(std::size_t index) {
        Held held;
        {
            std::lock_guard lock(mutex_);
            held = std::move(held_.at(index));
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        held.completion(render(held.request));
    }
    std::size_t heldCount() {
        std::lock_guard lock(mutex_);
        return held_.size();
    }
    /// The window (or display, as its negative) each held capture is of, oldest first.
    std::vector<long long> heldTargets() {
        std::lock_guard lock(mutex_);
        std::vector<long long> targets;
        for (const auto& h : held_)
            targets.push_back(h.request.filter.window
                                  ? static_cast<long long>(*h.request.filter.window)
                                  : -static_cast<long long>(h.request.filter.display.value_or(0)));
        return targets;
    }
    int displayCaptures() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& r : requests) n += r.filter.display.has_value();
        return n;
    }

    Result<std::unique_ptr<platform::CaptureStream>, std::string> makeStream(
        const platform::CaptureFilter& filter, const platform::StreamConfiguration& configuration,
        Scheduler& queue, Output output) override {
        {
            std::lock_guard lock(mutex_);
            streamFilters.push_back(filter);
        }
        return streams_.makeStream(filter, configuration, queue, std::move(output));
    }
    platform::SimCaptureService& streams() { return streams_; }

    std::vector<platform::CaptureRequest> requests;
    std::vector<platform::CaptureFilter> streamFilters;

    /// A surface of one colour and alpha.
    static platform::SharedSurface filled(int width, int height, std::uint8_t value,
                                          std::uint8_t alpha = 0xFF) {
        auto surface = platform::Surface::make(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto* p = surface->baseAddress() + y * surface->bytesPerRow() + x * 4;
                p[0] = p[1] = p[2] = value;
                p[3] = alpha;
            }
        return surface;
    }

  private:
    struct Held {
        platform::CaptureRequest request;
        Completion completion;
    };

    platform::SharedCaptureSample render(const platform::CaptureRequest& request) {
        const auto& c = request.configuration;
        if (c.width <= 0 || c.height <= 0) return nullptr;
        bool clear = false;
        if (request.filter.window) {
            std::lock_guard lock(mutex_);
            clear = clearWindows.count(*request.filter.window) > 0;
        }
        auto surface = filled(c.width, c.height, 0x80, clear ? 0 : 0xFF);
        return std::make_shared<platform::CaptureSample>(platform::CaptureSample{surface, 0});
    }

    platform::ManualRuntime& runtime_;
    platform::SimCaptureService streams_;
    std::mutex mutex_;
    std::deque<Held> held_;
};

/// Content of one 1000 × 800 display (id 1) and windows at the given places.
inline platform::ShareableContent contentWith(
    std::vector<platform::ShareableContent::Window> windows, bool twoDisplays = false) {
    platform::ShareableContent content;
    content.displays.push_back({1, "A", 0, 0, 1000, 800, 1000});
    if (twoDisplays) content.displays.push_back({2, "B", 1000, 0, 1000, 800, 1000});
    content.windows = std::move(windows);
    content.applications = {100};
    return content;
}

inline platform::ShareableContent::Window window(platform::WindowNumber id, double x = 100,
                                                 double y = 100, double width = 400,
                                                 double height = 300) {
    return platform::ShareableContent::Window{id, 100, x, y, width, height, true, {}, {}, false};
}

/// Empties the see-through set around each test.
struct SeeThroughReset {
    SeeThroughReset() { clear(); }
    ~SeeThroughReset() { clear(); }
    static void clear() {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().clear();
    }
    static void mark(platform::WindowNumber window) {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().insert(window);
    }
    static bool marked(platform::WindowNumber window) {
        std::lock_guard guard(BackdropCapture::lock());
        return BackdropCapture::seeThrough().count(window) > 0;
    }
};

}  // namespace orvane::testing
