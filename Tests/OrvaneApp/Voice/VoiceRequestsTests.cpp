// Voice requests through the program as its entry assembles it, over the simulated desktop on
// virtual time: typed texts performed down the real request path, the one undo point and
// what undo puts back, the flash over a focused window, and the refusal during a hand-off.

#include <gtest/gtest.h>

#include <algorithm>

#include "Overlays/WindowHighlight.h"
#include "Persistence/CheckpointStore.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/SimProgram.h"
#include "Voice/VoiceExecutor.h"

namespace orvane::testing {
namespace {

// The display, the app and its two windows are made by member initialisers in the order declared,
// so they exist before start() and the program finds them when it begins. `editor` must stay above
// the windows that use it.
struct VoiceRequests : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::Pid editor = launch("Editor", "com.example.editor");
    platform::WindowNumber first = open(editor, {100, 100, 600, 400});
    platform::WindowNumber second = open(editor, {200, 150, 600, 400});

    platform::Pid launch(std::string name, std::string bundleID) {
        platform::SimAppSpec spec;
        spec.name = std::move(name);
        spec.bundleID = std::move(bundleID);
        return desktop.launchApp(spec);
    }
    platform::WindowNumber open(platform::Pid pid, Rect frame) {
        platform::SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = "Doc";
        return desktop.openWindow(spec);
    }
    void start(bool headless = false) { SimProgram::start({.headless = headless, .tiled = true}); }
    IPCResponse send(OrvaneCommand command) {
        return controller->handle(IPCRequest{"test", std::move(command)});
    }
    IPCResponse say(std::string text) { return send(commands::VoiceText{std::move(text), false}); }
    std::string workspaceOf(uint32_t id) {
        const WindowRecord* record = controller->publishedState().windows.record(id);
        // An empty string means that the model does not hold the window.
        return record ? record->workspaceID : "";
    }
    bool slept(double seconds) {
        auto sleeps = runtime.sleeps();
        // Exact comparison of doubles is enough here, because the tests look for the very constant
        // the program sleeps for.
        return std::find(sleeps.begin(), sleeps.end(), seconds) != sleeps.end();
    }
};

TEST_F(VoiceRequests, PinningIsUndoneOnceAndASwitchLeavesTheUndoPointAlone) {
    start();
    IPCResponse pinned = say("pin editor to dev");
    ASSERT_TRUE(pinned.ok) << pinned.error.value_or("");
    EXPECT_NE(pinned.message->find(R"("summary":"editor now opens on Dev")"), std::string::npos)
        << *pinned.message;
    // Pinning also moves a window that is already open: Dev is workspace 2.
    EXPECT_EQ(workspaceOf(first), "2");
    EXPECT_EQ(controller->publishedState().appWorkspacePins().size(), 1u);

    ASSERT_TRUE(say("switch to comms").ok);
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "3");

    const std::size_t titles = ui.statusTitles().size();
    // Drops the waits recorded so far, so that the check below sees those of the undo alone.
    runtime.clearSleeps();
    IPCResponse undone = send(commands::VoiceUndo{});
    EXPECT_TRUE(undone.ok) << undone.error.value_or("");
    EXPECT_EQ(undone.message, "undone");
    EXPECT_FALSE(slept(VoiceExecutor::closeWait)) << "nothing was opened, so nothing to wait for";
    runtime.advance(1);
    // The undo returns to the state before the pin, past the later switch: both windows are back
    // on 1, and so is the active workspace, which had gone 1, 2 or 1, then 3.
    EXPECT_EQ(workspaceOf(first), "1");
    EXPECT_EQ(workspaceOf(second), "1");
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "1");
    EXPECT_GT(ui.statusTitles().size(), titles) << "the menu title follows the undo";

    // The first undo used up the one undo point, and undoing does not make a new one.
    EXPECT_EQ(send(commands::VoiceUndo{}).error, "Nothing to undo");
}

