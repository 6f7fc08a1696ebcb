// The window-list service against real helper processes: the real helper, the helper's
// loop over a simulated desktop of 300 windows, and fakes that misbehave one way each.
// The service looks for its helper beside "our executable", which these tests place in a
// temporary folder holding a link named like the helper to whichever program a test wants.

#include "Windows/WindowListService.h"

#include "AppServices.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Null/NullDesktop.h"
#include "Null/NullUI.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/FolderProcesses.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"
#include "WindowListPipe.h"

namespace orvane {
namespace {

using namespace platform;
namespace fs = std::filesystem;

/// The window server of our own process: two rows the helpers never give, one without
/// bounds. Counts its calls and keeps the last option bits.
class OwnWindowServer final : public WindowServer {
  public:
    static PlistArray rows() {
        return {PlistDict{{"kCGWindowNumber", 900},
                          {"kCGWindowOwnerPID", 9},
                          {"kCGWindowLayer", 0},
                          {"kCGWindowBounds",
                           PlistDict{{"X", 0}, {"Y", 0}, {"Width", 100}, {"Height", 50}}}},
                PlistDict{{"kCGWindowNumber", 901},
                          {"kCGWindowOwnerPID", 9},
                          {"kCGWindowLayer", 0},
                          {"kCGWindowIsOnscreen", true}}};
    }
    std::optional<PlistArray> copyWindowInfo(std::uint32_t options, WindowNumber) override {
        ++calls;
        lastOptions = options;
        return rows();
    }
    std::optional<SkyLight> loadSkyLight() override { return std::nullopt; }

    std::atomic<int> calls = 0;
    std::atomic<std::uint32_t> lastOptions = 0;
};

constexpr std::uint32_t onScreen =
    WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements;

std::string fake(const std::string& mode) {
    return test::builtPath(ORVANE_FAKE_WINDOWLIST_DIRECTORY) + "/fake-windowlist-" + mode;
}

/// True once the process is gone and reaped (so no zombie of ours is left).
bool reaped(Pid pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

class WindowListServiceTest : public ::testing::Test {
  protected:
    /// Makes `program` the helper beside our executable.
    void installHelper(const std::string& program) {
        const auto link = folder.path() / WindowListService::helperFileName;
        fs::remove(link);
        fs::create_symlink(program, link);
    }

    testing::TemporaryDirectory folder;
    testing::FolderProcesses processes{folder.path()};
    OwnWindowServer own;
    WindowListService service{processes, own};
};

TEST_F(WindowListServiceTest, HelperRowsAreTheAnswerAndTheHelperStaysForTheNextQuery) {
    installHelper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER));
    const auto all = service.windows();
    const auto shown = service.onScreenFrontToBack();
    EXPECT_EQ(all.size(), 300u);
    EXPECT_EQ(shown.size(), 240u);  // every fifth window is minimised
    for (const auto& w : shown) EXPECT_TRUE(w.isOnScreen);
    EXPECT_EQ(service.windowInfo(WindowList::optionIncludingWindow, all[7].id).size(), 1u);
    EXPECT_EQ(own.calls, 0);
    EXPECT_EQ(processes.spawnAttempts(), 1);
}

// Every way a helper can fail gives the list of our own process; the failed helper is
// stopped and reaped, and the next query starts a fresh one, which answers.
TEST_F(WindowListServiceTest, AFailedExchangeFallsBackAndTheNextQueryStartsAFreshHelper) {
    for (const char* mode :
         {"silent", "trickle", "shortHeader", "shortBody", "zeroLength", "notPlist", "rootDict",
          "rootText", "overCap", "nulKeyUTF16", "nulKeyASCII"}) {
        SCOPED_TRACE(mode);
        const int spawnsBefore = processes.spawnAttempts();
        const int callsBefore = own.calls;
        installHelper(fake(mode));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(service.windowInfo(onScreen, 0), OwnWindowServer::rows());
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(own.calls, callsBefore + 1);
        EXPECT_EQ(own.lastOptions, onScreen);
        ASSERT_EQ(processes.spawnAttempts(), spawnsBefore + 1);
        EXPECT_TRUE(reaped(processes.pids().back()));
        if (std::string_view(mode) == "silent" || std::string_view(mode) == "trickle") {
            EXPECT_GE(took, WindowListService::readDeadline);
            // The deadline covers the whole body, not each piece of it.
            EXPECT_LT(took, std::chrono::seconds(20));
        }

        installHelper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER));
        EXPECT_EQ(service.onScreenFrontToBack().size(), 240u);
        EXPECT_EQ(own.calls, callsBefore + 1);
        EXPECT_EQ(processes.spawnAttempts(), spawnsBefore + 2);
        // Ends this helper, so that the next round's query starts its misbehaving one.
        const auto helper = processes.pids().back();
        ::kill(helper, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(helper), &info, WEXITED | WNOWAIT);
    }
}

