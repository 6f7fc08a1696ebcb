// The audit and screenshot answers of the controller, against the simulated desktop: the
// window list and the captured pixels come from the sim, the model from a small state whose
// window numbers are the sim's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/ScreenshotFiles.h"
#include "Persistence/CheckpointStore.h"
#include "Protocol/OrvanePaths.h"
#include "QuietDaemonServices.h"
#include "Reconcile/LayoutReconciler.h"
#include "Reconcile/ReconcileAttemptLedger.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/PNGReading.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/StaticWindowSystem.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using ::testing::ElementsAre;

/// Two sim displays of 1000 x 800 side by side; windows 101 and 102 tiled on the first,
/// 103 alone on the second, each opened in the sim at the frame the model wants.
class AuditScreenshotTest : public ::testing::Test {
  protected:
    // The displays go in left first, and the screenshot tests rely on it: the left one's picture
    // gets number 0, the right one's number 1. Their UUIDs "D1" and "D2" are the ones startState()
    // builds its trees on.
    AuditScreenshotTest() {
        left = desktop.addDisplay({{0, 0, 1000, 800}, "Left", "D1"});
        right = desktop.addDisplay({{1000, 0, 1000, 800}, "Right", "D2"});
        pid = desktop.launchApp({.bundleID = "com.example.editor", .name = "Editor"});
    }

    // Builds the model alone; nothing is opened in the sim here. With `withLoose`, window 104 is
    // known on D1 but stands in no pane's tree, so openWindows() does not open it and the test has
    // to do so itself.
    static OrvaneState startState(bool withLoose = false) {
        StateBuilder builder;
        builder.display("D1")
            .display("D2")
            .workspace("W1", "Main")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {101}), leaf("B", {102})))
            .windows("W1", "D1", {101, 102})
            .tree("W1", "D2", leaf("C", {103}))
            .windows("W1", "D2", {103});
        if (withLoose) builder.window(104, "W1", "D1");
        return builder.build();
    }

    /// Opens the sim's windows where the model wants them (in window-number order).
    void openWindows(const OrvaneState& state) {
        // The sim hands out window numbers itself, in the order of opening, so the frames must be
        // walked in ascending order for 101, 102 and 103 to come out as the model has them. The
        // assertion catches any drift between the two.
        for (const auto& [id, frame] : LayoutReconciler::desiredVisibleFrames(state)) {
            platform::SimWindowSpec spec;
            spec.pid = pid;
            spec.frame = frame;
            ASSERT_EQ(desktop.openWindow(spec), id);
        }
    }

    // Starts a controller on a model that is taken over as it is. The window system and the
    // display provider are filled from the same state first, so the start finds nothing that
    // contradicts the model. `on` replaces the fixture's platform for one test and has to outlive
    // the controller; null means the fixture's own.
    std::shared_ptr<OrvaneDaemonController> start(OrvaneState state,
                                                  platform::Platform* on = nullptr) {
        windowSystem->live = observed(state);
        displays->set(state.displays);
        DaemonServices services = quietDaemonServices(on ? *on : platform, windowSystem, displays);
        auto store = std::make_shared<CheckpointStore>(folder.path() + "/data");
        auto controller = OrvaneDaemonController::start(
            services, {folder.path() + "/d.sock", folder.path() + "/data", true, false}, store,
            std::move(state));
        return controller;
    }

    // The answer comes back from the call itself, even though captures run on virtual time: the
    // manual clock moves on inside handle() while it waits, as the timeout test measures.
    IPCResponse screenshot(OrvaneDaemonController& controller, const std::string& path) {
        return controller.handle(IPCRequest{"s1", commands::CaptureScreenshot{path}});
    }

    std::string shots() const { return folder.path() + "/shots"; }
    // Sorted, because a directory iterator gives its entries in no fixed order. The folder must
    // exist by then, or the iterator throws.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(shots()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // The order of these members matters: `desktop` is built on `runtime`, and `platform` on the
    // desktop, the processes, the runtime and the UI. They are built from top to bottom and
    // destroyed in reverse.
    SocketDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    // The simulated desktop stands in for several services at once. The last argument is the one
    // that provides screen capture; the test of a backend without capture leaves just that one
    // out.
    platform::Platform platform{desktop,   desktop, desktop, desktop, desktop,
                                processes, runtime, ui,      desktop};
    std::shared_ptr<testing::StaticWindowSystem> windowSystem =
        std::make_shared<testing::StaticWindowSystem>();
    std::shared_ptr<FixedDisplayProvider> displays = std::make_shared<FixedDisplayProvider>();
    platform::DisplayID left = 0, right = 0;
    platform::Pid pid = 0;
};

