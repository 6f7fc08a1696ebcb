/*
 * Runs a whole daemon controller against a simulated desktop to check that tab bars follow the
 * model, and that a click on a tab travels back into it. The fixture starts the controller with a
 * prepared state, hands it overlay services built on the simulated window host, and drains the
 * manual runtime so that queued work has finished before a test looks. A headless start goes
 * through the same steps but must create no windows.
 */
#include <gtest/gtest.h>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/CheckpointStore.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBarScene.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/StaticWindowSystem.h"

namespace orvane {
namespace {

using namespace testing;

// Discards every batch of window moves, so the tests see only the chrome and the model, and no
// window is moved as a side effect.
class DroppedMoves final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

class DaemonTabBars : public ::testing::Test {
  protected:
    // Pane A holds two windows and pane B one. That difference matters below, as only A is
    // expected to get a bar.
    static OrvaneState startState() {
        return StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
            .windows("W1", "D1", {1, 2, 3})
            .build();
    }

    // Overlays are offered in both modes, so the headless test shows that the controller itself
    // turns them down. A display must be added to the desktop before this is called, as both tests
    // do.
    std::shared_ptr<OrvaneDaemonController> start(bool headless) {
        OrvaneState state = startState();
        auto windows = std::make_shared<testing::StaticWindowSystem>(std::vector<WindowRecord>{
            state.windows.at(1), state.windows.at(2), state.windows.at(3)});
        DaemonServices services{platform,
                                windows,
                                std::make_shared<FixedDisplayProvider>(state.displays),
                                nullptr,
                                std::make_shared<DroppedMoves>(),
                                nullptr,
                                nullptr,
                                nullptr,
                                [](std::string_view) {},
                                [](std::string_view) {}};
        auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
        // The store is read before the controller takes it over. This is EXPECT and not ASSERT
        // because a fatal assertion can't be used in a function that returns a value.
        EXPECT_TRUE(store->read().ok());
        auto controller = OrvaneDaemonController::start(
            services, {directory.path() + "/d.sock", directory.path() + "/data", headless, false},
            store, state);
        controller->useOverlays(
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); }));
        // Start-up and the first chrome pass may leave work in the queue; without this drain the
        // tests could look before any bar exists.
        runtime.drain();
        return controller;
    }

    // The order of these members matters: desktop is built from runtime, host from both, and
    // platform from nearly all of them, so each must be declared after what it uses.
    SocketDirectory directory;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
};

TEST_F(DaemonTabBars, TheInterfaceDrawsTheBarsOfTheModelAndTabClicksSelect) {
    desktop.addDisplay({{0, 0, 1000, 800}});
    auto controller = start(false);
    auto bars = controller->tabBars();
    ASSERT_TRUE(bars);
    ASSERT_TRUE(controller->awayPlaceholders());
    // One panel for two panes: B has a single window and so no bar.
    ASSERT_EQ(bars->panels().size(), 1u);
    ASSERT_TRUE(bars->panels().count("A"));
    EXPECT_TRUE(bars->panels().at("A")->isVisible());

    // A click on the second tab selects it through the model; the chrome pass restyles.
    auto* root = TabBarOverlayManager::rootView(bars->panels().at("A"));
    std::vector<ContainerTabView*> tabs = viewsOf<ContainerTabView>(*root);
    ASSERT_EQ(tabs.size(), 2u);
    // The press goes straight to the view, at a point inside the tab, and skips the host's hit
    // testing.
    tabs[1]->mouseDown({ui::MouseEvent::Kind::down, {20, 10}});
    tabs[1]->mouseUp();
    runtime.drain();
    const OrvaneState state = controller->publishedState();
    EXPECT_EQ(state.activeLayouts().at("D1").rootPane->findLeaf("A")->asLeaf().activeIndex, 1);
    // Restyled and not rebuilt, which is also why the tab pointers taken before the click can
    // still be read on the next line.
    EXPECT_EQ(bars->counts().restyled, 1);
    EXPECT_TRUE(tabs[1]->isActive);
    controller->shutdown();
}

TEST_F(DaemonTabBars, AHeadlessDaemonHasNoInterface) {
    desktop.addDisplay({{0, 0, 1000, 800}});
    auto controller = start(true);
    EXPECT_FALSE(controller->tabBars());
    EXPECT_TRUE(host.ownWindows().empty());
    controller->shutdown();
}

}  // namespace
}  // namespace orvane