TEST_F(WindowListServiceTest, AListAsLongAsTheCapIsAnAnswer) {
    installHelper(fake("atCap"));
    // 64 MiB through a pipe and a plist decoding can take a second on a busy machine.
    WindowListService roomy{processes, own, std::chrono::seconds(30)};
    const auto rows = roomy.windowInfo(onScreen, 0);
    ASSERT_EQ(rows.size(), 1u);
    const auto* padding = rows[0].find("padding");
    ASSERT_TRUE(padding && padding->data());
    EXPECT_EQ(padding->data()->size() + 75, WindowListPipe::maximumReplyLength);
    EXPECT_EQ(own.calls, 0);
}

TEST_F(WindowListServiceTest, AnEmptyArrayIsAnAnswer) {
    installHelper(test::builtPath(ORVANE_WINDOWLIST));  // the null desktop has no list
    EXPECT_TRUE(service.windowInfo(onScreen, 0).empty());
    EXPECT_TRUE(service.windows().empty());
    EXPECT_EQ(own.calls, 0);
    EXPECT_EQ(processes.spawnAttempts(), 1);
}

// Absent, not executable, or not a program: every query tries to start it again and answers
// from our own list; no child is left behind.
TEST_F(WindowListServiceTest, AHelperThatCannotStartLeavesEveryQueryToOurOwnList) {
    struct Case {
        const char* name;
        std::optional<fs::perms> file;
        int spawnAttempts;
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, 0},
        {"not executable", fs::perms::owner_read | fs::perms::owner_write, 0},
        {"not a program", fs::perms::owner_all, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryDirectory here;
        testing::FolderProcesses processesHere(here.path());
        OwnWindowServer ownHere;
        WindowListService serviceHere(processesHere, ownHere);
        if (c.file) {
            testing::writeFileText(here.path() / WindowListService::helperFileName, "no program\n");
            fs::permissions(here.path() / WindowListService::helperFileName, *c.file);
        }
        for (int query = 0; query < 2; ++query)
            EXPECT_EQ(serviceHere.windowInfo(onScreen, 0), OwnWindowServer::rows());
        EXPECT_EQ(processesHere.spawnAttempts(), c.spawnAttempts);
        EXPECT_TRUE(processesHere.pids().empty());
    }
}

TEST_F(WindowListServiceTest, AHelperKilledBetweenQueriesIsReplacedByTheNext) {
    installHelper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER));
    ASSERT_EQ(service.windows().size(), 300u);
    const auto first = processes.pids().back();
    ::kill(first, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOWAIT),
              0);  // gone, not yet reaped

    EXPECT_EQ(service.windows().size(), 300u);
    EXPECT_EQ(own.calls, 0);
    EXPECT_EQ(processes.spawnAttempts(), 2);
    EXPECT_TRUE(reaped(first));
}

// Queries from many threads at once each get their own reply: requests and replies never
// interleave on the pipes, and no exchange fails.
TEST_F(WindowListServiceTest, ConcurrentQueriesRunOneAfterAnother) {
    installHelper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER));
    const auto all = service.windows();
    ASSERT_EQ(all.size(), 300u);
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> callers;
    for (std::size_t t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (std::size_t q = 0; q < 25; ++q) {
                const auto id = all[t * 25 + q].id;
                const auto rows = service.windowInfo(WindowList::optionIncludingWindow, id);
                const auto* number = rows.size() == 1 ? rows[0].find("kCGWindowNumber") : nullptr;
                if (!number || *number != PlistValue(id)) ++mismatches;
            }
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(own.calls, 0);
    EXPECT_EQ(processes.spawnAttempts(), 1);
}

