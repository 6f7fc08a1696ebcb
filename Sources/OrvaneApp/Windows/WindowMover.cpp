/*
 * Carries batches of window moves out, places before parks. `enqueue` gathers moves under a lock
 * until a run takes them; `run` finds the owners, splits the moves into lanes and either starts
 * the lanes in parallel or handles them all on its own thread. With parallel lanes, two flags
 * under the lane's lock settle whether `run` or the lane itself does the parking. Generation
 * numbers, shared by all runs, let a late park see that a newer run has placed the window again.
 */
#include "Windows/WindowMover.h"

#include <cstdio>
#include <string>

#include "Diagnostics/Perf.h"
#include "Windows/WindowMovePlan.h"

namespace orvane {

// One application's share of a batch. The two lists do not change once the lane has started; the
// flags pass the parks between `run` and `runLane`, so that exactly one of them hides.
struct WindowMover::Lane {
    // Used to look up the application whose lane the work enters.
    std::optional<uint32_t> firstWindow;
    std::vector<std::pair<uint32_t, Rect>> places;
    std::vector<uint32_t> parks;

    std::mutex lock;
    bool revealDone = false;       ///< under `lock`
    bool hidesHandedOver = false;  ///< under `lock`
};

struct WindowMover::SlowestLane {
    std::mutex lock;
    double seconds = 0;  ///< under `lock`
    int32_t pid = 0;     ///< under `lock`
};

/// What a run's lanes share; built before the lanes start and only read afterwards.
struct WindowMover::RunContext {
    uint64_t generation = 0;
    std::map<uint32_t, int32_t> owners;
    std::map<uint32_t, Rect> frames;
    mutable SlowestLane slowest;  ///< the one thing lanes write

