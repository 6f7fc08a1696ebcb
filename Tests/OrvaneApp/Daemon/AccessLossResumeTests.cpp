// The access-loss hand-off over the real window services of a simulated desktop: without
// Accessibility the shutdown can bring no parked window back, and the process that resumes
// management afterwards is the one that shows them again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppServices.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/LaneWindowMoveQueue.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/StoppableCornerParking.h"
#include "Diagnostics/InputTrace.h"
#include "Persistence/CheckpointStore.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"
#include "Windows/AXWindowSystem.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/PlatformDisplayProvider.h"
#include "Windows/WindowMover.h"

namespace orvane {
namespace {

using ::testing::HasSubstr;

/// What one managing process builds over the desktop, as the program entry does.
struct ManagingProcess {
    // Builds the objects from the bottom up: services, window system and displays first, then the
    // parking and the mover that work on them.
    explicit ManagingProcess(platform::Platform& platform)
        : services(std::make_shared<AppServices>(platform)),
          windowSystem(std::make_shared<AXWindowSystem>(platform, *services)),
          displays(
              std::make_shared<PlatformDisplayProvider>(platform.displays, platform.preferences)) {
        // The row source holds its own share of the services and not this struct, so it stays
        // usable for whoever keeps it.
        auto app = services;
        WindowListRows rows = [app] {
            return app->windowList.windowInfo(platform::WindowList::optionExcludeDesktopElements,
                                              0);
        };
        auto corner = std::make_shared<CornerParkingStrategy>(*windowSystem, *displays, rows,
                                                              platform.runtime);
        parking = std::make_shared<StoppableCornerParking>(corner);
        // The parked IDs come from the corner strategy itself, not from the stoppable wrapper
        // around it. Sharing the strategy keeps it alive as long as the window system can ask.
        windowSystem->parkedWindowIDsProvider = [corner] { return corner->allParkedWindowIDs(); };
        auto system = windowSystem;
        // The mover receives the window system and the parking as plain references. The queue
        // therefore also gets shared owners of them, and of the services and displays, with their
        // types erased, so that they last as long as it holds the list.
        mover = std::make_shared<LaneWindowMoveQueue>(
            std::make_unique<WindowMover>(
                *windowSystem, *parking,
                [system](int32_t pid, const std::function<void()>& body) {
                    // Work for a process runs in that process's lane, which the window system
                    // hands out by pid.
                    system->inLane(pid, body);
                },
                platform.runtime, rows, platform.workspace, InputTrace::shared()),
            std::vector<std::shared_ptr<const void>>{services, windowSystem, displays, parking});
    }

    // Starts a controller from the checkpoint in the data directory, or from the default state if
    // nothing was saved there. Two processes started with the same directory therefore hand their
    // state on from the first to the second.
    std::shared_ptr<OrvaneDaemonController> start(platform::Platform& platform,
                                                  const std::filesystem::path& dataDir,
                                                  bool resuming) {
        DaemonServices daemon{platform,
                              windowSystem,
                              displays,
                              parking,
                              mover,
                              nullptr,
                              nullptr,
                              {},
                              [](std::string_view) {},
                              [](std::string_view) {}};
        auto store = std::make_shared<CheckpointStore>(dataDir);
        auto read = store->read();
        EXPECT_TRUE(read.ok());
        // A successful read can still hold no value, which is the case on a first start, so both
        // are checked before the state is taken.
        OrvaneState state = read.ok() && read.value() ? *read.value() : defaultState();
        return OrvaneDaemonController::start(
            daemon, {(dataDir / "d.sock").string(), dataDir, false, resuming}, store,
            std::move(state));
    }

    // Workspace 1 is active and 2 is hidden, so moving a window to 2 has to park it. No window is
    // assigned to either yet.
    static OrvaneState defaultState() {
        OrvaneState state;
        state.activeWorkspaceID = "1";
        state.workspaces = {Workspace{"1", "Main", {}}, Workspace{"2", "Dev", {}}};
        return state;
    }