/// A backend's own list that answers with what a test sets, counting its calls.
class SettledList final : public WindowServer {
  public:
    std::optional<PlistArray> copyWindowInfo(std::uint32_t, WindowNumber) override {
        ++calls;
        return answer;
    }
    std::optional<SkyLight> loadSkyLight() override { return std::nullopt; }

    std::optional<PlistArray> answer;
    int calls = 0;
};

// The backend's list answers without a helper; only when it gives no list of dictionaries
// does the helper (and after it our own list) answer, as without one.
TEST_F(WindowListServiceTest, ABackendsSettledListAnswersInPlaceOfTheHelper) {
    installHelper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER));
    SettledList settled;
    WindowListService served{processes, own, WindowListService::readDeadline, &settled};
    settled.answer = PlistArray{PlistDict{{"kCGWindowNumber", 7}}};
    EXPECT_EQ(served.windowInfo(onScreen, 0), *settled.answer);
    EXPECT_EQ(served.windowInfo(onScreen, 0), *settled.answer);
    EXPECT_EQ(processes.spawnAttempts(), 0);

    for (const auto& unusable : {std::optional<PlistArray>{}, std::optional(PlistArray{1})}) {
        settled.answer = unusable;
        EXPECT_EQ(served.windows().size(), 300u);
    }
    EXPECT_EQ(settled.calls, 4);
    EXPECT_EQ(processes.spawnAttempts(), 1);
    EXPECT_EQ(own.calls, 0);
}

TEST_F(WindowListServiceTest, ListedWindowsLeaveOutRowsThatAreNoWindowButTheRawRowsKeepThem) {
    // No helper: our own list, which holds a row without bounds.
    EXPECT_EQ(service.windowInfo(WindowList::optionExcludeDesktopElements, 0).size(), 2u);
    EXPECT_EQ(service.windows(),
              (std::vector<ListedWindow>{{900, 9, 0, false, Rect{0, 0, 100, 50}}}));
    EXPECT_EQ(own.lastOptions, WindowList::optionExcludeDesktopElements);
    EXPECT_EQ(service.onScreenFrontToBack().size(), 1u);
    EXPECT_EQ(own.lastOptions, onScreen);
}

TEST(AppServices, WindowListQueriesGoToTheHelperBesideTheProgramAndFallBackToItsWindowServer) {
    testing::TemporaryDirectory folder;
    testing::FolderProcesses processes(folder.path());
    NullDesktop desktop(1);
    ManualRuntime runtime;
    NullUI ui;
    Platform platform{desktop, desktop, desktop, desktop, desktop, processes, runtime, ui};
    AppServices services(platform);
    EXPECT_TRUE(
        services.windowList.windows().empty());  // no helper, and the null desktop lists nothing

    std::filesystem::create_symlink(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER),
                                    folder.path() / WindowListService::helperFileName);
    EXPECT_EQ(services.windowList.windows().size(), 300u);
}

TEST(AppServices, WindowListQueriesGoToThePlatformsSettledListWhenItHasOne) {
    testing::TemporaryDirectory folder;
    testing::FolderProcesses processes(folder.path());
    std::filesystem::create_symlink(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER),
                                    folder.path() / WindowListService::helperFileName);
    NullDesktop desktop(1);
    ManualRuntime runtime;
    NullUI ui;
    OwnWindowServer settled;
    Platform platform{desktop, desktop, desktop, desktop, desktop, processes, runtime, ui};
    platform.windowList = &settled;
    AppServices services(platform);
    EXPECT_EQ(services.windowList.windows().size(), 1u);
    EXPECT_EQ(settled.calls, 1);
    EXPECT_EQ(processes.spawnAttempts(), 0);
}

}  // namespace
}  // namespace orvane