TEST(AuditText, ListsOnlyWhatIsThere) {
    struct Case {
        bool clean;
        std::vector<uint32_t> constrained, loose;
        std::string text;
    };
    // An empty list drops its label altogether. Numbers keep their order and their duplicates, as
    // 311 twice shows, and print as unsigned, up to 4294967295. The clean flag is printed as
    // given, not worked out from the lists: the second case is false with both lists empty.
    const std::vector<Case> cases{
        {true, {}, {}, "clean=true"},
        {false, {}, {}, "clean=false"},
        {false,
         {311, 311},
         {977},
         "clean=false app-constrained=[311, 311] loose-on-tiled-display=[977]"},
        {false, {5}, {}, "clean=false app-constrained=[5]"},
        {false, {}, {7, 4294967295u}, "clean=false loose-on-tiled-display=[7, 4294967295]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiagnosticsRequests::auditText(c.clean, c.constrained, c.loose), c.text);
}

TEST_F(AuditScreenshotTest, AnAuditOfADesktopThatMatchesTheModelIsClean) {
    OrvaneState state = startState();
    openWindows(state);
    auto controller = start(state);
    auto audit = controller->handle(IPCRequest{"a1", commands::Audit{}});
    EXPECT_EQ(audit.id, "a1");
    EXPECT_TRUE(audit.ok);
    EXPECT_FALSE(audit.error);
    EXPECT_EQ(audit.message, "clean=true");
    EXPECT_EQ(audit.version, OrvanePaths::appVersion());
    // The list is present but empty, which differs from an answer that carries no list at all.
    ASSERT_TRUE(audit.violations);
    EXPECT_TRUE(audit.violations->empty());
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, AWindowOutOfAttemptsIsAppConstrainedAndTheAuditMovesNothing) {
    OrvaneState state = startState();
    openWindows(state);
    const Rect wanted = LayoutReconciler::desiredVisibleFrames(state).at(101);
    // Same origin, 100 narrower than the pane wants. Only the sim is told of this size, so finding
    // it again in the violation's `actual` shows that the audit reads the simulated desktop.
    const Rect refused{wanted.x, wanted.y, wanted.width - 100, wanted.height};
    desktop.moveWindow(101, refused);
    auto controller = start(state);
    // The reconcile pass tried twice within 6 s and the window kept its own size.
    ReconcilePlan tried;
    tried.place.push_back({101, wanted});
    // The ledger takes the time as an argument, so two tries one second apart are recorded without
    // waiting. The stamps are steady clock times, not the manual runtime's.
    const auto now = std::chrono::steady_clock::now();
    controller->desktop().attemptLedger().admit(tried, now);
    controller->desktop().attemptLedger().admit(tried, now + std::chrono::seconds(1));
    // Emptied after the start, so that what the log holds later can only come from the audit.
    desktop.clearAXCalls();

    auto audit = controller->handle(IPCRequest{"a2", commands::Audit{}});
    EXPECT_TRUE(audit.ok);
    EXPECT_EQ(audit.message, "clean=false app-constrained=[101]");
    ASSERT_TRUE(audit.violations);
    ASSERT_EQ(audit.violations->size(), 1u);
    EXPECT_EQ(audit.violations->front().windowID, 101u);
    EXPECT_EQ(audit.violations->front().kind, ReconcileViolation::Kind::activeTabMisplaced);
    EXPECT_EQ(audit.violations->front().actual, refused);
    EXPECT_EQ(desktop.frame(101), refused);
    EXPECT_TRUE(desktop.axLog().empty());
    // Only a window out of attempts counts as held by its application.
    auto second = controller->handle(IPCRequest{"a3", commands::Audit{}});
    // The same answer again shows that the first audit did not clear the attempts recorded for
    // 101.
    EXPECT_EQ(second.message, "clean=false app-constrained=[101]");
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, AMisplacedWindowWithAttemptsLeftIsNotListed) {
    OrvaneState state = startState();
    openWindows(state);
    desktop.moveWindow(102, {600, 100, 300, 300});
    auto controller = start(state);
    auto audit = controller->handle(IPCRequest{"a4", commands::Audit{}});
    // The ledger has no tries for 102, so the message gives only the flag. The window is still
    // named in the violations, so a client that wants every misplaced window has to read those and
    // not the text.
    EXPECT_EQ(audit.message, "clean=false");
    ASSERT_TRUE(audit.violations);
    ASSERT_EQ(audit.violations->size(), 1u);
    EXPECT_EQ(audit.violations->front().windowID, 102u);
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, AWindowOnATiledDisplayThatNoPaneHoldsIsLoose) {
    OrvaneState state = startState(true);
    openWindows(state);
    platform::SimWindowSpec loose;
    loose.pid = pid;
    loose.frame = {200, 200, 300, 200};
    // Opened after 101 to 103, so the sim's next number is the 104 that the model already knows.
    ASSERT_EQ(desktop.openWindow(loose), 104u);
    auto controller = start(state);
    // A live sync would tile the window; with no display list for the moment the refresh
    // leaves the model as it is, and the window stays outside every pane.
    controller->model().install(state);
    displays->set({});
    auto audit = controller->handle(IPCRequest{"a5", commands::Audit{}});
    EXPECT_TRUE(audit.ok);
    // A loose window makes the audit unclean by itself: the violations stay empty, because no pane
    // wants 104 at any frame.
    EXPECT_EQ(audit.message, "clean=false loose-on-tiled-display=[104]");
    ASSERT_TRUE(audit.violations);
    EXPECT_TRUE(audit.violations->empty());
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, AScreenshotOfTwoDisplaysHasEachWindowsPixelsWhereItStands) {
    OrvaneState state = startState();
    openWindows(state);
    // A window of another layer over the tiled ones, partly on each display.
    platform::SimWindowSpec panel;
    panel.pid = pid;
    panel.frame = {900, 700, 200, 50};
    const auto over = desktop.openWindow(panel);
    std::filesystem::create_directories(shots());
    auto controller = start(state);

    auto answer = screenshot(*controller, shots() + "/shot.png");
    ASSERT_TRUE(answer.ok) << answer.error.value_or("");
    // One path per line, in display order, with the display's number put between the base name and
    // the extension.
    EXPECT_EQ(answer.message, shots() + "/shot-0.png\n" + shots() + "/shot-1.png");
    auto first = PNGPicture::read(shots() + "/shot-0.png");
    auto second = PNGPicture::read(shots() + "/shot-1.png");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->width, 1000);
    EXPECT_EQ(first->height, 800);
    EXPECT_EQ(second->width, 1000);

    const auto frames = LayoutReconciler::desiredVisibleFrames(state);
    // The centres lie clear of the panel, which starts at x 900 and y 700, so each shows its own
    // window's colour.
    auto centre = [](const Rect& r) {
        return std::pair<int, int>(r.x + r.width / 2, r.y + r.height / 2);
    };
    auto [ax, ay] = centre(frames.at(101));
    auto [bx, by] = centre(frames.at(102));
    auto [cx, cy] = centre(frames.at(103));
    EXPECT_EQ(first->rgbAt(ax, ay), platform::SimDesktop::captureColour(101));
    EXPECT_EQ(first->rgbAt(bx, by), platform::SimDesktop::captureColour(102));
    // Frames are in desktop coordinates, but each picture starts at its own display's left edge: x
    // 1500 on the desktop is column 500 of the second picture.
    EXPECT_EQ(second->rgbAt(cx - 1000, cy), platform::SimDesktop::captureColour(103));
    // The menu bar strip holds no window; the panel covers both displays' edges.
    EXPECT_EQ(first->rgbAt(500, 5), platform::SimDesktop::captureBackground);
    // The panel spans x 900 to 1100. Column 950 of the first picture lies in it, as does column 50
    // of the second (x 1050); column 150 (x 1150) is past its edge and shows window 103 again.
    EXPECT_EQ(first->rgbAt(950, 720), platform::SimDesktop::captureColour(over));
    EXPECT_EQ(second->rgbAt(50, 720), platform::SimDesktop::captureColour(over));
    EXPECT_EQ(second->rgbAt(150, 720), platform::SimDesktop::captureColour(103));
    EXPECT_EQ(first->alphaAt(0, 0), 0xFF);

    // A new file is the owner's alone.
    struct stat info {};
    ASSERT_EQ(::stat((shots() + "/shot-0.png").c_str(), &info), 0);
    // The mask strips the file type bits from the mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, FileNamesFollowTheRequestedPathAndA2xPathDoublesThePixels) {
    // The model and the display provider know only D1 and D2. A third file for this display shows
    // that the capture goes by the desktop's own displays.
    platform::SimDisplaySpec retina{{2000, 0, 400, 300}, "Retina", "D3"};
    retina.backingScale = 2;
    desktop.addDisplay(retina);
    std::filesystem::create_directories(shots());
    auto controller = start(startState());

    auto bare = screenshot(*controller, shots() + "/a");
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.message, shots() + "/a-0.png\n" + shots() + "/a-1.png\n" + shots() + "/a-2.png");
    // Without "@2x" in the name a picture has one pixel per point, even on a display with a
    // backing scale of 2.
    EXPECT_EQ(PNGPicture::read(shots() + "/a-2.png")->width, 400);

    auto doubled = screenshot(*controller, shots() + "/b@2x.png");
    ASSERT_TRUE(doubled.ok);
    auto picture = PNGPicture::read(shots() + "/b@2x-2.png");
    ASSERT_TRUE(picture);
    // 400 x 300 points at scale 2 give 800 x 600 pixels. The name keeps its "@2x", and the number
    // follows it.
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->height, 600);
    EXPECT_EQ(PNGPicture::read(shots() + "/b@2x-0.png")->width, 1000);  // scale 1 there
    controller->shutdown();
}

