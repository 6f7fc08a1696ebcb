/*
 * Checks the ledger that stops the reconciler from repeating a correction that doesn't take. admit
 * receives a plan and a time, drops the placements and parks whose key has used up its attempts,
 * and passes the violations through unchanged. A count ends by expiry, by the window having moved
 * since the last attempt, or by settle, which forgets windows that no longer violate. Times are
 * passed in, so the order of the admit calls and their times are the whole input of a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "Codec/JSONCodec.h"
#include "Reconcile/ReconcileAttemptLedger.h"

namespace orvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Placement = ReconcilePlan::Placement;

// Turns seconds counted from the clock's epoch into a time point. The cast is needed because
// fractional seconds don't convert implicitly to the clock's whole ticks.
SteadyClock::time_point at(double seconds) {
    return SteadyClock::time_point{} + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(seconds));
}

const Rect target{100, 50, 700, 500};

ReconcileViolation misplaced(uint32_t window, std::optional<Rect> actual) {
    return ReconcileViolation{window, ReconcileViolation::Kind::activeTabMisplaced, target, actual};
}

/// A plan to move window 7 to `target`, reported at `actual`.
ReconcilePlan moveSeven(std::optional<Rect> actual = Rect{0, 0, 700, 500}) {
    return ReconcilePlan{{Placement{7, target}}, {}, {misplaced(7, actual)}};
}

TEST(ReconcileAttemptLedger, Keys) {
    // Coordinates are cut toward zero, so -1440.75 gives -1440 and not -1441, and targets that
    // differ by a fraction can share a key.
    EXPECT_EQ(ReconcileAttemptLedger::key(Placement{4711, Rect{-1440.75, 25, 720.5, 875.9}}),
              "4711@-1440,25,720,875");
    // -0.5 becomes 0 without a minus sign. 1e20 doesn't fit a 64-bit integer and is still written
    // in full, so the text can't be made through an integer cast.
    EXPECT_EQ(ReconcileAttemptLedger::key(Placement{1, Rect{10.9, -0.5, 0, 1e20}}),
              "1@10,0,0,100000000000000000000");
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Comparing the first 17 characters is enough, since -1e300 in full runs to about 300 digits.
    EXPECT_EQ(ReconcileAttemptLedger::key(Placement{2, Rect{nan, inf, -inf, -1e300}}).substr(0, 17),
              "2@nan,inf,-inf,-1");
    EXPECT_EQ(ReconcileAttemptLedger::parkKey(4711), "park:4711");

    // The number is read after "park:" or before "@", and a bare number is accepted too. One above
    // the largest uint32_t gives no window instead of wrapping to 0, and signs are refused.
    const std::pair<std::string, std::optional<uint32_t>> windows[] = {
        {"park:4711", 4711},         {"4711@1,2,3,4", 4711},
        {"4294967295", 4294967295u}, {"4294967296@1", std::nullopt},
        {"park:", std::nullopt},     {"@1,2", std::nullopt},
        {"x@1", std::nullopt},       {"-1@1", std::nullopt},
        {"+1@1", std::nullopt},
    };
    for (const auto& [key, window] : windows)
        EXPECT_EQ(ReconcileAttemptLedger::windowID(key), window) << key;
}

TEST(ReconcileAttemptLedger, TwoAttemptsWithinTheWindowThenExpiry) {
    // Two attempts per key, within 6 seconds counted from the first of them.
    ReconcileAttemptLedger ledger(2, 6.0);
    EXPECT_EQ(ledger.admit(moveSeven(), at(0)).place.size(), 1u);
    EXPECT_TRUE(ledger.exhaustedWindowIDs().empty());
    EXPECT_EQ(ledger.admit(moveSeven(), at(1)).place.size(), 1u);
    auto refused = ledger.admit(moveSeven(), at(2));
    EXPECT_TRUE(refused.place.empty());
    EXPECT_TRUE(refused.park.empty());
    EXPECT_EQ(refused.violations, moveSeven().violations);
    EXPECT_FALSE(refused.isClean());
    EXPECT_EQ(ledger.exhaustedWindowIDs(), std::set<uint32_t>{7});
    // Still exhausted though old, until an admit expires it.
    EXPECT_EQ(ledger.admit(ReconcilePlan{}, at(5.999)).place.size(), 0u);
    EXPECT_EQ(ledger.exhaustedWindowIDs(), std::set<uint32_t>{7});

    // Exactly 6 s after the first attempt: expired, admitted afresh (count 1, new first).
    EXPECT_EQ(ledger.admit(moveSeven(), at(6.0)).place.size(), 1u);
    EXPECT_TRUE(ledger.exhaustedWindowIDs().empty());
    // The second attempt since the fresh start at 6.0. The next one, at 11.95, is 5.95 s after
    // that start and so is refused.
    EXPECT_EQ(ledger.admit(moveSeven(), at(11.9)).place.size(), 1u);
    EXPECT_TRUE(ledger.admit(moveSeven(), at(11.95)).place.empty());
}

TEST(ReconcileAttemptLedger, AMovedWindowRestartsItsCount) {
    struct Case {
        const char* name;
        std::optional<Rect> third;
        bool admitted;
    };
    // The first two attempts saw the window at 0, 0 with size 700 by 500. The third passes only if
    // a coordinate or size differs from that by more than 2 points: 500 to 497.5 does, while 2
    // points on all four values don't. Without a frame there is nothing to compare, so the count
    // stands.
    const Case cases[] = {
        {"2.5 points in x", Rect{2.5, 0, 700, 500}, true},
        {"2.5 points in height", Rect{0, 0, 700, 497.5}, true},
        {"exactly 2 points", Rect{2, -2, 702, 498}, false},
        {"no actual frame", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReconcileAttemptLedger ledger(2, 6.0);
        ASSERT_EQ(ledger.admit(moveSeven(), at(0)).place.size(), 1u);
        ASSERT_EQ(ledger.admit(moveSeven(), at(1)).place.size(), 1u);
        EXPECT_EQ(ledger.admit(moveSeven(c.third), at(2)).place.size(), c.admitted ? 1u : 0u);
    }
}

TEST(ReconcileAttemptLedger, AnAttemptWithoutAFrameStoresNoFrame) {
    ReconcileAttemptLedger ledger(3, 6.0);
    ASSERT_EQ(ledger.admit(moveSeven(Rect{0, 0, 700, 500}), at(0)).place.size(), 1u);
    ASSERT_EQ(ledger.admit(moveSeven(std::nullopt), at(1)).place.size(), 1u);
    // The attempt at 1 s had no frame and cleared the stored one, so the jump from x 0 to 300 goes
    // unseen and this is attempt 3 of 3. Had the old frame been kept, the count would restart here
    // and the next admit would pass.
    ASSERT_EQ(ledger.admit(moveSeven(Rect{300, 0, 700, 500}), at(2)).place.size(),
              1u);  // count 3, no restart
    EXPECT_TRUE(ledger.admit(moveSeven(Rect{300, 0, 700, 500}), at(3)).place.empty());
    // A plan without a violation for the window gives no frame either.
    ReconcilePlan bare{{Placement{7, target}}, {}, {}};
    EXPECT_TRUE(ledger.admit(bare, at(3.5)).place.empty());
}

TEST(ReconcileAttemptLedger, TargetsAndParksAreCountedPerKey) {
    ReconcileAttemptLedger ledger(2, 6.0);
    // Window 7 has two targets and so two separate counts, and the parks 9 and 3 are deliberately
    // not in ascending order: admit must keep the order of the plan.
    ReconcilePlan plan{
        {Placement{7, Rect{10.9, 0, 5, 5}}, Placement{8, target}, Placement{7, Rect{30, 0, 5, 5}}},
        {9, 3},
        {misplaced(8, std::nullopt), misplaced(8, Rect{999, 999, 1, 1})}};
    auto first = ledger.admit(plan, at(0));
    EXPECT_EQ(first.place, plan.place);
    EXPECT_EQ(first.park, (std::vector<uint32_t>{9, 3}));
    // 10.1 shares the key of 10.9; window 8's first violation (no frame) is the one used.
    plan.place[0].frame.x = 10.1;
    // Second attempt for all three placements and both parks, which brings every key to its limit.
    EXPECT_EQ(ledger.admit(plan, at(1)).place.size(), 3u);
    plan.violations = {misplaced(9, Rect{500, 500, 5, 5})};
    auto third = ledger.admit(plan, at(2));
    EXPECT_TRUE(third.place.empty());
    EXPECT_TRUE(third.park.empty());  // a park never restarts, whatever the window does

    // A new target for window 7 starts from zero.
    plan.place = {Placement{7, Rect{40, 0, 5, 5}}};
    EXPECT_EQ(ledger.admit(plan, at(3)).place.size(), 1u);
    // Window 7 is listed because of its used-up targets at x 10 and x 30; its new target at x 40
    // has one attempt of two. One exhausted key is enough.
    EXPECT_EQ(ledger.exhaustedWindowIDs(), (std::set<uint32_t>{3, 7, 8, 9}));
}

TEST(ReconcileAttemptLedger, SettleKeepsOnlyWindowsStillViolating) {
    // With a limit of 1, a single admitted attempt already makes a window exhausted; no refusal
    // has to come first.
    ReconcileAttemptLedger ledger(1, 6.0);
    ReconcilePlan plan{{Placement{7, target}, Placement{8, target}}, {7, 9}, {}};
    ledger.admit(plan, at(0));
    EXPECT_EQ(ledger.exhaustedWindowIDs(), (std::set<uint32_t>{7, 8, 9}));
    // The argument names the windows that still violate. Entries of 8 and 9 are dropped, which is
    // why the next admit lets them through again.
    ledger.settle({7});
    EXPECT_EQ(ledger.exhaustedWindowIDs(), std::set<uint32_t>{7});
    // Both of window 7's keys stayed: its move and its park are still refused.
    auto again = ledger.admit(plan, at(1));
    EXPECT_EQ(again.place, (std::vector<Placement>{Placement{8, target}}));
    EXPECT_EQ(again.park, (std::vector<uint32_t>{9}));
    ledger.settle({});
    EXPECT_TRUE(ledger.exhaustedWindowIDs().empty());
    EXPECT_EQ(ledger.admit(plan, at(2)).place.size(), 2u);
}

TEST(ReconcileViolation, JSONForm) {
    ReconcileViolation violation{5, ReconcileViolation::Kind::foreignWorkspaceVisible, std::nullopt,
                                 Rect{1, 2, 3, 4}};
    auto text = encodeJSON(violation);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(
        *text,
        R"({"windowID":5,"kind":"foreignWorkspaceVisible","actual":{"x":1.0,"y":2.0,"width":3.0,"height":4.0}})");
    EXPECT_EQ(decodeJSON<ReconcileViolation>(*text), violation);
    // An unknown kind fails the whole read, and so does a missing windowID, whereas the two frames
    // are optional.
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"windowID":5,"kind":"elsewhere"})").ok());
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"kind":"activeTabHidden"})").ok());
}

}  // namespace
}  // namespace orvane