TEST_F(VoiceRequests, UndoOfAPinTakesThePinAwayAndKeepsTheOthersAlsoAfterARestart) {
    start();
    ASSERT_TRUE(say("pin editor to dev").ok);
    // A copy, so the later states are compared with the pins as they were after the first command.
    const std::vector<AppWorkspacePin> kept = controller->publishedState().appWorkspacePins();
    ASSERT_EQ(kept.size(), 1u);
    for (const char* text : {"keep editor on comms", "pin editor to comms"}) {
        SCOPED_TRACE(text);
        IPCResponse pinned = say(text);
        ASSERT_TRUE(pinned.ok) << pinned.error.value_or("");
        // Makes sure the command changed the pins; otherwise the comparison after the undo would
        // pass without proving anything.
        ASSERT_NE(controller->publishedState().appWorkspacePins(), kept);
        IPCResponse undone = send(commands::VoiceUndo{});
        ASSERT_TRUE(undone.ok) << undone.error.value_or("");
        runtime.advance(1);
        EXPECT_EQ(controller->publishedState().appWorkspacePins(), kept);
    }
    stop();
    // Read back from the folder after the program has stopped, as a restart would find it, so the
    // undo must have reached the disk and not just the model.
    CheckpointStore store(dataFolder);
    auto saved = store.read();
    ASSERT_TRUE(saved.ok() && saved.value());
    EXPECT_EQ(saved.value()->appWorkspacePins(), kept);
}

TEST_F(VoiceRequests, NextAndPreviousNameTheWorkspaceSwitchedToAndAnEndSwitchesNothing) {
    start();
    struct Case {
        const char* said;
        bool ok;
        const char* answer;
        const char* active;
    };
    // Each row starts where the one before left off: the refusal stays on 1, then the active
    // workspace goes to 2, 3 and back to 2.
    for (const Case& c : std::vector<Case>{
             {"previous", false, "Already on the first workspace", "1"},
             {"next", true, "Switched to Dev", "2"},
             {"next workspace", true, "Switched to Comms", "3"},
             {"back", true, "Switched to Dev", "2"},
         }) {
        SCOPED_TRACE(c.said);
        IPCResponse response = say(c.said);
        runtime.advance(1);
        EXPECT_EQ(response.ok, c.ok);
        // A refusal puts its text in the error and a success in the message, so the row's `ok`
        // decides which one to search.
        const std::string text = c.ok ? response.message.value_or("") : response.error.value_or("");
        EXPECT_NE(text.find(c.answer), std::string::npos) << text;
        EXPECT_EQ(controller->publishedState().activeWorkspaceID, c.active);
    }
    const auto& workspaces = controller->publishedState().workspaces;
    // Taken from the model by name, so the check of the far end does not depend on how many
    // workspaces there are.
    ASSERT_TRUE(say("switch to " + workspaces.back().name).ok);
    IPCResponse past = say("next");
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.error, "Already on the last workspace");
}

TEST_F(VoiceRequests, FloatAndCentreTakeTheWindowsIdentifierAndNameWithOrWithoutAnEntry) {
    platform::Pid notes = launch("Notes", "Notes");
    open(notes, {300, 200, 500, 400});
    start();
    for (bool entry : {false, true}) {
        SCOPED_TRACE(entry ? "beside an entry of another id and name" : "without an entry");
        // The second round installs a bundle whose identifier differs from the running app's only
        // in case and which is shown under another name. Both rounds expect "Notes" twice, so the
        // open window's own values must win over the entry's.
        if (entry) {
            desktop.installBundle("/Applications", "notes", "notes");
            desktop.setShownName("/Applications/notes.app", "Sticky Pad");
        }
        IPCResponse floated = say("float notes");
        ASSERT_TRUE(floated.ok) << floated.error.value_or("");
        EXPECT_NE(floated.message->find(R"("summary":"Notes now floats")"), std::string::npos)
            << *floated.message;
        runtime.advance(1);
        EXPECT_EQ(controller->publishedState().floatingApps(),
                  (std::vector<FloatingApp>{{"Notes", "Notes"}}));
        IPCResponse centred = say("open notes centred");
        EXPECT_TRUE(centred.ok) << centred.error.value_or("");
        // Empties the list again, so the second round starts like the first.
        ASSERT_TRUE(say("unfloat notes").ok);
        runtime.advance(1);
        EXPECT_TRUE(controller->publishedState().floatingApps().empty());
    }
}

