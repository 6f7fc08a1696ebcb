/*
 * Runs the start-up read of checkpoint.json against a temporary directory and checks what comes of
 * it: the default model, a message and an exit, or an alert that offers another read. A test
 * writes the file, builds a store on the same directory and calls startupState with an environment
 * of fakes, which gather the alerts and the standard-error text in the fixture. The end of the
 * process shows up as a thrown ProcessExit, so a test can catch it and look at what was left
 * behind.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Daemon/CheckpointRecovery.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using platform::ProcessExit;

class CheckpointRecoveryTest : public ::testing::Test {
  protected:
    void writeCheckpoint(const std::string& text) {
        std::filesystem::create_directories(directory.path());
        std::ofstream(directory.path() / "checkpoint.json") << text;
    }
    // The lambda holds this, so text that startupState reports lands in the fixture's
    // standardError; the returned environment must not outlive the fixture.
    CheckpointRecovery::Environment environment() {
        return {ui, desktop, processes, [this](std::string_view text) { standardError += text; }};
    }

    testing::TemporaryDirectory directory;
    // Declared before desktop, whose initialiser takes a reference to it; members are built in the
    // order of declaration.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    std::string standardError;
};

TEST_F(CheckpointRecoveryTest, NoCheckpointStartsWithMainDevComms) {
    CheckpointStore store(directory.path());
    OrvaneState state = CheckpointRecovery::startupState(store, true, environment());
    EXPECT_EQ(state, CheckpointRecovery::defaultState());
    ASSERT_EQ(state.workspaces.size(), 3u);
    EXPECT_EQ(state.workspaces[0].name, "Main");
    EXPECT_EQ(state.workspaces[1].name, "Dev");
    EXPECT_EQ(state.workspaces[2].name, "Comms");
    EXPECT_EQ(state.activeWorkspaceID, "1");
    EXPECT_TRUE(standardError.empty());
}

TEST_F(CheckpointRecoveryTest, HeadlessReportsAnUnreadableCheckpointAndExits1LeavingTheFile) {
    writeCheckpoint("{not json");
    CheckpointStore store(directory.path());
    // The wording of the read error is taken from the store itself, so the check below fixes the
    // text around it and not the parser's own words.
    auto expectedMessage = store.read().error().message();
    try {
        CheckpointRecovery::startupState(store, true, environment());
        FAIL() << "the process should have ended";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    std::string path = (directory.path() / "checkpoint.json").string();
    EXPECT_EQ(standardError,
              "Tindra couldn\u2019t open your saved session\n" + expectedMessage +
                  " Tindra left the original untouched.\n\n" + path +
                  "\n\nCheck file permissions or restore a backup, then restart Tindra. To start "
                  "fresh, move checkpoint.json to a safe location first.\n");
    EXPECT_TRUE(ui.alerts().empty());
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "{not json");
}

TEST_F(CheckpointRecoveryTest, RetryReadsAgainAndQuitEndsWithStatus1) {
    writeCheckpoint("{not json");
    CheckpointStore store(directory.path());
    // Retry twice while the file stays broken, then Quit.
    ui.scriptAlertResponses({1000, 1000, 1002});
    // Answers count from 1000 in button order, so 1000 is Retry and 1002 is the third button,
    // Quit. Each failed read shows one alert: reads 1 and 2 are answered with Retry, read 3 with
    // Quit, hence three alerts.
    EXPECT_THROW(CheckpointRecovery::startupState(store, false, environment()), ProcessExit);
    auto alerts = ui.alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].messageText, "Tindra couldn\u2019t open your saved session");
    EXPECT_EQ(alerts[0].buttons,
              (std::vector<std::string>{"Retry", "Open the Folder and Quit", "Quit"}));
    EXPECT_EQ(alerts[0].style, platform::AlertStyle::critical);
    EXPECT_NE(alerts[0].informativeText.find("then choose Retry."), std::string::npos);
}

TEST_F(CheckpointRecoveryTest, RetryAfterTheFileWasFixedGoesOnWithTheFixedModel) {
    writeCheckpoint("{not json");
    CheckpointStore store(directory.path());
    OrvaneState fixedState = CheckpointRecovery::defaultState();
    // Differs from the default "1", so the last check can tell the mended file from a fall-back to
    // the default state.
    fixedState.activeWorkspaceID = "2";
    {
        // The good file is made by a real save in a separate directory, so the broken one stays in
        // place until the alert shows.
        CheckpointStore writer(directory.path() / "other");
        ASSERT_TRUE(writer.read().ok());
        ASSERT_TRUE(writer.save(fixedState).ok());
    }
    // The user mends the file while the alert shows, then chooses Retry.
    struct MendingUI final : platform::SystemUI {
        platform::RecordingUI& recorded;
        std::function<void()> mend;
        MendingUI(platform::RecordingUI& recorded, std::function<void()> mend)
            : recorded(recorded), mend(std::move(mend)) {}
        // Mends before it answers: the file is already replaced when Retry comes back and the next
        // read starts.
        int runModalAlert(const platform::Alert& alert) override {
            mend();
            return recorded.runModalAlert(alert);
        }
        void setStatusTitle(std::string) override {}
        void systemLog(std::string_view) override {}
        SignpostLog& signposts() override { return recorded.signposts(); }
        platform::Subscription beginActivity(std::uint64_t, std::string) override { return {}; }
        void setActivationPolicy(platform::ActivationPolicy) override {}
        void activateSelf() override {}
    } mending(ui, [&] {
        std::filesystem::copy_file(directory.path() / "other" / "checkpoint.json",
                                   directory.path() / "checkpoint.json",
                                   std::filesystem::copy_options::overwrite_existing);
    });
    ui.scriptAlertResponses({1000});
    // Built by hand because environment() would pass ui itself, and nothing would then replace the
    // file.
    CheckpointRecovery::Environment env{mending, desktop, processes,
                                        [this](std::string_view text) { standardError += text; }};
    OrvaneState state = CheckpointRecovery::startupState(store, false, env);
    EXPECT_EQ(state.activeWorkspaceID, "2");
    EXPECT_EQ(ui.alerts().size(), 1u);
}

}  // namespace
}  // namespace orvane
