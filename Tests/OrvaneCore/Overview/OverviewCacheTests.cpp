/*
 * Tests a picture cache limited by total bytes, where the least recently stored or protected
 * picture is evicted first. Each case is a list of small steps run on a fresh cache, and the
 * bookkeeping is checked after every step, not just at the end. Protected pictures survive
 * trimming even above the limit, but not an explicit list of what to keep. The budget itself comes
 * from the machine's memory, up to a ceiling.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "Overview/OverviewCache.h"

namespace orvane {
namespace {

using Cache = OverviewCache<std::string>;
constexpr int64_t GiB = int64_t{1} << 30;

/// `total` is the sum of the costs, and pictures, costs and recency name the same windows,
/// each once.
void expectConsistent(const Cache& cache) {
    std::set<uint32_t> pictures, costs;
    for (const auto& [id, picture] : cache.frames()) pictures.insert(id);
    for (const auto& [id, cost] : cache.costs()) costs.insert(id);
    const std::set<uint32_t> ordered(cache.order().begin(), cache.order().end());
    EXPECT_EQ(pictures, costs);
    EXPECT_EQ(ordered, costs);
    // The set drops repeats, so a window listed twice in the recency order shows up only as a
    // difference in size.
    EXPECT_EQ(cache.order().size(), ordered.size());
    int64_t sum = 0;
    for (const auto& [id, cost] : cache.costs()) sum += cost;
    EXPECT_EQ(cache.total(), sum);
}

TEST(OverviewCache, TheBudgetIsAThirtySecondOfMemoryUpTo512MiB) {
    // 8 GiB / 32 is 256 MiB. 16 GiB / 32 lands exactly on the 512 MiB ceiling, and 64 GiB would
    // give 2 GiB but is cut to it.
    EXPECT_EQ(overviewCacheBudget(8 * GiB), 268'435'456);
    EXPECT_EQ(overviewCacheBudget(16 * GiB), 536'870'912);
    EXPECT_EQ(overviewCacheBudget(64 * GiB), 536'870'912);
    const Cache machine = Cache::forThisMachine();
    EXPECT_GT(machine.budget(), 0);
    EXPECT_LE(machine.budget(), 536'870'912);
    EXPECT_EQ(machine.budget(), overviewCacheBudget(physicalMemoryBytes()));
}

TEST(OverviewCache, StepsEvictUnprotectedPicturesOldestFirstWithinTheLimit) {
    using Step = std::function<void(Cache&)>;
    // Steps run after these helpers have returned, so they capture their arguments by value;
    // references would dangle.
    auto store = [](uint32_t id, int64_t bytes) {
        return [=](Cache& c) { c.store("picture " + std::to_string(id), id, bytes); };
    };
    auto protect = [](std::set<uint32_t> ids) { return [=](Cache& c) { c.protect(ids); }; };
    auto keepOnly = [](std::set<uint32_t> ids) { return [=](Cache& c) { c.keepOnly(ids); }; };
    auto trim = [](int64_t limit) { return [=](Cache& c) { c.trim(limit); }; };
    auto pressure = [](bool on) { return [=](Cache& c) { c.setUnderPressure(on); }; };
    struct Case {
        const char* name;
        int64_t budget;
        std::vector<Step> steps;
        std::vector<uint32_t> order;  ///< oldest first
    };
    // In "the oldest goes first", 40 + 30 + 50 is 120, over 100, so picture 1 goes and 80 remain.
    // In the next case picture 3 alone costs 120, so it goes and the older 30 + 40 stay. Where
    // protected picture 1 costs 150, the total is already over the limit and picture 2 is dropped
    // as soon as it is stored.
    const std::vector<Case> cases{
        {"replacing charges only the new cost and makes it newest",
         1000,
         {store(1, 100), store(2, 200), store(1, 50)},
         {2, 1}},
        {"the oldest goes first", 100, {store(1, 40), store(2, 30), store(3, 50)}, {2, 3}},
        {"a picture above the limit goes first even when newest",
         100,
         {store(1, 30), store(2, 40), store(3, 120)},
         {1, 2}},
        {"protected pictures become the newest",
         1000,
         {store(1, 1), store(2, 1), store(3, 1), protect({1})},
         {2, 3, 1}},
        {"protected pictures stay above the limit",
         100,
         {protect({1}), store(1, 150), store(2, 10)},
         {1}},
        {"protect nothing, then trim to 0, empties",
         1000,
         {store(1, 10), store(2, 10), protect({1}), trim(0), protect({}), trim(0)},
         {}},
        {"under pressure a protected store stays and an unprotected one goes",
         1000,
         {pressure(true), protect({5}), store(5, 10), store(6, 10)},
         {5}},
        {"pressure lifted keeps the budget again",
         1000,
         {pressure(true), pressure(false), store(6, 10)},
         {6}},
        {"keepOnly removes protected pictures too",
         1000,
         {protect({1}), store(1, 10), store(2, 10), store(3, 10), keepOnly({2, 4})},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache(c.budget);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](cache);
            // Adds the step number to the case name in a failure message, counted from 1.
            SCOPED_TRACE("after step " + std::to_string(i + 1));
            expectConsistent(cache);
        }
        EXPECT_EQ(cache.order(), c.order);
    }
}

TEST(OverviewCache, ReplacingAPictureKeepsTheNewOne) {
    Cache cache(1000);
    cache.store("old", 1, 100);
    // The old cost of 100 has to be taken off before 50 is added; otherwise the total would read
    // 150.
    cache.store("new", 1, 50);
    EXPECT_EQ(cache.frames().at(1), "new");
    EXPECT_EQ(cache.total(), 50);
}

}  // namespace
}  // namespace orvane
