// Focus adoption racing the daemon's own window moves: a focus read while a command moved
// windows is read again once those moves ran, never adopted as it was read.

#include <gtest/gtest.h>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Persistence/CheckpointStore.h"
#include "QuietDaemonServices.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/StaticWindowSystem.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace orvane::testing;

TEST(FocusAdoption, AFocusReadWhileTheDaemonMovedWindowsIsReadAgainAfterTheMoves) {
    TemporaryDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    desktop.addDisplay({{0, 0, 1000, 800}, "Main", "D1"});
    const platform::Pid pid =
        desktop.launchApp({.bundleID = "com.example.editor", .name = "Editor"});
    desktop.activate(pid);
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop,   desktop, desktop, desktop, desktop,
                                processes, runtime, ui,      desktop};
    // Two tabs (101 shown) beside window 103.
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {101, 102}), leaf("B", {103})))
            .windows("W1", "D1", {101, 102, 103})
            .build();
    auto windowSystem = std::make_shared<StaticWindowSystem>(observed(state));
    auto displays = std::make_shared<FixedDisplayProvider>(state.displays);
    DaemonServices services = quietDaemonServices(platform, windowSystem, displays);
    auto store = std::make_shared<CheckpointStore>(folder.path() / "data");
    auto controller = OrvaneDaemonController::start(
        services, {(folder.path() / "d.sock").string(), folder.path() / "data", true, false}, store,
        std::move(state));
    runtime.drain();

    auto activeTab = [&] {
        const OrvaneState now = controller->lockedState();
        for (const auto& [display, layout] : now.activeLayouts())
            if (auto leaf = PaneLayoutEngine::findLeaf("A", *layout.rootPane))
                if (const PaneLeaf* l = leaf->leafIfAny()) return l->activeIndex;
        return int64_t{-1};
    };
    ASSERT_EQ(activeTab(), 0);

    // The first reading finds 102 focused while a resize moves windows; by the time those
    // moves ran, the focus is back on 101.
    int reads = 0;
    DesktopHooks hooks;
    hooks.focusedWindowID = [&](platform::Pid) -> std::optional<std::uint32_t> {
        if (reads++ == 0) {
            EXPECT_TRUE(controller->handle(IPCRequest{"r", commands::ResizePane{"S", 0.4}}).ok);
            return 102;
        }
        return 101;
    };
    controller->desktop().connect(std::move(hooks));
    const int64_t epoch = controller->moveEpoch();
    controller->desktop().adoptFocus(pid, false);
    ASSERT_GT(controller->moveEpoch(), epoch);  // the resize handed moves to the mover
    EXPECT_EQ(activeTab(), 0);                  // 102 was not adopted
    runtime.advance(2);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(activeTab(), 0);
    controller->shutdown();
}

}  // namespace
}  // namespace orvane
