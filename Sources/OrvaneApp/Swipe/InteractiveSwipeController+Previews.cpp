/*
 * Fetches the displays' wallpapers and composes the workspace pictures the cache needs. A run
 * starts in `composePreviews`, gathers capture requests and wallpapers, steps through
 * `continueComposition` one display and one picture at a time, and ends in `finishComposition`.
 * The slow work starts on the utility queue, and each result hops back to the main queue, where
 * the controller is locked again from a weak pointer. The `composing` flag spans the whole run,
 * and the display epoch read at its start decides at its end whether the fetched wallpapers are
 * kept.
 */
#include <cstdio>

#include "Capture/SurfaceCapture.h"
#include "GlobalQueue.h"
#include "Image.h"
#include "PNG.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/PreviewComposition.h"

namespace orvane {

namespace {

/// The system's own desktop picture, which says nothing of what a display shows.
constexpr std::string_view defaultDesktopPicture =
    "/System/Library/CoreServices/DefaultDesktop.heic";

std::string pathOf(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    return url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
}

Rect rectOf(const platform::ScreenRect& r) {
    return Rect{r.x, r.y, r.width, r.height};
}

/// The fallbacks of `found` as kept between swipes; packing takes a few milliseconds a
/// display, so callers run this off the main thread.
InteractiveSwipeController::WallpaperTable packed(const WorkspacePreviews::Wallpapers& found) {
    InteractiveSwipeController::WallpaperTable table;
    // A wallpaper without a fallback still gets its key, with a null picture, so a lookup can tell
    // it from a display that was not found.
    for (const auto& [key, wallpaper] : found)
        table[key] = wallpaper.fallback ? SwipePicture::composed(wallpaper.fallback) : nullptr;
    return table;
}

}  // namespace

/// One composition between its start and its finish; the main thread's alone.
struct InteractiveSwipeController::CompositionRun {
    std::optional<WorkspacePreviews::Wallpapers> initial;
    std::vector<WorkspacePreviewSpec> selected;
    // One ticket per workspace, taken before the first asynchronous step and handed to the cache
    // with each picture.
    std::map<std::string, std::string> tickets;
    std::map<std::string, WorkspacePreviewLayout::Insets> insets;
    std::string epoch;
    double start = 0;
    WorkspacePreviews::Services services;
    RequestTable requests;
    WorkspacePreviews::Wallpapers wallpapers;
    /// The packed wallpapers this run fetched, kept once it finishes.
    WallpaperTable kept;
    /// Where the run stands: the displays still to do, and the current one's specs.
    std::vector<std::string> displays;
    std::size_t nextDisplay = 0;
    std::string display;
    std::vector<WorkspacePreviewSpec> displaySpecs;
    std::size_t nextSpec = 0;
    std::optional<WorkspacePreviews::Chrome> chrome;
    // Counts pictures composed and packed, even one the cache then does not keep, so that case
    // alone does not cause a retry.
    int made = 0;
};

std::vector<std::pair<platform::Screen, std::string>> InteractiveSwipeController::keyedScreens()
    const {
    platform::DisplayServer& displays = services_.context.displays;
    std::vector<std::pair<platform::Screen, std::string>> keyed;
    std::set<std::string> seen;
    for (auto& screen : displays.screens()) {
        if (!screen.screenNumber) continue;
        std::optional<std::string> uuid = displays.uuidString(*screen.screenNumber);
        // Skipping a repeated key lets callers use the keys as map keys without one screen
        // overwriting another.
        if (!uuid || uuid->empty() || !seen.insert(*uuid).second) continue;
        keyed.emplace_back(std::move(screen), std::move(*uuid));
    }
    return keyed;
}

WorkspacePreviews::Services InteractiveSwipeController::previewServices() const {
    WorkspacePreviews::Services env{services_.captures, services_.context.runtime, {}};
    for (const auto& screen : services_.context.displays.screens())
        if (screen.screenNumber)
            env.scales.emplace(*screen.screenNumber, screen.backingScaleFactor);
    return env;
}

void InteractiveSwipeController::loadWallpapersAndPreviews() {
    auto& runtime = services_.context.runtime;
    Scheduler& main = runtime.mainQueue();
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    // The captures are evaluated here, before the hop, so the screens, scales and epoch are read
    // on the calling thread and describe the same moment.
    runtime.globalQueue(QualityOfService::utility)
        .async([weak, &main, env = previewServices(), epoch = cache.displayEpoch(),
                screens = keyedScreens()] {
            WorkspacePreviews::wallpapers(env, [weak, &main, epoch,
                                                screens](WorkspacePreviews::Wallpapers found) {
                // `packed` has to come before the move: captures are initialised in order, and the
                // other way round it would read a moved-from table. It also runs before the hop,
                // which keeps packing off the main thread.
                main.async([weak, epoch, screens, kept = packed(found), found = std::move(found)] {
                    auto self = weak.lock();
                    // If the displays changed during the fetch, the result belongs to the old
                    // arrangement and is thrown away, and no composition starts from it.
                    if (!self || self->cache.displayEpoch() != epoch) return;
                    for (const auto& [screen, key] : screens) {
                        if (auto wallpaper = kept.find(key); wallpaper != kept.end()) {
                            self->wallpapers[key] = wallpaper->second;
                            continue;
                        }
                        if (!self->services_.workspace) continue;
                        auto url = self->services_.workspace->desktopPictureURL(screen);
                        if (url && pathOf(*url) != defaultDesktopPicture)
                            self->loadFileWallpaper(*url, screen, key);
                    }
                    // The run draws on the fetched table alone: desktop picture files loaded above
                    // only reach `wallpapers`, and a display absent from `found` gets no picture
                    // in this run.
                    self->composePreviews(true, found);
                });
            });
        });
}

void InteractiveSwipeController::loadFileWallpaper(const std::string& url,
                                                   const platform::Screen& screen,
                                                   const std::string& displayUUID) {
    auto& runtime = services_.context.runtime;
    Scheduler& main = runtime.mainQueue();
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    runtime.globalQueue(QualityOfService::utility)
        .async([weak, &main, path = pathOf(url), displayUUID, epoch = cache.displayEpoch(),
                size = platform::Size{screen.frame.width, screen.frame.height}] {
            auto bitmap = ui::PNG::read(path);
            // A file that cannot be read leaves the display's present entry as it was, and so does
            // a failed conversion below.
            if (!bitmap) return;
            // Read before the bitmap is moved below, because function arguments are evaluated in
            // no fixed order.
            const double width = bitmap->width(), height = bitmap->height();
            auto frame = SurfaceCapture::surface(
                ui::Image(width, height, std::make_shared<const ui::Bitmap>(std::move(*bitmap))),
                size);
            if (!frame) return;
            main.async([weak, displayUUID, epoch, picture = SwipePicture::composed(frame)] {
                auto self = weak.lock();
                if (self && self->cache.displayEpoch() == epoch)
                    self->wallpapers[displayUUID] = picture;
            });
        });
}

void InteractiveSwipeController::composePreviews(
    bool force, std::optional<WorkspacePreviews::Wallpapers> initial) {
    const double now = services_.context.now();
    if (!PreviewComposition::mayStart(force, composing, coverIsUp, now, lastComposed)) return;
    if (!previewSpecs) return;
    // The values are positional and follow the field order of `CompositionRun`, so a field added
    // or moved there has to be matched here.
    auto run = std::make_shared<CompositionRun>(
        CompositionRun{std::move(initial),
                       PreviewComposition::needingPictures(previewSpecs(), cache),
                       {},
                       {},
                       {},
                       now,
                       previewServices(),
                       {},
                       {},
                       {},
                       {},
                       0,
                       {},
                       {},
                       0,
                       std::nullopt,
                       0});
    // Returning before `composing` and `lastComposed` are set means a pass with nothing to make
    // neither blocks nor delays the next one.
    if (run->selected.empty()) return;
    for (const auto& spec : run->selected)
        if (!run->tickets.count(spec.workspaceID))
            run->tickets.emplace(spec.workspaceID, cache.ticket(spec.workspaceID));
    run->epoch = cache.displayEpoch();
    // Set before `preparedRequests`, which may call back at once; from here until
    // `finishComposition` clears it, no other run may start.
    composing = true;
    lastComposed = now;
    for (const auto& [screen, key] : keyedScreens())
        run->insets.emplace(
            key, WorkspacePreviewLayout::insets(rectOf(screen.frame), rectOf(screen.visibleFrame)));

    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    preparedRequests([weak, run](const RequestTable& requests) {
        auto self = weak.lock();
        if (!self) return;
        run->requests = requests;
        if (run->initial) {
            run->wallpapers = std::move(*run->initial);
            run->initial.reset();
            return self->continueComposition(run);
        }
        Scheduler& main = self->services_.context.runtime.mainQueue();
        self->services_.context.runtime.globalQueue(QualityOfService::utility)
            .async([weak, run, &main] {
                WorkspacePreviews::wallpapers(
                    run->services, [weak, run, &main](WorkspacePreviews::Wallpapers found) {
                        main.async(
                            [weak, run, kept = packed(found), found = std::move(found)]() mutable {
                                run->wallpapers = std::move(found);
                                run->kept = std::move(kept);
                                if (auto self = weak.lock()) self->continueComposition(run);
                            });
                    });
            });
    });
}

// Runs the composition as a loop that returns at each asynchronous step and is called again with
// the result. With two displays of two specs each there are six hops: chrome, picture, picture for
// the first display, then the same for the second. The seventh call finds nothing left and
// finishes.
void InteractiveSwipeController::continueComposition(std::shared_ptr<CompositionRun> run) {
    // Filled from the wallpapers, so a spec whose display has none is never reached and leaves the
    // run short of its count.
    if (run->displays.empty() && run->nextDisplay == 0)
        for (const auto& entry : run->wallpapers) run->displays.push_back(entry.first);
    auto& runtime = services_.context.runtime;
    Scheduler& main = runtime.mainQueue();
    platform::GlobalQueue& utility = runtime.globalQueue(QualityOfService::utility);
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    // Covers went up: the run stops at its next step, and its wallpapers still count.
    while (!coverIsUp) {
        if (run->nextSpec < run->displaySpecs.size()) {
            const WorkspacePreviewSpec& spec = run->displaySpecs[run->nextSpec++];
            auto ticket = run->tickets.find(spec.workspaceID);
            if (ticket == run->tickets.end()) continue;
            utility.async([weak, run, &main, spec, ticket = ticket->second] {
                // `at` finds an entry because `displays` holds only keys of `wallpapers`. The main
                // thread leaves the run alone until this step hops back, so reading it here does
                // not race.
                const auto& wallpaper = run->wallpapers.at(spec.displayUUID);
                WorkspacePreviews::compose(
                    run->services, spec, wallpaper, run->chrome, wallpaper.displayFrame,
                    [weak, run, &main, spec, ticket](SharedSurfaceFrame frame) {
                        // Packed here, off the main thread.
                        SharedSwipePicture picture =
                            frame ? SwipePicture::composed(frame) : nullptr;
                        main.async([weak, run, spec, ticket, picture = std::move(picture)] {
                            auto self = weak.lock();
                            if (!self) return;
                            if (picture) {
                                ++run->made;
                                self->cache.storeComposed(picture, spec.workspaceID,
                                                          spec.displayUUID, ticket);
                                // The windows are recorded only if the cache now holds a composed
                                // picture for this key, as `dropStaleComposed` later compares that
                                // record with the model.
                                const auto entry = self->cache.entries().find(spec.workspaceID);
                                if (entry != self->cache.entries().end() &&
                                    entry->second.composed.count(spec.displayUUID))
                                    self->composedFrom[{spec.workspaceID, spec.displayUUID}] =
                                        spec.windows;
                            }
                            self->continueComposition(run);
                        });
                    });
            });
            return;
        }
        if (run->nextDisplay >= run->displays.size()) break;
        run->display = run->displays[run->nextDisplay++];
        run->displaySpecs.clear();
        run->nextSpec = 0;
        // Otherwise the previous display's chrome would be drawn into this one's pictures.
        run->chrome.reset();
        for (const auto& spec : run->selected)
            if (spec.displayUUID == run->display) run->displaySpecs.push_back(spec);
        if (run->displaySpecs.empty()) continue;
        auto request = run->requests.find(run->display);
        auto insets = run->insets.find(run->display);
        // Without a request or insets the display is not skipped: `displaySpecs` is already
        // filled, so the next pass composes its first spec with an empty chrome.
        if (request == run->requests.end() || insets == run->insets.end()) continue;
        utility.async([weak, run, &main, request = request->second, insets = insets->second] {
            WorkspacePreviews::chrome(
                run->services, request, insets,
                [weak, run, &main](std::optional<WorkspacePreviews::Chrome> chrome) {
                    main.async([weak, run, chrome = std::move(chrome)]() mutable {
                        run->chrome = std::move(chrome);
                        if (auto self = weak.lock()) self->continueComposition(run);
                    });
                });
        });
        return;
    }
    finishComposition(run);
}

void InteractiveSwipeController::finishComposition(const std::shared_ptr<CompositionRun>& run) {
    // Cleared first, because the restart below would be refused while a run counts as going on.
    composing = false;
    // The displays changed during the run, so its wallpapers are discarded and a new run is asked
    // for that fetches its own; no failure is counted.
    if (cache.displayEpoch() != run->epoch) return composePreviews(true, std::nullopt);
    retryIfSpoiled(*run);
    // A run handed its wallpapers was given them by the fetch that kept them already.
    for (const auto& [key, picture] : run->kept) wallpapers[key] = picture;
    services_.trace.log([&] {
        char line[96];
        std::snprintf(line, sizeof line, "swipe previews composed=%d of %zu in %.0f ms", run->made,
                      run->selected.size(), (services_.context.now() - run->start) * 1000);
        return std::string(line);
    });
}

void InteractiveSwipeController::retryIfSpoiled(const CompositionRun& run) {
    if (run.made >= static_cast<int>(run.selected.size())) {
        composeFailures = 0;
        return;
    }
    // Without window pictures of hidden windows no run can make anything.
    if (!services_.captures.windowPicturesShowHiddenParts() || composeFailures >= composeRetries)
        return;
    // A spoiled run holds back no later one: the next lift composes again.
    lastComposed = -std::numeric_limits<double>::infinity();
    // With `composeFailures` at 0, 1, 2 and 3 the waits are 2, 4, 8 and 16 seconds; at 4 the check
    // above stops retrying until a full run resets the count.
    const double wait = composeRetryDelay * double(1 << composeFailures);
    ++composeFailures;
    // At most one retry waits at a time, so a later spoiled run replaces the earlier timer.
    if (auto pending = composeRetry.lock()) pending->cancel();
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    composeRetry = services_.context.runtime.mainQueue().asyncAfter(delayFromSeconds(wait), [weak] {
        if (auto self = weak.lock()) self->composePreviews(true, std::nullopt);
    });
}

}  // namespace orvane
