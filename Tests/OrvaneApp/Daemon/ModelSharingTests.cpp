// The installed model is shared, never copied, by the answers, the published copy and the
// checkpoint: what each of them holds must stay the version it was given, however the model
// moves on; and the placements' size reports that teach nothing leave the model alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Daemon/Model/ModelStore.h"
#include "Persistence/CheckpointStore.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

struct ModelSharing : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});

    platform::WindowNumber open(const std::string& name) {
        platform::SimAppSpec app;
        app.name = name;
        app.bundleID = "com.example." + name;
        platform::SimWindowSpec spec;
        spec.pid = desktop.launchApp(app);
        spec.frame = {100, 100, 600, 400};
        spec.title = name;
        return desktop.openWindow(spec);
    }
    IPCResponse ask(OrvaneCommand command) {
        return controller->handle(IPCRequest{"t", std::move(command)});
    }
    /// The answer as the socket writes it, read back.
    static OrvaneState onTheWire(const IPCResponse& answer) {
        JSONStyle compact;
        compact.replaceInvalidUTF8 = true;
        auto text = answer.encoded(compact);
        EXPECT_TRUE(text.ok());
        auto decoded = decodeJSON<IPCResponse>(text.ok() ? text.value() : std::string("{}"));
        EXPECT_TRUE(decoded.ok() && decoded->state);
        return decoded.ok() && decoded->state ? *decoded->state : OrvaneState{};
    }
    uint64_t version() {
        std::lock_guard guard(controller->model().lock());
        return controller->model().version();
    }
};

TEST_F(ModelSharing, AnAnswerKeepsItsVersionAfterTheModelMovesOn) {
    open("Editor");
    open("Terminal");
    start(Start{.tiled = true});
    runtime.advance(1);

    const IPCResponse switched = ask(commands::SwitchWorkspace{"2"});
    ASSERT_TRUE(switched.ok);
    const IPCResponse read = ask(commands::GetState{});
    ASSERT_TRUE(read.renderedState);
    EXPECT_EQ(read.renderedState, switched.renderedState) << "one text for one version";
    const auto published = controller->model().publishedShared();
    EXPECT_EQ(switched.state.shared(), published) << "an answer holds the installed model";
    EXPECT_EQ(read.state.shared(), published);

    // The model moves on before the first answer is written out.
    ASSERT_TRUE(ask(commands::SwitchWorkspace{"1"}).ok);
    const IPCResponse later = ask(commands::GetState{});
    EXPECT_NE(later.renderedState, switched.renderedState);

    EXPECT_EQ(onTheWire(switched).activeWorkspaceID, "2");
    EXPECT_EQ(onTheWire(read), *switched.state);
    EXPECT_EQ(onTheWire(later).activeWorkspaceID, "1");
    EXPECT_EQ(published->activeWorkspaceID, "2") << "a reader's published model stays as read";
    EXPECT_EQ(controller->model().publishedShared()->activeWorkspaceID, "1");
}

TEST_F(ModelSharing, SizeReportsThatTeachNothingLeaveTheModelAndOneThatTeachesIsLearned) {
    const auto editor = open("Editor");
    open("Terminal");
    start(Start{.tiled = true});
    runtime.advance(1);
    const OrvaneState before = controller->lockedState();
    const Rect frame = before.windows.at(editor).frame;
    const uint64_t settled = version();
    const IPCResponse first = ask(commands::GetState{});

    // Reported as asked, of an unknown window, filling the screen: twice each, as
    // placements bring them.
    const Rect screen{0, 0, 1600, 900};
    for (int round = 0; round < 2; ++round) {
        for (const auto& report : {commands::ObserveWindowSize{editor, frame, frame},
                                   commands::ObserveWindowSize{999, frame, frame},
                                   commands::ObserveWindowSize{editor, frame, screen}}) {
            const IPCResponse answer = ask(report);
            EXPECT_TRUE(answer.ok);
            ASSERT_TRUE(answer.state);
            EXPECT_EQ(*answer.state, before);
        }
    }
    EXPECT_EQ(version(), settled);
    EXPECT_EQ(ask(commands::GetState{}).renderedState, first.renderedState);

    // A report the reducer refuses is refused still.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ask(commands::ObserveWindowSize{editor, frame, Rect{0, 0, nan, 400}}).ok);

    // The window stays wider than asked: a minimum width, learned at once.
    Rect wider = frame;
    wider.width += 80;
    const IPCResponse learned = ask(commands::ObserveWindowSize{editor, frame, wider});
    ASSERT_TRUE(learned.ok && learned.state);
    ASSERT_TRUE(learned.state->windows.at(editor).sizeConstraints);
    EXPECT_EQ(learned.state->windows.at(editor).sizeConstraints->minWidth, wider.width);
    EXPECT_GT(version(), settled);
}

TEST_F(ModelSharing, ABurstOfSwitchesIsCheckpointedOnceWithTheLast) {
    open("Editor");
    start(Start{.tiled = true});
    runtime.advance(1);
    auto onDisk = [&] {
        CheckpointStore store(dataFolder);
        auto state = store.load();
        return state ? state->activeWorkspaceID : std::string("none");
    };
    const std::string before = onDisk();
    ASSERT_EQ(before, "1");

    for (const char* workspace : {"2", "3", "1", "2", "3"})
        ASSERT_TRUE(ask(commands::SwitchWorkspace{workspace}).ok);
    // Within the delay the file goes straight to the newest state: one write for the burst,
    // of the state installed last.
    std::vector<std::string> seen{before};
    for (int step = 0; step < 35; ++step) {
        runtime.advance(0.01);
        if (onDisk() != seen.back()) seen.push_back(onDisk());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "3"}));
}

}  // namespace
}  // namespace orvane::testing