    // None for no window as well as for an unknown owner; callers then work without an application
    // lane.
    std::optional<int32_t> ownerOf(std::optional<uint32_t> window) const {
        if (!window) return std::nullopt;
        auto found = owners.find(*window);
        if (found == owners.end()) return std::nullopt;
        return found->second;
    }
};

WindowMover::WindowMover(WindowSystem& windowSystem, WindowParkingStrategy& parking, InLane inLane,
                         platform::Runtime& runtime, WindowListRows windowList,
                         platform::Workspace& workspace, InputTrace& trace)
    : windowSystem_(windowSystem),
      parking_(parking),
      inLane_(std::move(inLane)),
      runtime_(runtime),
      windowList_(std::move(windowList)),
      workspace_(workspace),
      trace_(trace) {}

void WindowMover::enqueue(const std::vector<WindowMove>& moves, const WindowTable& known,
                          Scheduler& queue) {
    if (moves.empty()) return;
    bool wasEmpty;
    {
        std::lock_guard guard(pendingLock_);
        // Only the batch that finds the list empty posts a run. Later ones are picked up by that
        // run, so three quick batches can cost one run.
        wasEmpty = pending_.empty();
        pending_.insert(pending_.end(), moves.begin(), moves.end());
        // A newer record replaces the older one, so the joined run sees the latest owner and
        // frame.
        for (const auto& move : moves)
            if (auto record = known.record(move.windowID()))
                pendingKnown_.insert_or_assign(move.windowID(), *record);
    }
    if (!wasEmpty) return;
    queue.async([this] {
        std::vector<WindowMove> moves;
        WindowTable known;
        {
            // Emptying the list under the lock makes the next `enqueue` post a run of its own. The
            // moves themselves are carried out after the lock is released, so callers of `enqueue`
            // do not wait for them.
            std::lock_guard guard(pendingLock_);
            moves.swap(pending_);
            std::swap(known, pendingKnown_);
        }
        run(moves, known);
    });
}

void WindowMover::run(const std::vector<WindowMove>& moves, const WindowTable& known) {
    if (moves.empty()) return;
    const auto interval = Perf::begin("WindowMoves");

    auto context = std::make_shared<RunContext>();
    bool anyUnknown = false;
    for (const auto& move : moves)
        if (!known.contains(move.windowID())) anyUnknown = true;
    // The window list is queried only when the model lacks a moved window. The model's records are
    // written afterwards and so win over the list.
    if (anyUnknown) context->owners = ownerPIDs();
    for (const auto& [id, record] : known) {
        context->owners[id] = record.pid;
        context->frames[id] = record.frame;
    }
    // Windows whose owner stayed unknown are left out.
    std::map<uint32_t, int32_t> batchOwners;
    for (const auto& move : moves)
        if (auto pid = context->ownerOf(move.windowID())) batchOwners[move.windowID()] = *pid;
    windowSystem_.rememberOwners(batchOwners);

    const auto planned =
        WindowMovePlan::lanes(moves, [&](uint32_t id) { return context->ownerOf(id); });
    {
        std::lock_guard guard(generationLock_);
        context->generation = ++lastGeneration_;
    }
    std::vector<std::shared_ptr<Lane>> lanes;
    lanes.reserve(planned.size());
    for (const auto& plannedLane : planned) {
        auto lane = std::make_shared<Lane>();
        if (!plannedLane.empty()) lane->firstWindow = plannedLane.front().windowID();
        for (const auto& move : plannedLane) {
            if (auto place = move.asPlace())
                lane->places.emplace_back(place->windowID, place->frame);
            else
                lane->parks.push_back(move.windowID());
        }
        // Noted before this run starts any lane, so a slow lane of an earlier run that reaches its
        // parks from now on skips the windows placed here.
        notePlaced(plannedLane, context->generation);
        lanes.push_back(std::move(lane));
    }

    // Where no move waits on an application, lanes would only add thread hops: one
    // thread writes every place, reads them back behind one wait for the window server,
    // then parks.
    const bool together = windowSystem_.movesWithoutWaitingOnApplications();
    const double start = runtime_.clock().uptimeSeconds();
    auto& laneQueue = runtime_.globalQueue(QualityOfService::userInteractive);
    // Together, the parks follow the places on the wire at once, and the places are read
    // back after: no round trip between the two.
    auto parkTogether = [&] {
        // The generations are checked when the parks are about to go out, not when the batch was
        // planned.
        std::vector<uint32_t> parks;
        for (const auto& lane : lanes) {
            const auto wanted = parksStillWanted(*lane, context->generation);
            parks.insert(parks.end(), wanted.begin(), wanted.end());
        }
        if (!parks.empty()) parking_.park(parks, context->frames);
    };
    if (together) {
        placeTogether(lanes, *context, parkTogether);
    } else {
        auto group = runtime_.makeGroup();
        for (const auto& lane : lanes) {
            // A lane with nothing to place has nothing to wait for; its parks are handled after
            // the wait.
            if (lane->places.empty()) continue;
            group->enter();
            // The lane, the context and the group are held by shared pointers because a lane that
            // overruns the wait goes on after `run` has returned.
            laneQueue.async([this, lane, context, group] {
                runLane(lane, context);
                group->leave();
            });
        }
        // The result is not needed: `revealDone` tells lane by lane who finished in time.
        group->wait(revealWait);
    }

    if (moves.size() >= tracedBatchSize) {
        trace_.log([&] {
            double slowestSeconds;
            int32_t slowestPid;
            {
                std::lock_guard guard(context->slowest.lock);
                slowestSeconds = context->slowest.seconds;
                slowestPid = context->slowest.pid;
            }
            // The process number stands in when the application is gone or has no name. It is 0
            // while no lane has reported a time.
            std::string name = std::to_string(slowestPid);
            if (auto app = workspace_.runningApplication(slowestPid); app && app->localizedName)
                name = *app->localizedName;
            const double revealedMs = (runtime_.clock().uptimeSeconds() - start) * 1000;
            char line[256];
            std::snprintf(line, sizeof line,
                          "moves: %zu in %zu lanes, revealed in %.0f ms, slowest %s %.0f ms",
                          moves.size(), lanes.size(), revealedMs, name.c_str(),
                          slowestSeconds * 1000);
            return std::string(line);
        });
    }

    if (together) {
        Perf::end("WindowMoves", interval);
        return;
    }

    std::vector<std::shared_ptr<Lane>> hideNow;
    for (const auto& lane : lanes) {
        if (lane->parks.empty()) continue;
        // Testing `revealDone` and setting `hidesHandedOver` under one lock leaves no gap: a lane
        // finishing now has either set its flag already, and is hidden here, or will see the
        // handover. With the 0.25 s wait, a lane done after 80 ms is parked by this run, while one
        // that needs 400 ms parks its own windows.
        std::lock_guard guard(lane->lock);
        if (lane->places.empty() || lane->revealDone)
            hideNow.push_back(lane);
        else
            lane->hidesHandedOver = true;
    }
    // The parks of finished lanes run side by side, the last on this thread.
    if (!hideNow.empty()) {
        auto hides = runtime_.makeGroup();
        for (std::size_t i = 0; i + 1 < hideNow.size(); ++i) {
            hides->enter();
            laneQueue.async([this, lane = hideNow[i], context, hides] {
                hide(*lane, *context);
                hides->leave();
            });
        }
        hide(*hideNow.back(), *context);
        // A wait that times out is simply repeated, so the run does not return, and the next batch
        // does not start, before these parks are done.
        while (!hides->wait(3600)) {
        }
    }
    Perf::end("WindowMoves", interval);
}

// Needs at least one place, as the timing below reads the first one; `run` starts no lane without
// places.
void WindowMover::runLane(const std::shared_ptr<Lane>& lane,
                          const std::shared_ptr<const RunContext>& context) {
    const double start = runtime_.clock().uptimeSeconds();
    auto placeAll = [&] {
        for (const auto& [id, frame] : lane->places) windowSystem_.setFrame(id, frame);
    };
    if (auto pid = context->ownerOf(lane->firstWindow))
        inLane_(*pid, placeAll);
    else
        placeAll();

    // Includes the time spent waiting to enter the application's lane.
    const double seconds = runtime_.clock().uptimeSeconds() - start;
    const int32_t pid = context->ownerOf(lane->places.front().first).value_or(0);
    auto& slowest = context->slowest;
    {
        std::lock_guard guard(slowest.lock);
        if (seconds > slowest.seconds) {
            slowest.seconds = seconds;
            slowest.pid = pid;
        }
    }
    bool handedOver;
    {
        std::lock_guard guard(lane->lock);
        // Set only after the last place, since `run` takes it as leave to park this lane's
        // windows.
        lane->revealDone = true;
        handedOver = lane->hidesHandedOver;
    }
    if (handedOver) hide(*lane, *context);
}

void WindowMover::placeTogether(const std::vector<std::shared_ptr<Lane>>& lanes,
                                const RunContext& context, const std::function<void()>& then) {
    std::vector<std::pair<uint32_t, Rect>> places;
    for (const auto& lane : lanes)
        places.insert(places.end(), lane->places.begin(), lane->places.end());
    // A batch of parks alone still has to send them, so `then` runs here as well.
    if (places.empty()) {
        then();
        return;
    }
    const double start = runtime_.clock().uptimeSeconds();
    windowSystem_.setFramesThen(places, then);
    std::lock_guard guard(context.slowest.lock);
    // The batch is timed as a whole and put down to the owner of its first placed window.
    context.slowest.seconds = runtime_.clock().uptimeSeconds() - start;
    context.slowest.pid = context.ownerOf(places.front().first).value_or(0);
}

// Used by `run` for finished lanes and by `runLane` after a handover. Nothing is parked if newer
// runs have placed all of the lane's windows again.
void WindowMover::hide(const Lane& lane, const RunContext& context) {
    if (lane.parks.empty()) return;
    const auto parks = parksStillWanted(lane, context.generation);
    if (parks.empty()) return;
    auto parkAll = [&] { parking_.park(parks, context.frames); };
    if (auto pid = context.ownerOf(lane.firstWindow))
        inLane_(*pid, parkAll);
    else
        parkAll();
}

std::map<uint32_t, int32_t> WindowMover::ownerPIDs() const {
    std::map<uint32_t, int32_t> owners;
    if (!windowList_) return owners;
    // If a window number appears twice, the first row's owner is kept.
    for (const auto& entry : WindowListEntry::all(windowList_()))
        owners.try_emplace(entry.windowID, entry.pid);
    return owners;
}

// Runs follow one another with rising generations, so overwriting leaves the newest. Parks are not
// noted.
void WindowMover::notePlaced(const std::vector<WindowMove>& moves, uint64_t generation) {
    std::lock_guard guard(generationLock_);
    for (const auto& move : moves)
        if (!move.isPark()) placedInGeneration_[move.windowID()] = generation;
}

std::vector<uint32_t> WindowMover::parksStillWanted(const Lane& lane, uint64_t generation) {
    std::lock_guard guard(generationLock_);
    std::vector<uint32_t> parks;
    parks.reserve(lane.parks.size());
    for (auto id : lane.parks) {
        auto placed = placedInGeneration_.find(id);
        if (placed != placedInGeneration_.end()) {
            // If run 4 parks window 7 late and run 5 has placed it, 5 > 4 and the park is dropped.
            // A note from run 3, or from run 4 itself, does not hold the park back.
            if (placed->second > generation) continue;
            // Parked for good unless a later run places it again, which notes it anew.
            placedInGeneration_.erase(placed);
        }
        parks.push_back(id);
    }
    return parks;
}

}  // namespace orvane
