/*
 * Runs one capture pass: capture() fills a shared Pass and asks for the window list, plan() turns
 * the list into jobs, and launch() feeds them to the global queue. Each job goes through run() and
 * picture(), which takes the window's own picture or has cut() take it out of a picture of its
 * display, and then on to the caller's Deliver. The caller's answer leads to jobEnded(), which
 * calls launch() again, so the pass drives itself until no job runs. The mutex guards the job list
 * and the counters; captures and the caller's callbacks run outside it.
 */
#include "Overview/OverviewThumbnailer.h"

#include <mutex>
#include <optional>
#include <vector>

#include "Capture/BackdropCapture.h"
#include "Capture/SurfaceCapture.h"
#include "Overview/OverviewLayout.h"

namespace orvane {

namespace {

// plan() calls this with the pass's mutex held, so the lock order is the pass first, then
// BackdropCapture; taking them the other way round could deadlock.
bool isSeeThrough(platform::WindowNumber window) {
    std::lock_guard lock(BackdropCapture::lock());
    return BackdropCapture::seeThrough().count(window) > 0;
}

using Picture = std::function<void(SharedSurfaceFrame)>;

}  // namespace

platform::CaptureConfiguration OverviewThumbnailer::configuration(
    const platform::ShareableContent::Window& window, platform::Size target) {
    const auto size =
        OverviewLayout::captureSize(OverviewLayout::Size{window.width, window.height},
                                    OverviewLayout::Size{target.width, target.height});
    platform::CaptureConfiguration configuration;
    configuration.width = size.width;
    configuration.height = size.height;
    configuration.bestResolution = true;
    configuration.showsCursor = false;
    return configuration;
}

/// One pass's jobs and how many run; shared by the pass's tasks until the last one ends.
struct OverviewThumbnailer::Pass : std::enable_shared_from_this<Pass> {
    struct Job {
        platform::ShareableContent::Window window;
        ShareableWindows::Content content;
        platform::CaptureConfiguration configuration;
    };

    // The fields from here to finished are set before the window list is asked for and do not
    // change afterwards, so jobs read them without the lock.
    Services services;
    TileSizes targets;
    std::set<platform::WindowNumber> keeping;
    bool seeThroughOnly = false;
    bool seeThroughWait = false;
    CancellationToken token;
    Deliver deliver;
    std::function<void()> finished;

    std::mutex mutex;
    std::vector<Job> jobs;
    std::size_t next = 0;
    int inFlight = 0;
    bool ended = false;

    Pass(Services s) : services(s) {}

    void plan(const ShareableWindows::Content& content) {
        if (!content || token.isCancelled()) {
            end();
            return;
        }
        {
            std::lock_guard lock(mutex);
            for (const auto& window : content->windows) {
                const auto target = targets.find(window.id);
                if (target == targets.end()) continue;
                if (seeThroughOnly && !isSeeThrough(window.id)) continue;
                jobs.push_back(Job{window, content, configuration(window, target->second)});
            }
        }
        launch();
    }

    /// Starts jobs up to the limit unless cancelled; ends the pass when none runs.
    void launch() {
        // Indices are gathered under the lock and queued after it. With 8 jobs the first call
        // starts 0 to 5, the next two endings start 6 and 7, and the ending that brings inFlight
        // to 0 ends the pass.
        std::vector<std::size_t> starting;
        bool over = false;
        {
            std::lock_guard lock(mutex);
            while (inFlight < maximumJobs && next < jobs.size() && !token.isCancelled()) {
                starting.push_back(next++);
                ++inFlight;
            }
            // Two jobs can both count down before either gets here, and both then see 0; the
            // exchange lets only one of them end the pass.
            over = inFlight == 0 && !std::exchange(ended, true);
        }
        if (over) end();
        auto& queue = services.runtime.globalQueue(QualityOfService::userInitiated);
        for (auto index : starting)
            queue.async([self = shared_from_this(), index] { self->run(index); });
    }

    void end() {
        if (finished) finished();
    }

    // Must be called exactly once for each started job, cancelled ones included: a missing call
    // keeps the pass from finishing, a second one lets too many jobs run.
    void jobEnded() {
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        launch();
    }

    void run(std::size_t index) {
        if (token.isCancelled()) {
            jobEnded();
            return;
        }
        Job job;
        {
            std::lock_guard lock(mutex);
            job = jobs[index];
        }
        const auto id = job.window.id;
        picture(job, [self = shared_from_this(), id](SharedSurfaceFrame frame) {
            if (!frame) {
                self->jobEnded();
                return;
            }
            self->deliver(id, std::move(frame), [self] { self->jobEnded(); });
        });
    }

