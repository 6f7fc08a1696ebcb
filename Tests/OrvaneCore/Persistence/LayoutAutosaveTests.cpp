/*
 * Exercises the automatic saving of window layouts: the newest scheduled state becomes a snapshot
 * that is saved under a fixed name after a delay, unless it has no windows or repeats the layout
 * last saved. One ManualClock serves both the scheduler and the time stamps, so the moment of a
 * write and its savedAt are exact. Tests load results through the same store, and delete the file
 * where a skipped write must be told from a repeated one. Rotation copies the last autosave under
 * a second name and is tested apart from the timed writes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Concurrency/ManualScheduler.h"
#include "Persistence/LayoutAutosave.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;

/// The sample state with its window at another x, so states are told apart.
OrvaneState at(double x) {
    OrvaneState state = testing::singleWindowState();
    // at() throws if the sample has no window 42, where [] would quietly add one.
    state.windows.at(42).frame.x = x;
    return state;
}

class LayoutAutosaveTest : public ::testing::Test {
  protected:
    TemporaryDirectory dir;
    // Date{0} is 978307200 in Unix seconds, so the clock starts at Date{1000}.
    ManualClock clock{std::chrono::system_clock::from_time_t(978307200 + 1000)};
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<SavedWorkspaceStore> store = std::make_shared<SavedWorkspaceStore>(dir.path());
    std::shared_ptr<LayoutAutosave> autosave = LayoutAutosave::create(store, 1.0, scheduler, clock);

    std::filesystem::path file(const std::string& name) {
        return store->dirURL() / (name + ".json");
    }
    /// The x of the window in the autosave on disk; -1 without one.
    double savedX(const std::string& name = LayoutAutosave::name) {
        auto snapshot = store->load(name);
        // A snapshot without slots gives -1 too. No test puts a window at that x, so the value
        // stays unambiguous.
        return snapshot && !snapshot->slots.empty() ? snapshot->slots[0].frame.x : -1;
    }
};

TEST(LayoutAutosaveNames, BothNamesAreTheirOwnFileNames) {
    // If sanitizing changed a name, the store would use another file than the one file() points
    // to.
    for (const auto& name : LayoutAutosave::names())
        EXPECT_EQ(SavedWorkspaceStore::sanitized(name), name);
    EXPECT_EQ(LayoutAutosave::names().size(), 2u);
}

// Requests come at 0 and 0.5 s. Nothing is on disk at 0.999 s, and x = 2 is there at 1.0 s; a
// delay restarted by the second request would end at 1.5 s.
TEST_F(LayoutAutosaveTest, ABurstGivesOneWriteOfTheNewestStateADelayAfterTheFirst) {
    autosave->schedule(at(1));
    scheduler->advance(0.5);
    autosave->schedule(at(2));
    scheduler->advance(0.499);
    EXPECT_EQ(savedX(), -1);
    scheduler->advance(0.001);
    EXPECT_EQ(savedX(), 2);
    auto snapshot = store->load(LayoutAutosave::name);
    EXPECT_EQ(snapshot->name, "Autosave");
    EXPECT_TRUE(snapshot->launchMissingApps);
    EXPECT_EQ(snapshot->savedAt, Date{1001});  // stamped when the write ran
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(LayoutAutosaveTest, SkipsEmptyDesktopsAndUnchangedLayouts) {
    // Saved directly through the store, so the autosave itself has not written anything yet.
    ASSERT_TRUE(store->save(SavedWorkspaceSnapshot::capturing(at(7), "Autosave", Date{}, true)));
    OrvaneState empty = at(0);
    empty.windows.clear();
    autosave->schedule(empty);
    scheduler->advance(1.0);
    // The empty desktop must not replace the layout with x = 7.
    EXPECT_EQ(savedX(), 7);

    // The first write of a run happens even when the file holds the same layout.
    std::filesystem::remove(file(LayoutAutosave::name));
    autosave->schedule(at(7));
    scheduler->advance(1.0);
    EXPECT_EQ(savedX(), 7);

    // The same layout later (only the time differs) is not written again; a change is.
    std::filesystem::remove(file(LayoutAutosave::name));
    // The comparison is with the layout last saved, not with the disk, so the deleted file is not
    // replaced.
    autosave->schedule(at(7));
    scheduler->advance(1.0);
    EXPECT_FALSE(std::filesystem::exists(file(LayoutAutosave::name)));
    autosave->schedule(at(8));
    autosave->flush();
    EXPECT_EQ(savedX(), 8);
}

TEST_F(LayoutAutosaveTest, AFailedSaveIsTriedAgainWithTheSameLayout) {
    std::filesystem::create_directories(dir.path());
    writeFileText(store->dirURL(), "in the way");  // the folder cannot be created
    autosave->schedule(at(3));
    scheduler->advance(1.0);
    std::filesystem::remove(store->dirURL());
    // A failed save must not be remembered as the last layout, or this equal one would be skipped
    // and savedX() would stay at -1.
    autosave->schedule(at(3));
    scheduler->advance(1.0);
    EXPECT_EQ(savedX(), 3);
}

TEST_F(LayoutAutosaveTest, SuspendStopsEveryLaterWriteForGood) {
    autosave->schedule(at(1));
    autosave->suspend();
    scheduler->advance(1.0);  // the armed write runs and writes nothing
    // Neither a new request nor a flush nor more time lifts the suspension.
    autosave->schedule(at(2));
    autosave->flush();
    scheduler->advance(5.0);
    EXPECT_FALSE(std::filesystem::exists(file(LayoutAutosave::name)));
}

TEST_F(LayoutAutosaveTest, RotationCopiesAnAutosaveWithWindowsKeepingItsTime) {
    // Date{77} lies far from the clock's 1000, so a copy stamped anew would show.
    ASSERT_TRUE(store->save(SavedWorkspaceSnapshot::capturing(at(5), "Autosave", Date{77}, true)));
    autosave->rotateSession();
    auto previous = store->load(LayoutAutosave::previousSessionName);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->name, "Autosave - Previous Session");
    EXPECT_EQ(previous->savedAt, Date{77});
    EXPECT_EQ(previous->slots[0].frame.x, 5);
    EXPECT_EQ(savedX(), 5);  // the autosave itself stays

    // Without windows, damaged or missing: the previous session stays as it was.
    OrvaneState empty = at(9);
    empty.windows.clear();
    ASSERT_TRUE(store->save(SavedWorkspaceSnapshot::capturing(empty, "Autosave", Date{88}, true)));
    autosave->rotateSession();
    writeFileText(file(LayoutAutosave::name), "{");
    autosave->rotateSession();
    std::filesystem::remove(file(LayoutAutosave::name));
    autosave->rotateSession();
    // One check covers all three rotations: a copy of the empty autosave would carry Date{88}, and
    // the other two had nothing readable to copy.
    EXPECT_EQ(store->load(LayoutAutosave::previousSessionName)->savedAt, Date{77});
}

TEST_F(LayoutAutosaveTest, RotationDoesNotCountAsTheRunsFirstWrite) {
    ASSERT_TRUE(store->save(SavedWorkspaceSnapshot::capturing(at(5), "Autosave", Date{77}, true)));
    autosave->rotateSession();
    // The layout equals the one on disk. If rotation had recorded it as last saved, the flush
    // would skip it and the time would stay 77; instead it is written and stamped with the clock's
    // unmoved 1000.
    autosave->schedule(at(5));
    autosave->flush();
    EXPECT_EQ(store->load(LayoutAutosave::name)->savedAt, Date{1000});
}

}  // namespace
}  // namespace orvane
