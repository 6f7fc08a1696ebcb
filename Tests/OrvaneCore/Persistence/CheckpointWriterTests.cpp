/*
 * Exercises the delayed saving of checkpoints: a writer keeps the newest scheduled state and hands
 * it to its store when the delay ends, on flush or on sealing. Most tests drive a ManualScheduler,
 * so time moves only through advance() and the instant of a write can be checked to the
 * millisecond. Results are read back from a temporary directory. After a test damages or removes
 * the checkpoint file itself, it calls store->read(), since the store accepts or refuses saves by
 * the outcome of that read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Codec/JSONCodec.h"
#include "Concurrency/ManualScheduler.h"
#include "Concurrency/SerialQueue.h"
#include "Persistence/CheckpointWriter.h"
#include "TestSupport/FileSizeLimit.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::readFileText;
using testing::TemporaryDirectory;

/// The first sample state with its only workspace renamed, so states are told apart.
OrvaneState named(const std::string& name) {
    OrvaneState state = testing::singleWindowState();
    state.workspaces[0].name = name;
    return state;
}

// Members are destroyed in reverse order, so the writer lets go before the store, scheduler, clock
// and directory it was built on. The advances in the tests are tuned to the delay of 0.3 s.
class CheckpointWriterTest : public ::testing::Test {
  protected:
    TemporaryDirectory dir;
    ManualClock clock;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<CheckpointStore> store = std::make_shared<CheckpointStore>(dir.path());
    std::shared_ptr<CheckpointWriter> writer = CheckpointWriter::create(store, 0.3, scheduler);

    /// The workspace name of the state on disk, or "" without a readable checkpoint.
    std::string onDisk() {
        auto state = decodeJSON<OrvaneState>(readFileText(store->fileURL()));
        return state ? state->workspaces[0].name : "";
    }
};

// Requests come at 0, 0.1 and 0.2 s and the write at 0.3 s. If each request restarted the delay,
// the write would come only at 0.5 s, and steady changes could put it off without end.
TEST_F(CheckpointWriterTest, ABurstGivesOneWriteOfTheNewestState) {
    writer->schedule(named("one"));
    scheduler->advance(0.1);
    writer->schedule(named("two"));
    scheduler->advance(0.1);
    writer->schedule(named("three"));
    scheduler->advance(0.099);
    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));
    scheduler->advance(0.001);  // 0.3 s after the first request
    EXPECT_EQ(onDisk(), "three");
    // The second and third requests must not have armed tasks of their own.
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    // The next state arms a new write a full delay later.
    writer->schedule(named("four"));
    scheduler->advance(0.299);
    EXPECT_EQ(onDisk(), "three");
    scheduler->advance(0.001);
    EXPECT_EQ(onDisk(), "four");
}

TEST_F(CheckpointWriterTest, FlushWritesAtOnceAndOnlyWhatIsPending) {
    // With nothing scheduled, flush must not even create the file.
    writer->flush();
    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));

    writer->schedule(named("now"));
    writer->flush();
    EXPECT_EQ(onDisk(), "now");
    // The task armed by the schedule still runs later and finds nothing to write: with the
    // file gone and the store told so, any save would create it again.
    std::filesystem::remove(store->fileURL());
    // Reading a missing file counts as success, so the store would accept a save here.
    ASSERT_TRUE(store->read().ok());
    scheduler->advance(1.0);
    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));
}

TEST_F(CheckpointWriterTest, SealSavesOnceAndThenAcceptsNothing) {
    writer->schedule(named("pending"));
    // The state given to the seal replaces the pending one, which is never written.
    ASSERT_TRUE(writer->sealForPause(named("sealed")).ok());
    EXPECT_TRUE(writer->isSealed());
    EXPECT_EQ(onDisk(), "sealed");
    writer->schedule(named("after"));
    writer->flush();
    // This also runs the task armed for "pending" before the seal, so it must not bring the older
    // state back.
    scheduler->advance(1.0);
    EXPECT_EQ(onDisk(), "sealed");
}

TEST_F(CheckpointWriterTest, SealRefusesADisplayChangeOrNoDisplaysWithItsOwnMessage) {
    OrvaneState frozen = named("frozen");
    // The flag alone causes the refusal; the state still has its displays.
    frozen.checkpointFrozen = true;
    auto refused = writer->sealForPause(frozen);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "The checkpoint was not saved because the displays are still changing.");

    OrvaneState headless = named("headless");
    headless.displays.clear();
    refused = writer->sealForPause(headless);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "The checkpoint was not saved because no display is connected.");

    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));
    // A refused seal leaves the writer open, so the program can carry on and later changes are
    // still saved.
    EXPECT_FALSE(writer->isSealed());
    writer->schedule(named("still accepted"));
    writer->flush();
    EXPECT_EQ(onDisk(), "still accepted");
}

TEST_F(CheckpointWriterTest, SealOnABlockedStoreFailsAndStaysUnsealed) {
    testing::writeFileText(store->fileURL(), "damaged");
    // The failed read blocks the store: it refuses saves until a read succeeds, so a file it could
    // not understand is not overwritten.
    ASSERT_FALSE(store->read().ok());
    auto refused = writer->sealForPause(named("sealed"));
    ASSERT_FALSE(refused.ok());
    // Here the error carries the save error as well as the message.
    ASSERT_NE(refused.error().saveError(), nullptr);
    EXPECT_EQ(refused.error().message(), "The checkpoint must be reloaded before saving.");
    EXPECT_FALSE(writer->isSealed());
    EXPECT_EQ(readFileText(store->fileURL()), "damaged");
}

TEST_F(CheckpointWriterTest, AFailedWriteIsNotRetried) {
    testing::writeFileText(store->fileURL(), "damaged");
    ASSERT_FALSE(store->read().ok());
    writer->schedule(named("lost"));
    // The write falls due at exactly 0.3 s, is refused by the blocked store, and its state is
    // dropped.
    scheduler->advance(0.3);
    // The store is readable again, but the failed state is gone.
    std::filesystem::remove(store->fileURL());
    ASSERT_TRUE(store->read().ok());
    // If the writer had kept "lost" as pending, this flush would write it, because the store
    // accepts saves again.
    writer->flush();
    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));
}

TEST_F(CheckpointWriterTest, AReleasedWriterCausesNoWrite) {
    writer->schedule(named("orphan"));
    // The scheduler still holds the armed task, but that task must not keep the writer alive, and
    // releasing the writer does not flush the pending state.
    writer.reset();
    scheduler->advance(1.0);
    EXPECT_FALSE(std::filesystem::exists(store->fileURL()));
}

/// A queue that goes on at once with a write falling due while a synchronous task ran, before
/// the thread that waited for the task gets to run again.
class QueueRunningOnAfterSync final : public Scheduler {
  public:
    explicit QueueRunningOnAfterSync(ManualClock& clock) : inner_(clock) {}
    const std::string& label() const override { return inner_.label(); }
    void async(Task task) override { inner_.async(std::move(task)); }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        return inner_.asyncAfter(delay, std::move(task));
    }
    // The result is taken before time moves on. The advance of 1.0 s exceeds the 0.3 s delay used
    // below, so an armed write runs before sync() returns to its caller.
    bool sync(Task task) override {
        const bool ran = inner_.sync(std::move(task));
        inner_.advance(1.0);
        return ran;
    }
    bool isCurrent() const override { return inner_.isCurrent(); }

  private:
    ManualScheduler inner_;
};

TEST(CheckpointWriter, AWriteDueRightAfterTheSealWritesNothing) {
    TemporaryDirectory dir;
    ManualClock clock;
    auto store = std::make_shared<CheckpointStore>(dir.path());
    auto writer =
        CheckpointWriter::create(store, 0.3, std::make_shared<QueueRunningOnAfterSync>(clock));
    // This arms a write that falls due inside the sync() of the seal. If the writer counted as
    // sealed only after sync() returned, or still held "older" then, that write could replace
    // "sealed" on disk.
    writer->schedule(named("older"));
    ASSERT_TRUE(writer->sealForPause(named("sealed")).ok());
    auto state = decodeJSON<OrvaneState>(readFileText(store->fileURL()));
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->workspaces[0].name, "sealed");
}

TEST_F(CheckpointWriterTest, AStateThatCannotBeEncodedIsReportedOnceOnStandardError) {
    OrvaneState broken = named("broken");
    // The next line dereferences begin(), which needs at least one window.
    ASSERT_FALSE(broken.windows.empty());
    // The byte E9 opens a three-byte sequence in UTF-8, and here nothing follows it.
    broken.windows.at(broken.windows.begin()->first).title = "caf\xE9";  // Latin-1, not UTF-8

    // The store's ordinary refusals stay silent.
    testing::writeFileText(store->fileURL(), "damaged");
    ASSERT_FALSE(store->read().ok());
    ::testing::internal::CaptureStderr();
    writer->schedule(named("refused"));
    writer->flush();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // The store is still blocked, yet the encoding error must come through. The second attempt
    // fails in the same way and adds no line.
    writer->schedule(broken);
    writer->flush();
    writer->schedule(broken);
    writer->flush();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Tindra: Cannot encode the checkpoint: text is not valid UTF-8 (reported once)\n");
    EXPECT_EQ(readFileText(store->fileURL()), "damaged");
}

TEST_F(CheckpointWriterTest, AStreakOfFailedWritesIsSaidWhenItBeginsAndEndsAndLeavesItStale) {
    writer->schedule(named("small"));
    writer->flush();
    ASSERT_EQ(onDisk(), "small");
    // The size of a good checkpoint sets the limit below.
    const auto written = std::filesystem::file_size(store->fileURL());
    EXPECT_FALSE(writer->isStale());

    ::testing::internal::CaptureStderr();
    {
        // "large one" with its 200 dots is 209 characters against 5 for "small", so the file would
        // grow by at least 204 bytes and pass the margin of 100. The limit ends with this block,
        // so later writes can succeed.
        testing::FileSizeLimit full(written + 100);
        for (const char* name : {"large one", "large two"}) {
            writer->schedule(named(name + std::string(200, '.')));
            writer->flush();
            EXPECT_TRUE(writer->isStale()) << name;
        }
    }
    const std::string began = ::testing::internal::GetCapturedStderr();
    // Only the two ends of the message are fixed; the reason between them is left open.
    EXPECT_TRUE(began.starts_with("Tindra: Cannot write the checkpoint: ")) << began;
    EXPECT_TRUE(began.ends_with("; the checkpoint stays behind until a write succeeds\n")) << began;
    // Two failed writes in a row give one line, not two.
    EXPECT_EQ(std::count(began.begin(), began.end(), '\n'), 1) << began;
    // A failed write leaves the earlier checkpoint whole.
    EXPECT_EQ(onDisk(), "small");

    ::testing::internal::CaptureStderr();
    // This is as long as the states that failed, but without the limit it is written and ends the
    // streak. The write of "four" after it adds no message.
    writer->schedule(named("large three" + std::string(200, '.')));
    writer->flush();
    writer->schedule(named("four"));
    writer->flush();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Tindra: the checkpoint is written again\n");
    EXPECT_FALSE(writer->isStale());
    EXPECT_EQ(onDisk(), "four");
}

TEST(CheckpointWriter, WritesOnItsOwnSerialQueue) {
    TemporaryDirectory dir;
    auto store = std::make_shared<CheckpointStore>(dir.path());
    // Without a scheduler argument the writer runs on its own queue in real time, here with a
    // delay of 10 ms.
    auto writer = CheckpointWriter::create(store, 0.01);
    for (int i = 0; i < 20; ++i) writer->schedule(named("state " + std::to_string(i)));
    // A timed write may already have saved an earlier state, so only the last one is certain. The
    // file is read straight after, so flush must return only once the write is done.
    writer->flush();
    auto state = decodeJSON<OrvaneState>(readFileText(store->fileURL()));
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->workspaces[0].name, "state 19");
    ASSERT_TRUE(writer->sealForPause(named("sealed")).ok());
    writer.reset();  // joins the queue; an armed write holds it only weakly
    EXPECT_EQ(decodeJSON<OrvaneState>(readFileText(store->fileURL()))->workspaces[0].name,
              "sealed");
}

}  // namespace
}  // namespace orvane