    std::optional<BackdropCapture::DisplayCapture> displayCapture(const Job& job) const {
        return BackdropCapture::displayCapture(
            job.window, *job.content,
            platform::Size{static_cast<double>(job.configuration.width),
                           static_cast<double>(job.configuration.height)},
            services.self);
    }

    // Calls done with the picture, or with null when there is nothing to deliver. A cut from the
    // display is tried first; without one, a retake pass and a held see-through window get
    // nothing, and other windows are pictured on their own.
    void picture(const Job& job, Picture done) {
        const auto id = job.window.id;
        const bool held = keeping.count(id) > 0;
        if (seeThroughWait && held && isSeeThrough(id)) {
            done(nullptr);
            return;
        }
        if (auto display = displayCapture(job)) {
            cut(id, *display, std::move(done));
            return;
        }
        const bool seeThrough = isSeeThrough(id);
        if (seeThroughOnly || (seeThrough && held)) {
            done(nullptr);
            return;
        }
        SurfaceCapture::capture(
            services.capture,
            platform::CaptureRequest{platform::CaptureFilter::ofWindow(id), job.configuration},
            [self = shared_from_this(), job, held, seeThrough,
             done = std::move(done)](SharedSurfaceFrame own) {
                const auto id = job.window.id;
                if (!own) {
                    done(nullptr);
                    return;
                }
                if (!seeThrough && !BackdropCapture::note(*own, id, self->services.trace)) {
                    done(std::move(own));
                    return;
                }
                // A window the caller holds no picture of gets its clear picture if the display
                // cut fails; for a held one that would replace the picture already shown, so it
                // gets nothing.
                auto fallback = held ? nullptr : own;
                auto display = self->displayCapture(job);
                if (!display) {
                    done(std::move(fallback));
                    return;
                }
                self->cut(id, *display, [done, fallback](SharedSurfaceFrame cut) {
                    done(cut ? std::move(cut) : fallback);
                });
            });
    }

    /// The window cut out of a picture of its display, inside a backdrop slot.
    void cut(platform::WindowNumber id, const BackdropCapture::DisplayCapture& display,
             Picture done) {
        auto self = shared_from_this();
        services.slots.run<SharedSurfaceFrame>(
            token,
            [self, id, display](BackdropSlots::Finish<SharedSurfaceFrame> finish) {
                // The pass may have been cancelled while this waited for a slot. Every path has to
                // call finish.
                if (self->token.isCancelled()) {
                    finish(std::nullopt);
                    return;
                }
                SurfaceCapture::capture(
                    self->services.capture, display.request,
                    [self, id, cut = display.cut, finish](SharedSurfaceFrame frame) {
                        if (!frame || self->token.isCancelled()) {
                            finish(std::nullopt);
                            return;
                        }
                        frame->setCut(cut);
                        finish(BackdropCapture::thumbnail(frame, id, self->services.trace));
                    });
            },
            [done = std::move(done)](std::optional<SharedSurfaceFrame> frame) {
                // No result and a null frame both become null, which picture() replaces with its
                // fallback or run() counts as no delivery.
                done(frame ? std::move(*frame) : nullptr);
            });
    }
};

void OverviewThumbnailer::capture(TileSizes targets, std::set<platform::WindowNumber> keeping,
                                  bool seeThroughOnly, bool seeThroughWait, CancellationToken token,
                                  Deliver deliver, std::function<void()> finished) const {
    auto pass = std::make_shared<Pass>(services_);
    // Set before the early exit so that end() can report it; on that path finished runs inside
    // this call.
    pass->finished = std::move(finished);
    if (targets.empty() || token.isCancelled() ||
        !services_.capture.windowPicturesShowHiddenParts()) {
        pass->end();
        return;
    }
    pass->targets = std::move(targets);
    pass->keeping = std::move(keeping);
    pass->seeThroughOnly = seeThroughOnly;
    pass->seeThroughWait = seeThroughWait;
    pass->token = std::move(token);
    pass->deliver = std::move(deliver);
    // An age of 0 rules out the stored list, so a retake waits for a new fetch or one under way.
    // The lambda keeps the pass alive until the list arrives.
    services_.shareable.current(seeThroughOnly ? std::optional<double>(0.0) : std::nullopt,
                                [pass](ShareableWindows::Content content) { pass->plan(content); });
}

}  // namespace orvane
