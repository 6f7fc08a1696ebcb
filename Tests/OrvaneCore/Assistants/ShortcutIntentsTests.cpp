/*
 * Runs the workspace intents against a Unix socket server in a temporary directory, checking the
 * text they return and the commands they send. A test scripts the answer first, then calls perform
 * with the fixture's path; the server's handler records the request and sends the scripted answer
 * back. The request list and the answer are shared between handler and test under one mutex.
 * Separate tests cover a socket without a listener and the table of shortcut phrases.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Assistants/GetDesktopStateIntent.h"
#include "Assistants/ListWorkspacesIntent.h"
#include "Assistants/LoadWorkspaceIntent.h"
#include "Assistants/OrvaneShortcuts.h"
#include "Assistants/SaveWorkspaceIntent.h"
#include "Assistants/SwitchWorkspaceIntent.h"
#include "Socket/UnixSocketAddress.h"
#include "Socket/UnixSocketServer.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::StateBuilder;
using testing::TemporaryDirectory;

/// A socket file nobody listens on, as a crashed daemon leaves it.
void makeDeadSocket(const std::string& path) {
    // bind creates the socket file and close doesn't remove it. As listen is never called, a later
    // connect finds the file but is refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    auto address = UnixSocketAddress::make(path);
    ASSERT_TRUE(address.has_value());
    ::bind(fd, address->pointer(), UnixSocketAddress::length());
    ::close(fd);
}

/// "ok: <text>" or "error: <text>".
std::string outcome(const Result<std::string, IntentError>& result) {
    return result.ok() ? "ok: " + *result : "error: " + description(result.error());
}

/// A daemon that answers every request with a scripted response and keeps the requests.
class ShortcutIntents : public ::testing::Test {
  protected:
    ShortcutIntents() {
        server.emplace(path, [this](const IPCRequest& request) {
            // perform waits for the reply on the test's thread while this handler runs, so access
            // to the shared members needs the lock.
            std::lock_guard lock(mutex);
            requests.push_back(request);
            // Working on a copy keeps the script unchanged for the next request; only the id
            // differs from one reply to the next.
            IPCResponse response = answer;
            response.id = request.id;
            return response;
        });
        // The answer is set before the server starts, so no request can arrive ahead of it.
        answer.ok = true;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE(server->start().ok());
    }

    // Passing nothing scripts a success that carries no state, which the intents treat differently
    // from a failure.
    void answerWith(std::optional<OrvaneState> state) {
        std::lock_guard lock(mutex);
        answer.ok = true;
        answer.state = std::move(state);
    }
    // An empty string and nothing are different scripts: the first is an error text that happens
    // to be empty, the second no error text at all.
    void failWith(std::optional<std::string> error) {
        std::lock_guard lock(mutex);
        answer.ok = false;
        answer.error = std::move(error);
        answer.state.reset();
    }
    OrvaneCommand lastCommand() {
        std::lock_guard lock(mutex);
        // Calling back() on an empty vector is undefined, so a default command stands in until a
        // request has been recorded.
        return requests.empty() ? OrvaneCommand{} : requests.back().command;
    }

    static OrvaneState desktop() {
        // The active workspace "2" has no windows; the three windows belong to "1" and "3". A
        // count of 3 therefore shows that windows are counted across workspaces.
        OrvaneState state = StateBuilder()
                                .display("D1")
                                .display("D2")
                                .workspace("1", "Main")
                                .workspace("2", "Dev")
                                .workspace("3", "Comms")
                                .active("2")
                                .windows("1", "D1", {1, 2})
                                .windows("3", "D2", {3})
                                .build();
        state.displays[0].name = "Built-in Retina Display";
        state.displays[1].name = "LG UltraFine";
        return state;
    }

    TemporaryDirectory directory;
    // Built from `directory`, which must stay declared above it because members are initialised in
    // order of declaration.
    std::string path = (directory.path() / "orvane.sock").string();
    std::mutex mutex;
    std::vector<IPCRequest> requests;
    IPCResponse answer;
    // Declared last so that it is destroyed first, while the mutex, requests and answer used by
    // its handler still exist.
    std::optional<UnixSocketServer> server;
};

TEST_F(ShortcutIntents, SendOneCommandEachAndNameTheOutcome) {
    answerWith(desktop());
    // The command carries "dev" just as typed, while the reply takes "2" and "Dev" from the active
    // workspace of the returned state.
    EXPECT_EQ(outcome(SwitchWorkspaceIntent{"dev"}.perform(path)), "ok: Switched to 2 \u00B7 Dev");
    EXPECT_EQ(lastCommand(), OrvaneCommand{commands::SwitchWorkspace{"dev"}});
    EXPECT_EQ(outcome(ListWorkspacesIntent{}.perform(path)),
              "ok:   1 \u00B7 Main\n* 2 \u00B7 Dev\n  3 \u00B7 Comms");
    EXPECT_EQ(lastCommand(), OrvaneCommand{commands::GetState{}});
    EXPECT_EQ(outcome(GetDesktopStateIntent{}.perform(path)),
              "ok: Workspace 2 \u00B7 2 display(s) (Built-in Retina Display, LG UltraFine) "
              "\u00B7 3 window(s)");
    // Outer spaces and quotes in the name reach both the command and the reply untouched, with no
    // trimming or escaping.
    EXPECT_EQ(outcome(SaveWorkspaceIntent{" Focus 'A' "}.perform(path)),
              "ok: Saved Tindra workspace ' Focus 'A' '");
    EXPECT_EQ(lastCommand(), OrvaneCommand(commands::SaveWorkspace{" Focus 'A' ", true}));
    EXPECT_EQ(outcome(LoadWorkspaceIntent{"Focus"}.perform(path)),
              "ok: Loaded Tindra workspace 'Focus'");
    EXPECT_EQ(lastCommand(), OrvaneCommand{commands::LoadWorkspace{"Focus"}});
    // Taken only after the last perform and lastCommand. Both need this mutex, which isn't
    // recursive, so locking earlier would block the test.
    std::lock_guard lock(mutex);
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_NE(requests[0].id, requests[1].id);
    EXPECT_EQ(requests[0].id.size(), 36u);
}

TEST_F(ShortcutIntents, FallBackWhereTheStateSaysLittle) {
    OrvaneState lost = desktop();
    // No workspace has the id "9". The switch then uses the requested text for both id and name,
    // and the list marks no line with a star.
    lost.activeWorkspaceID = "9";
    answerWith(lost);
    EXPECT_EQ(outcome(SwitchWorkspaceIntent{"Dev"}.perform(path)),
              "ok: Switched to Dev \u00B7 Dev");
    EXPECT_EQ(outcome(ListWorkspacesIntent{}.perform(path)),
              "ok:   1 \u00B7 Main\n  2 \u00B7 Dev\n  3 \u00B7 Comms");

    // A state without workspaces or displays is still a success: the list is an empty text and the
    // active id is printed as it stands.
    OrvaneState empty;
    empty.activeWorkspaceID = "1";
    answerWith(empty);
    EXPECT_EQ(outcome(ListWorkspacesIntent{}.perform(path)), "ok: ");
    EXPECT_EQ(outcome(GetDesktopStateIntent{}.perform(path)),
              "ok: Workspace 1 \u00B7 0 display(s) () \u00B7 0 window(s)");

    // Without a state the switch can still report what was asked for, but the two intents that
    // only read have nothing to show and fail.
    answerWith(std::nullopt);
    EXPECT_EQ(outcome(SwitchWorkspaceIntent{"Dev"}.perform(path)),
              "ok: Switched to Dev \u00B7 Dev");
    EXPECT_EQ(outcome(ListWorkspacesIntent{}.perform(path)), "error: Failed to read Tindra state");
    EXPECT_EQ(outcome(GetDesktopStateIntent{}.perform(path)), "error: Failed to inspect Tindra");
}

TEST_F(ShortcutIntents, ReportTheDaemonsRefusalOrTheirOwnFallback) {
    failWith("Workspace not found: 7");
    EXPECT_EQ(outcome(SwitchWorkspaceIntent{"7"}.perform(path)), "error: Workspace not found: 7");
    // An error text that is present but empty is passed on as it is; only a missing one brings in
    // the intent's own wording.
    failWith("");
    EXPECT_EQ(outcome(LoadWorkspaceIntent{"x"}.perform(path)), "error: ");
    failWith(std::nullopt);
    const std::pair<Result<std::string, IntentError>, std::string> cases[] = {
        {SwitchWorkspaceIntent{"7"}.perform(path), "Failed to switch workspace"},
        {ListWorkspacesIntent{}.perform(path), "Failed to read Tindra state"},
        {SaveWorkspaceIntent{"x"}.perform(path), "Failed to save workspace"},
        {LoadWorkspaceIntent{"x"}.perform(path), "Failed to load workspace"},
        {GetDesktopStateIntent{}.perform(path), "Failed to inspect Tindra"},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(outcome(result), "error: " + text);
}

TEST(ShortcutIntentsWithoutDaemon, FailWithTheSocketClientsText) {
    TemporaryDirectory directory;
    const std::string path = (directory.path() / "orvane.sock").string();
    makeDeadSocket(path);
    auto result = ListWorkspacesIntent{}.perform(path);
    ASSERT_FALSE(result.ok());
    // The errno value differs between platforms, so the expected text is built from the constant.
    EXPECT_EQ(description(result.error()), "Cannot connect to Tindra daemon at " + path +
                                               " (errno " + std::to_string(ECONNREFUSED) +
                                               "). Is OrvaneApp running?");

    // Without a path of its own an action asks the default socket.
    ::setenv("ORVANE_SOCKET", path.c_str(), 1);
    auto defaulted = GetDesktopStateIntent{}.perform();
    ::unsetenv("ORVANE_SOCKET");
    // The variable is already unset here, so a failing assertion can't leave it behind for later
    // tests.
    ASSERT_FALSE(defaulted.ok());
    // The text contains the socket path, so equal texts show that the path came from
    // ORVANE_SOCKET.
    EXPECT_EQ(description(defaulted.error()), description(result.error()));
}

TEST(OrvaneShortcutsTable, OffersFourActionsWithTheirPhrases) {
    const auto& shortcuts = OrvaneShortcuts::appShortcuts();
    ASSERT_EQ(shortcuts.size(), 4u);
    EXPECT_EQ(shortcuts[0].intentTitle, "List Tindra Workspaces");
    // The table keeps the application name as a token; it isn't filled in at this point.
    EXPECT_EQ(shortcuts[0].phrases,
              (std::vector<std::string_view>{"List my workspaces in ${applicationName}",
                                             "Show ${applicationName} workspaces"}));
    EXPECT_EQ(shortcuts[1].shortTitle, "Switch Workspace");
    EXPECT_EQ(shortcuts[3].systemImageName, "square.and.arrow.up");
    for (const auto& shortcut : shortcuts) {
        // The desktop state intent can be run but is deliberately absent from the offered
        // shortcuts.
        EXPECT_NE(shortcut.intentTitle, GetDesktopStateIntent::title);
        for (auto phrase : shortcut.phrases) {
            EXPECT_NE(phrase.find(OrvaneShortcuts::applicationNameToken), std::string_view::npos);
        }
    }
}

}  // namespace
}  // namespace orvane