    // Fields are initialised in this order, and the window system dereferences the services while
    // it is being built, so the services must stay ahead of it.
    std::shared_ptr<AppServices> services;
    std::shared_ptr<AXWindowSystem> windowSystem;
    std::shared_ptr<PlatformDisplayProvider> displays;
    std::shared_ptr<StoppableCornerParking> parking;
    std::shared_ptr<LaneWindowMoveQueue> mover;
};

class AccessLossResumeTest : public ::testing::Test {
  protected:
    AccessLossResumeTest() {
        processes.setOwnExecutablePath("/opt/tindra/Orvane");
        processes.setArguments({"/opt/tindra/Orvane"});
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});
        platform::SimAppSpec notes;
        notes.bundleID = "com.example.notes";
        notes.name = "Notes";
        const auto pid = desktop.launchApp(notes);
        // The two windows lie side by side, from 100 to 500 and from 600 to 1000, well away from
        // the corner that counts as parked.
        for (Rect frame : {Rect{100, 100, 400, 300}, Rect{600, 100, 400, 300}}) {
            platform::SimWindowSpec spec;
            spec.pid = pid;
            spec.frame = frame;
            spec.title = "Doc";
            windows.push_back(desktop.openWindow(spec));
        }
    }
    // Work still queued runs here, while the desktop, the directory and the other fields exist;
    // they are destroyed only after this body.
    ~AccessLossResumeTest() override { runtime.advance(10); }

    // A parked window has its origin within one point of the display's bottom right corner, so for
    // 1440 by 900 the limits are 1439 and 899. A window that no longer exists counts as not
    // parked.
    bool isParked(uint32_t window) const {
        auto frame = desktop.frame(window);
        return frame && frame->x >= 1439 && frame->y >= 899;
    }

    // The order matters: the desktop is built on the runtime, and the platform is built from the
    // desktop, processes, runtime and UI above it.
    testing::TemporaryDirectory directory;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    std::vector<uint32_t> windows;
};

TEST_F(AccessLossResumeTest, ParkedWindowsStayUntilTheResumedProcessShowsThemAgain) {
    const uint32_t parkedWindow = windows[1];
    ManagingProcess first(platform);
    auto managing = first.start(platform, directory.path(), false);
    // The controller takes in the open windows while the clock runs, so the window is known only
    // after this step.
    runtime.advance(1);
    ASSERT_TRUE(managing->lockedState().windows.contains(parkedWindow));
    auto moved = managing->handle(IPCRequest{"m", commands::MoveWindow{parkedWindow, "2"}});
    ASSERT_TRUE(moved.ok) << moved.error.value_or("");
    runtime.advance(1);
    ASSERT_TRUE(isParked(parkedWindow));

    // From here the controller may not touch windows. Nothing asks it to stop; it has to notice
    // the loss and shut down while the clock runs.
    desktop.setTrusted(false);
    EXPECT_FALSE(managing->canManageDesktop());
    std::optional<int> status;
    // The simulated process exit comes out of the clock as an exception. If none arrives, the
    // status stays empty and the comparison with 0 fails.
    try {
        runtime.advance(2);
    } catch (const platform::ProcessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(managing->hasShutDown());
    // Nothing could be moved: the parked window is where it was, as the log says.
    EXPECT_TRUE(isParked(parkedWindow));
    ASSERT_FALSE(ui.logLines().empty());
    EXPECT_THAT(ui.logLines()[0], HasSubstr("Parked windows stay where they are"));

    // The user grants the permission again and resumes: a new managing process.
    desktop.setTrusted(true);
    // This process shares just the desktop and the data directory with the first; its parking
    // strategy starts with nothing in memory.
    ManagingProcess resumed(platform);
    auto again = resumed.start(platform, directory.path(), true);
    runtime.advance(1);
    // The default state assigns no window, so the assignment to workspace 2 has to come from the
    // checkpoint the first process left.
    EXPECT_EQ(again->lockedState().windows.at(parkedWindow).workspaceID, "2");
    EXPECT_TRUE(isParked(parkedWindow));  // its workspace is not shown
    // Switching swaps the roles: the window of workspace 2 comes back from the corner and the one
    // left on workspace 1 goes there.
    auto shown = again->handle(IPCRequest{"s", commands::SwitchWorkspace{"2"}});
    ASSERT_TRUE(shown.ok) << shown.error.value_or("");
    runtime.advance(1);
    EXPECT_FALSE(isParked(parkedWindow));
    EXPECT_TRUE(isParked(windows[0]));
    // With the permission in place, this shutdown does bring the parked window back, unlike the
    // first one.
    again->shutdown();
    runtime.advance(2);
    EXPECT_FALSE(isParked(windows[0]));
}

}  // namespace
}  // namespace orvane