TEST(ScreenshotFiles, BaseAndPathRules) {
    // Only the last component loses its extension, and only the final one: "a.b.png" keeps "a.b".
    // A leading dot is no extension, a dot in a folder's name does not count, and a trailing slash
    // is dropped first.
    EXPECT_EQ(ScreenshotFiles::base("/tmp/shot.png"), "/tmp/shot");
    EXPECT_EQ(ScreenshotFiles::base("/tmp/a"), "/tmp/a");
    EXPECT_EQ(ScreenshotFiles::base("/tmp/a.b.png"), "/tmp/a.b");
    EXPECT_EQ(ScreenshotFiles::base("/tmp/.hidden"), "/tmp/.hidden");
    EXPECT_EQ(ScreenshotFiles::base("/tmp.d/a"), "/tmp.d/a");
    EXPECT_EQ(ScreenshotFiles::base("/tmp/x.png/"), "/tmp/x");
    EXPECT_EQ(ScreenshotFiles::fileName("/tmp/shot", 3), "/tmp/shot-3.png");

    // The explicit length of 12 keeps the zero byte and what follows it. Without it the string
    // would end at the zero byte as "/tmp/a", which is a good path.
    const std::vector<std::string> bad{"",           "shot.png",
                                       "./shot.png", "/tmp/../etc/shot.png",
                                       "/tmp/..",    std::string("/tmp/a\0b.png", 12)};
    for (const auto& path : bad)
        EXPECT_EQ(ScreenshotFiles::pathProblem(path), ScreenshotFiles::badPathError) << path;
    // ".." is refused only as a whole component; names that merely begin or end with two dots
    // pass, and so does a single ".".
    for (std::string good : {"/tmp/shot.png", "/tmp/..a/b", "/tmp/a../b", "/tmp/./a"})
        EXPECT_FALSE(ScreenshotFiles::pathProblem(good)) << good;
}