TEST_F(VoiceRequests, UndoClosesTheWindowsTheCommandOpenedBeforeTheLayoutComesBack) {
    start();
    ASSERT_TRUE(say("tidy").ok);
    auto undo = controller->voice().takeUndo();
    ASSERT_TRUE(undo);
    // The command itself opened nothing, so the test names the two existing windows as opened by
    // it and hands the changed undo point straight to undoVoice().
    undo->openedWindows = {second, first};
    runtime.clearSleeps();
    EXPECT_EQ(controller->voice().undoVoice(*undo), std::nullopt);
    // The wait gives the windows time to close before the layout is restored; the pin's undo, with
    // no windows to close, does without it.
    EXPECT_TRUE(slept(VoiceExecutor::closeWait));
    runtime.advance(1);
    EXPECT_FALSE(desktop.frame(first));
    EXPECT_FALSE(desktop.frame(second));
    // Gone from the model as well as from the desktop, so the restored layout does not bring back
    // a record of a closed window.
    EXPECT_EQ(controller->publishedState().windows.record(first), nullptr);
}

TEST_F(VoiceRequests, AHandOffRefusesUndoAndLeavesTheModelAsSealed) {
    start();
    ASSERT_TRUE(say("pin editor to dev").ok);
    controller->beginHandingOff();
    IPCResponse refused = send(commands::VoiceUndo{});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Tindra is pausing.");
    runtime.advance(1);
    // Still on Dev and still pinned: the refusal comes before anything is put back.
    EXPECT_EQ(workspaceOf(first), "2");
    EXPECT_EQ(controller->publishedState().appWorkspacePins().size(), 1u);
}

TEST_F(VoiceRequests, AFocusedWindowIsFlashedAMomentLaterWhileTheModelStillHoldsIt) {
    start();
    WindowHighlight* highlight = controller->voice().highlight();
    ASSERT_NE(highlight, nullptr);
    const auto before = highlight->generation();
    IPCResponse focused = say("focus editor");
    ASSERT_TRUE(focused.ok) << focused.error.value_or("");
    runtime.advance(0.1);
    // The two advances bracket the delay: nothing at 0.1 s, one flash by 0.3 s.
    EXPECT_EQ(highlight->generation(), before) << "not before 0.18 s";
    runtime.advance(0.2);
    EXPECT_EQ(highlight->generation(), before + 1);

    // A window the model no longer holds by then is not flashed.
    controller->voice().spotlight(4242);
    runtime.advance(0.3);
    EXPECT_EQ(highlight->generation(), before + 1);
}

TEST_F(VoiceRequests, HeadlessVoiceFlashesNothingAndLeavesTheTitleAlone) {
    start(true);
    EXPECT_EQ(controller->voice().highlight(), nullptr);
    // Counted after start(), so titles set while starting do not matter; with a menu, the same
    // undo adds at least one.
    const std::size_t titles = ui.statusTitles().size();
    ASSERT_TRUE(say("focus editor").ok);
    ASSERT_TRUE(say("pin editor to dev").ok);
    EXPECT_TRUE(send(commands::VoiceUndo{}).ok);
    runtime.advance(1);
    // Without a screen presence the undo still does its real work and brings the window back from
    // Dev.
    EXPECT_EQ(workspaceOf(first), "1");
    EXPECT_EQ(ui.statusTitles().size(), titles);
}

}  // namespace
}  // namespace orvane::testing
