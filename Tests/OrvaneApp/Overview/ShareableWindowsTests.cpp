// The shared list of capturable windows: reuse within 1.5 s, one fetch shared by every
// caller that arrives while it runs, failures that keep the older list.

#include "Overview/ShareableWindows.h"

#include <gtest/gtest.h>

#include "OrvaneApp/Overview/PictureFixture.h"

namespace orvane {
namespace {

using namespace platform;
using testing::FakeCapture;

struct Shareable : ::testing::Test {
    Shareable() { capture.content = testing::contentWith({testing::window(7)}); }

    /// What `current` hands over once everything due now has run.
    ShareableWindows::Content ask(std::optional<double> maxAge = std::nullopt) {
        ShareableWindows::Content got;
        bool answered = false;
        windows.current(maxAge, [&](ShareableWindows::Content c) {
            got = std::move(c);
            answered = true;
        });
        runtime.drain();
        EXPECT_TRUE(answered);
        return got;
    }

    ManualRuntime runtime;
    FakeCapture capture{runtime};
    ShareableWindows windows{capture, runtime};
};

TEST_F(Shareable, ReusesASnapshotYoungerThanTheAgeAsked) {
    const auto first = ask();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windows.size(), 1u);

    runtime.advance(1.4);
    EXPECT_EQ(ask(), first);  // same snapshot, no fetch
    EXPECT_EQ(capture.fetches, 1);

    runtime.advance(0.1);  // 1.5 s old: the comparison is strict
    EXPECT_NE(ask(), first);
    EXPECT_EQ(capture.fetches, 2);

    EXPECT_TRUE(ask(0.0));  // an age of 0 never reuses
    EXPECT_EQ(capture.fetches, 3);
    runtime.advance(0.5);
    ask(1.0);
    EXPECT_EQ(capture.fetches, 3);
}

TEST_F(Shareable, CallersDuringAFetchShareItAndItsFailure) {
    const auto older = ask();
    runtime.advance(2);
    capture.content.reset();
    capture.fetchSeconds = 0.2;

    std::vector<ShareableWindows::Content> got;
    int answers = 0;
    auto record = [&](ShareableWindows::Content c) {
        got.push_back(std::move(c));
        ++answers;
    };
    windows.current(std::nullopt, record);
    runtime.advance(0.1);          // the fetch is under way
    windows.current(0.0, record);  // joins it instead of fetching again
    windows.current(std::nullopt, record);
    runtime.advance(0.2);
    EXPECT_EQ(answers, 3);
    for (const auto& c : got) EXPECT_FALSE(c);
    EXPECT_EQ(capture.fetches, 2);

    // The failure kept the older snapshot, still stale by age, so the next call fetches.
    capture.content = testing::contentWith({});
    capture.fetchSeconds = 0;
    const auto fresh = ask(10.0);
    EXPECT_EQ(fresh, older);  // within the 10 s asked for, the older one is handed out
    EXPECT_EQ(capture.fetches, 2);
    EXPECT_NE(ask(), older);
    EXPECT_EQ(capture.fetches, 3);
}

TEST_F(Shareable, InvalidateMakesTheNextCallFetch) {
    ask();
    runtime.advance(0.1);
    windows.invalidate();
    ask();
    EXPECT_EQ(capture.fetches, 2);
}

TEST_F(Shareable, PrefetchFillsTheSnapshotAhead) {
    windows.prefetch();
    runtime.drain();
    EXPECT_EQ(capture.fetches, 1);
    ask();
    EXPECT_EQ(capture.fetches, 1);
}

}  // namespace
}  // namespace orvane
