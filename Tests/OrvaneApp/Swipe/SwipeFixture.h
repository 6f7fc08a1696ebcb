#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Animator.h"
#include "Capture/SurfaceCapture.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "Swipe/InteractiveSwipeController.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::testing {

/// The sim capture service, counting the shareable-content queries and leaving the
/// displays in `silent` unanswered for ever.
class SwipeCaptures final : public platform::CaptureService {
  public:
    explicit SwipeCaptures(platform::SimCaptureService& sim) : sim_(sim) {}
    void screenshot(const platform::CaptureRequest& request, Completion completion) override {
        {
            std::lock_guard guard(mutex_);
            if (request.filter.display && silent.count(*request.filter.display)) return;
        }
        sim_.screenshot(request, std::move(completion));
    }
    std::optional<platform::ShareableContent> shareableContent() override {
        std::lock_guard guard(mutex_);
        ++queries;
        return sim_.shareableContent();
    }
    bool windowPicturesShowHiddenParts() override { return hiddenParts; }
    std::set<platform::DisplayID> silent;
    int queries = 0;
    bool hiddenParts = true;

  private:
    platform::SimCaptureService& sim_;
    std::mutex mutex_;
};

/// Two displays side by side, "LEFT" 1600 × 1000 (main, 2 pixels a point) and "RIGHT"
/// 1200 × 800, our window host, the animator and a swipe controller over them.
struct SwipeDesk {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::DisplayID left =
        desktop.addDisplay({.bounds = {0, 0, 1600, 1000}, .uuid = "LEFT", .backingScale = 2});
    platform::DisplayID right =
        desktop.addDisplay({.bounds = {1600, 0, 1200, 800}, .uuid = "RIGHT"});
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    platform::SimCaptureService sim{desktop, runtime};
    SwipeCaptures captures{sim};
    std::set<std::string> frozen;
    std::shared_ptr<InteractiveSwipeController> swipe = InteractiveSwipeController::create(
        {OverlayContext{runtime, host, desktop, animator, *text, theme}, captures},
        {[this] { return frozen; }, {}, {}, {}, {}});

    SwipeDesk() { runtime.drain(); }

    /// A frame of one colour (0xRRGGBB), opaque.
    static SharedSurfaceFrame solid(int width, int height, std::uint32_t rgb) {
        return SurfaceCapture::drawing(
            {double(width), double(height)}, std::nullopt, [rgb](cairo_t* cr, int, int) {
                cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                     (rgb & 255) / 255.0);
                cairo_paint(cr);
            });
    }
    /// The colour (0xRRGGBB, premultiplied) and alpha of a cover's pixel at (x, y) points
    /// from its top-left, rendered at a quarter of a pixel a point.
    std::pair<std::uint32_t, int> pixel(const std::string& displayUUID, double x, double y) {
        auto stage = swipe->stages.find(displayUUID);
        const auto& window =
            stage != swipe->stages.end() ? stage->second->window : swipe->pool.at(displayUUID);
        const platform::PixelBuffer buffer = host.render(window->number(), 0.25);
        const std::uint8_t* p = buffer.at(int(x * 0.25), int(y * 0.25));
        if (!p) return {0, -1};
        return {std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0], p[3]};
    }
};

}  // namespace orvane::testing