TEST_F(AuditScreenshotTest, TheErrorAnswers) {
    std::filesystem::create_directories(shots());
    auto controller = start(startState());

    desktop.setScreenCaptureAccess(false);
    // The count is taken before the request, so an unchanged count afterwards shows that
    // permission is checked before any work is queued.
    const auto pendingBefore = runtime.pendingCount();
    auto denied = screenshot(*controller, shots() + "/a.png");
    EXPECT_FALSE(denied.ok);
    EXPECT_EQ(denied.error, "Tindra lacks Screen Recording permission");
    EXPECT_FALSE(denied.message);
    EXPECT_EQ(runtime.pendingCount(), pendingBefore);  // no capture was started
    desktop.setScreenCaptureAccess(true);

    auto relative = screenshot(*controller, "shots/a.png");
    EXPECT_EQ(relative.error, ScreenshotFiles::badPathError);
    // Refused for its text, although it would resolve to a place inside the test's own folder.
    auto climbing = screenshot(*controller, shots() + "/../a.png");
    EXPECT_EQ(climbing.error, ScreenshotFiles::badPathError);

    desktop.setShareableContentAvailable(false);
    auto none = screenshot(*controller, shots() + "/a.png");
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "No display captured");
    // An empty list of paths joined together, unlike the refusal for lack of permission, which
    // carries no message.
    EXPECT_EQ(none.message, "");
    desktop.setShareableContentAvailable(true);

    // The first display fails: the second keeps its number.
    desktop.failDisplayCaptures(left, 1);
    auto partial = screenshot(*controller, shots() + "/p.png");
    EXPECT_TRUE(partial.ok);
    EXPECT_EQ(partial.message, shots() + "/p-1.png");
    EXPECT_FALSE(std::filesystem::exists(shots() + "/p-0.png"));

    // The one file left from all the requests above: none of the failed ones left anything behind.
    EXPECT_THAT(names(), ElementsAre("p-1.png"));
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, ACaptureThatOutlivesTheEightSecondsWritesNothingAfterTheAnswer) {
    std::filesystem::create_directories(shots());
    auto controller = start(startState());
    desktop.setCaptureDelay(5);  // two displays: ten seconds in all
    const auto before = runtime.clock().uptime();
    auto late = screenshot(*controller, shots() + "/late.png");
    EXPECT_EQ(late.error, "Screenshot timed out");
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(runtime.clock().uptime() - before, std::chrono::seconds(8));
    // Takes the clock to 13 s, past the end of the second capture at 10 s. The first display was
    // done at 5 s, before the timeout, and even its picture must not be on disk.
    runtime.advance(5);
    EXPECT_EQ(runtime.pendingCount(), 0u);  // the capture has ended
    EXPECT_TRUE(std::filesystem::is_empty(shots()));

    // Within the bound the same capture answers.
    desktop.setCaptureDelay(3);
    auto inTime = screenshot(*controller, shots() + "/late.png");
    EXPECT_TRUE(inTime.ok);
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, NeverWritesThroughALinkOrOverAnythingButARegularFile) {
    std::filesystem::create_directories(shots());
    const std::string elsewhere = folder.path() + "/precious";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // capture starts.
    std::ofstream(elsewhere) << "keep";
    std::filesystem::create_symlink(elsewhere, shots() + "/s-0.png");
    std::filesystem::create_directory(shots() + "/s-1.png");
    auto controller = start(startState());

    auto blocked = screenshot(*controller, shots() + "/s.png");
    // Both displays are captured, but neither target may be written, and the answer is the same as
    // when no capture succeeds.
    EXPECT_EQ(blocked.error, "No display captured");
    std::ifstream kept(elsewhere);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    // The link itself has to survive too: swapping it for a new file would spare its target but
    // still fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(shots() + "/s-0.png"));
    EXPECT_TRUE(std::filesystem::is_directory(shots() + "/s-1.png"));

    // Opening a FIFO for writing normally blocks until a reader comes, and there is none here; a
    // plain open of this path would hang the request.
    ASSERT_EQ(::mkfifo((shots() + "/f-0.png").c_str(), 0600), 0);
    std::ofstream(shots() + "/f-1.png") << "old";
    auto mixed = screenshot(*controller, shots() + "/f.png");
    EXPECT_TRUE(mixed.ok);
    EXPECT_EQ(mixed.message, shots() + "/f-1.png");  // a regular file is replaced
    EXPECT_TRUE(std::filesystem::is_fifo(shots() + "/f-0.png"));
    EXPECT_TRUE(PNGPicture::read(shots() + "/f-1.png"));
    controller->shutdown();
}

TEST_F(AuditScreenshotTest, ABackendWithoutCaptureFindsNoDisplay) {
    // Declared before the controller, so that it is still there when the controller goes.
    platform::Platform plain{desktop, desktop, desktop, desktop, desktop, processes, runtime, ui};
    std::filesystem::create_directories(shots());
    auto controller = start(startState(), &plain);
    auto answer = screenshot(*controller, shots() + "/a.png");
    EXPECT_EQ(answer.error, "No display captured");
    EXPECT_TRUE(std::filesystem::is_empty(shots()));
    controller->shutdown();
}

}  // namespace
}  // namespace orvane
