/*
 * Runs the startup gate against real temporary folders, with scripted answers in place of the
 * platform. Evidence of an earlier session in the data folder decides which path is taken: with
 * evidence, trust is asked first and a screen appears only if it is missing; without it, the
 * welcome screen comes first and trust is asked afterwards. A completed first run writes a marker
 * file, which later starts read as evidence. The tests look at the result, the screens shown, the
 * number of trust questions and what is left on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "Onboarding/LaunchGate.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using Screen = LaunchGate::Screen;
namespace fs = std::filesystem;

// Parent folders are made first because ofstream creates none. The stream is a temporary, so it is
// flushed and closed when the statement ends and the gate can read the bytes at once.
void writeFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, because the iterator of an unopened stream equals the
// end iterator at once.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// One start of the gate with scripted platform answers, recording what it asked.
struct GateRun {
    bool legacy = false;
    // Answers in the order of asking, with the last one repeated. It needs at least one entry,
    // since size() - 1 would wrap around on an empty list.
    std::vector<bool> trust{true};
    bool presentAnswer = true;

    std::vector<Screen> shown;
    int trustAsked = 0;
    Result<bool, FileError> result{false};

    // The callbacks write into this object, so shown and trustAsked would add up over several
    // starts. The tests use a fresh GateRun for each start.
    GateRun& start(const fs::path& dataDir) {
        result = LaunchGate::allowStartup(
            dataDir, dataDir / "checkpoint.json", [this] { return legacy; },
            [this] {
                // With {false, true} the first question gets entry 0, false, and the second and
                // later ones get entry 1, true.
                const bool answer = trust[std::min<std::size_t>(trustAsked, trust.size() - 1)];
                ++trustAsked;
                return answer;
            },
            [this](Screen screen) {
                shown.push_back(screen);
                return presentAnswer;
            });
        return *this;
    }
};

TEST(LaunchGate, EvidenceOfAPreviousSessionDecidesTheScreen) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        bool legacy;
        // True means the folder or the earlier preferences count as a previous session, so a
        // trusted start shows no screen.
        bool evidence;
    };
    const std::vector<Case> cases = {
        {"empty folder", [](const fs::path&) {}, false, false},
        {"marker", [](const fs::path& d) { writeFile(d / "onboarding-complete.v1", "started"); },
         false, true},
        {"marker with a line feed",
         [](const fs::path& d) { writeFile(d / "onboarding-complete.v1", "started\n"); }, false,
         false},
        {"marker with a capital",
         [](const fs::path& d) { writeFile(d / "onboarding-complete.v1", "Started"); }, false,
         false},
        {"link to a valid marker",
         [](const fs::path& d) {
             // The link's target holds exactly the accepted bytes, so only the link itself can be
             // the reason for refusal.
             writeFile(d / "real", "started");
             fs::create_symlink(d / "real", d / "onboarding-complete.v1");
         },
         false, false},
        {"folder at the marker",
         [](const fs::path& d) { fs::create_directories(d / "onboarding-complete.v1"); }, false,
         false},
        {"workspaces/a.JSON", [](const fs::path& d) { writeFile(d / "workspaces/a.JSON", "{}"); },
         false, false},
        {"history/x.json", [](const fs::path& d) { writeFile(d / "history/x.json", "{}"); }, false,
         true},
        {"hidden workspaces/.x.json",
         [](const fs::path& d) { writeFile(d / "workspaces/.x.json", ""); }, false, true},
        {"folder workspaces/foo.json",
         [](const fs::path& d) { fs::create_directories(d / "workspaces/foo.json"); }, false,
         false},
        {"nested workspaces/a/b.json",
         [](const fs::path& d) { writeFile(d / "workspaces/a/b.json", "{}"); }, false, false},
        {"folder at the checkpoint",
         [](const fs::path& d) { fs::create_directories(d / "checkpoint.json"); }, false, true},
        {"earlier preferences", [](const fs::path&) {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryDirectory folder;
        const fs::path data = folder.path() / "data";
        // The folder exists before prepare runs, so the "empty folder" case tests an empty folder
        // and not a missing one.
        fs::create_directories(data);
        c.prepare(data);
        GateRun run;
        run.legacy = c.legacy;
        run.start(data);
        // Only the "folder at the marker" case gets here. Its result is an error, so it has to
        // leave the loop before the checks that read the result's value.
        if (fs::is_directory(data / "onboarding-complete.v1")) {
            // No evidence, and the first run cannot record itself in the folder's place.
            EXPECT_EQ(run.shown, std::vector<Screen>{Screen::welcome});
            EXPECT_FALSE(run.result.ok());
            continue;
        }
        ASSERT_TRUE(run.result.ok());
        EXPECT_TRUE(*run.result);
        if (c.evidence) {
            // Trusted: silent.
            EXPECT_TRUE(run.shown.empty());
        } else {
            // Trusted or not, a first run shows the welcome screen.
            EXPECT_EQ(run.shown, std::vector<Screen>{Screen::welcome});
            EXPECT_EQ(readFile(data / "onboarding-complete.v1"), "started") << "marker written";
        }
    }
}

// The checkpoint is the evidence here. The first trust answer, false, brings up the restore
// screen, and the answer after that screen decides: true starts the app, false ends in a plain
// false and not in an error.
TEST(LaunchGate, APreviousSessionWithoutTrustRestoresAccessAndWritesNothing) {
    testing::TemporaryDirectory folder;
    const fs::path data = folder.path() / "data";
    writeFile(data / "checkpoint.json", "{}");
    GateRun run;
    run.trust = {false, true};
    run.start(data);
    ASSERT_TRUE(run.result.ok());
    EXPECT_TRUE(*run.result);
    EXPECT_EQ(run.shown, std::vector<Screen>{Screen::restoreAccess});
    EXPECT_FALSE(fs::exists(data / "onboarding-complete.v1"));

    GateRun lostAgain;
    lostAgain.trust = {false, false};
    lostAgain.start(data);
    ASSERT_TRUE(lostAgain.result.ok());
    EXPECT_FALSE(*lostAgain.result);
}

// The four starts share one folder and their order matters. The first two must leave nothing
// behind, or the third would no longer be a first run; the fourth then finds the third one's
// marker.
TEST(LaunchGate, AFirstRunEndsAsTheWindowAndTheSecondTrustCheckSay) {
    testing::TemporaryDirectory folder;
    // None of these parent folders exist yet, so the checks for a missing data folder also show
    // that nothing is created before the run completes.
    const fs::path data = folder.path() / "a/b/data";

    GateRun dismissed;
    dismissed.presentAnswer = false;
    dismissed.start(data);
    ASSERT_TRUE(dismissed.result.ok());
    EXPECT_FALSE(*dismissed.result);
    EXPECT_FALSE(fs::exists(data));

    GateRun withdrawn;
    withdrawn.trust = {false};
    withdrawn.start(data);
    EXPECT_FALSE(*withdrawn.result);
    EXPECT_EQ(withdrawn.trustAsked, 1) << "trust is not asked before a first run's window";
    EXPECT_FALSE(fs::exists(data));

    GateRun completed;
    completed.start(data);
    ASSERT_TRUE(completed.result.ok());
    EXPECT_TRUE(*completed.result);
    EXPECT_EQ(readFile(data / "onboarding-complete.v1"), "started");
    // Seven bytes is "started" with no line feed; with one, the next start would not accept the
    // marker.
    EXPECT_EQ(fs::file_size(data / "onboarding-complete.v1"), 7u);

    GateRun later;
    later.start(data);
    EXPECT_TRUE(*later.result);
    EXPECT_TRUE(later.shown.empty());
}

TEST(LaunchGate, AFolderThatCannotBeMadeEndsInTheError) {
    testing::TemporaryDirectory folder;
    writeFile(folder.path() / "file", "x");
    GateRun run;
    // A regular file stands where a parent folder is needed, so creating the data folder fails.
    // The welcome screen has been shown by then, as nothing is written before it.
    run.start(folder.path() / "file" / "data");
    ASSERT_FALSE(run.result.ok());
    EXPECT_NE(run.result.error().description().find("Not a directory"), std::string::npos);
    EXPECT_EQ(run.shown, std::vector<Screen>{Screen::welcome});
}

// The folder exists but the marker cannot be written (a folder holds its name): no process,
// root included, can write it there.
TEST(LaunchGate, AMarkerThatCannotBeWrittenEndsInTheError) {
    testing::TemporaryDirectory folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data / LaunchGate::markerName / "inside");
    GateRun run;
    run.start(data);
    ASSERT_FALSE(run.result.ok());
    EXPECT_NE(run.result.error().description().find("Is a directory"), std::string::npos);
    EXPECT_EQ(run.shown, std::vector<Screen>{Screen::welcome});
    EXPECT_TRUE(fs::is_directory(data / LaunchGate::markerName));
    // The marker's folder is the sole entry left, so the failed write leaves no partial file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orvane
