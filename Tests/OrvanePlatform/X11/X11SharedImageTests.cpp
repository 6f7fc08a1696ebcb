/*
 * Checks how long the shared-memory image reader holds its segment. Virtual time decides when the
 * segment is given back, so the tests step over the pause without sleeping.
 */
#include "Concurrency/ManualScheduler.h"
#include "OrvanePlatform/X11/X11TestFixture.h"
#include "X11/X11Connection.h"
#include "X11/X11SharedImage.h"

namespace orvane::platform {
namespace {

using X11SharedImageTest = X11Test;

TEST_F(X11SharedImageTest, TheSegmentGoesBackOnceReadsPauseAndComesAgainWithTheNextRead) {
    X11Connection& x = desktop->connection();
    ManualClock clock;
    ManualScheduler idle(clock);
    X11SharedImage reader(x, &idle);
    ASSERT_TRUE(reader.usesSharedMemory());
    const auto read = [&] {
        bool used = false;
        EXPECT_TRUE(reader.read(x.root(), 0, 0, 200, 100, [&](auto&) { used = true; }));
        EXPECT_TRUE(used);
    };
    const double keep = X11SharedImage::keptAfterReads;

    read();
    EXPECT_GE(reader.heldBytes(), 200u * 100 * 4);
    // In units of `keep`, the reads fall at 0 and 0.6. At 1.2 the last read is only 0.6 old, so
    // the segment stays; at 2.1 it is 1.5 old and the segment is gone.
    idle.advance(keep * 0.6);
    read();
    idle.advance(keep * 0.6);
    EXPECT_GT(reader.heldBytes(), 0u) << "a read within the pause keeps it";
    idle.advance(keep * 0.9);
    EXPECT_EQ(reader.heldBytes(), 0u) << "given back within two pauses of the last read";

    read();
    EXPECT_GT(reader.heldBytes(), 0u);
    idle.advance(keep);
    EXPECT_EQ(reader.heldBytes(), 0u);
}

TEST_F(X11SharedImageTest, AGiveBackStillWaitingWhenTheReaderGoesDoesNothing) {
    ManualClock clock;
    ManualScheduler idle(clock);
    {
        // The reader is destroyed before the clock moves, while the scheduler lives on, so
        // whatever it left queued must not touch it.
        X11SharedImage reader(desktop->connection(), &idle);
        EXPECT_TRUE(reader.read(desktop->connection().root(), 0, 0, 10, 10, [](auto&) {}));
    }
    idle.advance(X11SharedImage::keptAfterReads * 2);
}

}  // namespace
}  // namespace orvane::platform
