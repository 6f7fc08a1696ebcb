// Two slots for display captures: parallel bodies, first-in first-out waiters, cancelled
// requests that take nothing or pass their slot on.

#include "Overview/BackdropSlots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

/// Requests whose bodies hold their slot until the test finishes them.
struct Requests {
    BackdropSlots slots;
    std::vector<std::string> started;
    std::vector<std::string> results;
    std::vector<BackdropSlots::Finish<std::string>> running;

    void ask(const std::string& name, CancellationToken token = {}) {
        slots.run<std::string>(
            token,
            [this, name](BackdropSlots::Finish<std::string> finish) {
                started.push_back(name);
                running.push_back(std::move(finish));
            },
            [this, name](std::optional<std::string> result) {
                results.push_back(name + "=" + result.value_or("none"));
            });
    }
    /// Finishes the body that started `index`-th, with its name as the result.
    void finish(std::size_t index) { running.at(index)(started.at(index)); }

    void expectIdle() const {
        EXPECT_EQ(slots.available(), 2);
        EXPECT_EQ(slots.waitingCount(), 0u);
    }
};

using Names = std::vector<std::string>;

TEST(BackdropSlots, TwoBodiesRunAtOnceAndWaitersAreServedInArrivalOrder) {
    Requests r;
    for (auto name : {"a", "b", "c", "d", "e", "f", "g"}) r.ask(name);
    EXPECT_EQ(r.started, (Names{"a", "b"}));
    EXPECT_EQ(r.slots.available(), 0);
    EXPECT_EQ(r.slots.waitingCount(), 5u);

    r.finish(1);  // b's slot goes to c, the oldest waiter
    EXPECT_EQ(r.started, (Names{"a", "b", "c"}));
    r.finish(0);
    r.finish(2);
    r.finish(3);
    EXPECT_EQ(r.started, (Names{"a", "b", "c", "d", "e", "f"}));
    r.finish(4);
    r.finish(5);
    r.finish(6);
    EXPECT_EQ(r.started, (Names{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(r.results, (Names{"b=b", "a=a", "c=c", "d=d", "e=e", "f=f", "g=g"}));
    r.expectIdle();
}

TEST(BackdropSlots, FinishingTwiceReleasesOnce) {
    Requests r;
    r.ask("a");
    r.finish(0);
    r.finish(0);
    EXPECT_EQ(r.results, (Names{"a=a"}));
    r.expectIdle();
}

TEST(BackdropSlots, CancelledBeforeAskingTakesNothing) {
    Requests r;
    r.ask("a");
    CancellationToken token;
    token.cancel();
    r.ask("x", token);
    EXPECT_EQ(r.results, (Names{"x=none"}));
    EXPECT_EQ(r.slots.available(), 1);
    EXPECT_EQ(r.slots.waitingCount(), 0u);
    r.finish(0);
    r.expectIdle();
}

TEST(BackdropSlots, CancelledWhileQueuedPassesTheSlotOnWithoutRunningItsBody) {
    Requests r;
    CancellationToken token;
    r.ask("a");
    r.ask("b");
    r.ask("x", token);
    r.ask("c");
    token.cancel();
    r.finish(0);  // x's turn: it passes the slot straight to c
    EXPECT_EQ(r.started, (Names{"a", "b", "c"}));
    EXPECT_EQ(r.results, (Names{"x=none", "a=a"}));  // a's slot is passed on before a hears back
    r.finish(1);
    r.finish(2);
    r.expectIdle();
}

TEST(BackdropSlots, CancelledWhileQueuedWithNobodyBehindGivesTheSlotBack) {
    Requests r;
    CancellationToken token;
    r.ask("a");
    r.ask("b");
    r.ask("x", token);
    token.cancel();
    r.finish(0);
    EXPECT_EQ(r.results, (Names{"x=none", "a=a"}));
    EXPECT_EQ(r.slots.available(), 1);
    r.finish(1);
    r.expectIdle();
}

}  // namespace
}  // namespace orvane
