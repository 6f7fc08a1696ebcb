#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Diagnostics/InputTrace.h"
#include "Model/WindowTable.h"
#include "Runtime.h"
#include "Windows/WindowListRows.h"
#include "Windows/WindowMove.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"
#include "Workspace.h"

namespace orvane {

/// Carries the model's frames to the screen. A batch of moves is split into one lane per
/// owning application; the lanes run in parallel on the global user-interactive queue.
/// Windows to show are placed first; windows to hide are parked only once every lane has
/// placed its windows or `revealWait` has passed, so a workspace switch never shows an
/// empty desktop for longer than the slowest application takes. A lane still placing at
/// that point parks its own windows when its places are done. A window system whose moves
/// never wait on an application gets the whole batch on the run's own thread instead:
/// every place written (`setFramesThen`), then every park, then the places read back.
///
/// Runs happen on one serial queue (the ax queue), one after another; work posted to that
/// queue after `enqueue` runs after that batch's run returned. A lane that overruns the
/// reveal wait may still run beside the next run's lanes.
class WindowMover {
  public:
    /// Runs `body` in the application lane of the process (the window system's lane).
    using InLane = std::function<void(int32_t pid, const std::function<void()>& body)>;

    static constexpr double revealWait = 0.25;
    /// Batches of at least this many moves write a line to the input trace.
    static constexpr std::size_t tracedBatchSize = 8;

    /// Every reference must outlive the mover and every lane it started; `windowList`
    /// gives owners of windows the model has no record of, `workspace` names the slowest
    /// application in the trace.
    WindowMover(WindowSystem& windowSystem, WindowParkingStrategy& parking, InLane inLane,
                platform::Runtime& runtime, WindowListRows windowList,
                platform::Workspace& workspace, InputTrace& trace);

    /// Hands the moves to a run on `queue` and returns at once. Batches that arrive before
    /// that run has started join it, in the order they arrived. `known` holds the model's
    /// records of the moved windows (owners and frames). Any thread.
    void enqueue(const std::vector<WindowMove>& moves, const WindowTable& known, Scheduler& queue);

    /// Carries the moves out on the calling queue; returns after every lane has placed its
    /// windows or `revealWait` has passed, and after the parks of the lanes that were done.
    void run(const std::vector<WindowMove>& moves, const WindowTable& known);

  private:
    struct Lane;
    struct SlowestLane;
    struct RunContext;

    void runLane(const std::shared_ptr<Lane>& lane,
                 const std::shared_ptr<const RunContext>& context);
    /// Every lane's places in one call on the calling thread, `then` once they are sent.
    void placeTogether(const std::vector<std::shared_ptr<Lane>>& lanes, const RunContext& context,
                       const std::function<void()>& then);
    void hide(const Lane& lane, const RunContext& context);
    std::map<uint32_t, int32_t> ownerPIDs() const;
    /// Records that `generation` places these windows; the newest run wins.
    void notePlaced(const std::vector<WindowMove>& moves, uint64_t generation);
    /// The parks of the lane minus the windows a later run places again.
    std::vector<uint32_t> parksStillWanted(const Lane& lane, uint64_t generation);

    WindowSystem& windowSystem_;
    WindowParkingStrategy& parking_;
    InLane inLane_;
    platform::Runtime& runtime_;
    WindowListRows windowList_;
    platform::Workspace& workspace_;
    InputTrace& trace_;

    std::mutex pendingLock_;
    std::vector<WindowMove> pending_;
    WindowTable pendingKnown_;

    // A park handed over to a slow lane of run k must not hide a window that run k+1 (a
    // quick switch back) has placed again meanwhile.
    std::mutex generationLock_;
    uint64_t lastGeneration_ = 0;
    std::unordered_map<uint32_t, uint64_t> placedInGeneration_;
};

}  // namespace orvane
