// The mirror's own records without a server: the stacking order's places against a plain
// list changed the way the server's notices change it; the windows of each process and the
// dialogs of each owner as the facts stored for them come and go and change; and what each
// window's placement record tells of our requests and the window manager's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "X11/X11Mirror.h"

namespace orvane::platform {
namespace {

TEST(X11StackOrderTest, EveryPlaceFollowsAPlainListThroughRandomRestacks) {
    // The plain list as the mirror kept it before it had places.
    std::vector<xcb_window_t> plain;
    X11StackOrder order;
    auto erase = [&](xcb_window_t w) {
        plain.erase(std::remove(plain.begin(), plain.end(), w), plain.end());
    };
    std::mt19937 random(91);
    std::uniform_int_distribution<int> pick(0, 9), operation(0, 4);
    for (int step = 0; step < 3000; ++step) {
        const auto w = static_cast<xcb_window_t>(pick(random) + 1);
        const bool listed = std::find(plain.begin(), plain.end(), w) != plain.end();
        switch (operation(random)) {
            case 0:  // created, or reparented to the root
                erase(w);
                plain.push_back(w);
                order.putOnTop(w);
                break;
            case 1:  // destroyed, or reparented away
                erase(w);
                order.remove(w);
                break;
            case 2: {  // restacked above a sibling: none, listed, itself or unknown
                const int s = pick(random);
                const xcb_window_t sibling = s == 0 ? XCB_NONE : static_cast<xcb_window_t>(s + 5);
                if (!listed || sibling == w) break;
                erase(w);
                auto at = sibling == XCB_NONE ? plain.begin()
                                              : std::find(plain.begin(), plain.end(), sibling);
                if (at != plain.end() && sibling != XCB_NONE) ++at;
                plain.insert(at, w);
                order.putAbove(w, sibling);
                break;
            }
            case 3:  // circulated to the bottom
                if (!listed) break;
                erase(w);
                plain.insert(plain.begin(), w);
                order.putAtBottom(w);
                break;
            default:  // read afresh from the server
                if (pick(random) == 0) order.assign(plain);
                break;
        }
        ASSERT_EQ(order.list(), plain) << "step " << step;
        for (xcb_window_t v = 1; v <= 10; ++v) {
            const auto at = std::find(plain.begin(), plain.end(), v);
            if (at == plain.end()) {
                ASSERT_FALSE(order.position(v)) << "step " << step << " window " << v;
                ASSERT_FALSE(order.below(v));
                continue;
            }
            ASSERT_EQ(order.position(v), static_cast<std::size_t>(at - plain.begin()))
                << "step " << step << " window " << v;
            ASSERT_EQ(order.below(v), at == plain.begin() ? XCB_NONE : *(at - 1));
        }
    }
}

TEST(X11StackOrderTest, AManagersListThatNamesAWindowTwiceKeepsItsFirstPlace) {
    X11StackOrder order({5, 6, 5, 7});
    EXPECT_EQ(order.position(5), 0u);
    EXPECT_EQ(order.position(7), 3u);
    EXPECT_EQ(order.list().size(), 4u);
}

X11WindowFacts factsOf(xcb_window_t window, std::optional<Pid> pid, xcb_window_t owner = XCB_NONE) {
    X11WindowFacts f;
    f.window = window;
    f.exists = true;
    f.pid = pid;
    f.transientFor = owner;
    return f;
}

std::set<xcb_window_t> listed(const std::unordered_set<xcb_window_t>* windows) {
    return windows ? std::set<xcb_window_t>(windows->begin(), windows->end())
                   : std::set<xcb_window_t>{};
}

TEST(X11MirrorIndexTest, EachProcessAndOwnerListsExactlyTheWindowsStoredForIt) {
    X11Mirror::Desktop d;
    struct Step {
        const char* change;
        std::optional<X11WindowFacts> store;  ///< else `erase`
        xcb_window_t erase = XCB_NONE;
        std::set<xcb_window_t> of7, of9, dialogsOf1, dialogsOf2;
    };
    const std::vector<Step> steps{
        {"two windows of 7", factsOf(1, 7), 0, {1}, {}, {}, {}},
        {"", factsOf(2, 7), 0, {1, 2}, {}, {}, {}},
        {"a dialog of 1", factsOf(3, 7, 1), 0, {1, 2, 3}, {}, {3}, {}},
        {"read again unchanged", factsOf(3, 7, 1), 0, {1, 2, 3}, {}, {3}, {}},
        {"the dialog moves to 2", factsOf(3, 7, 2), 0, {1, 2, 3}, {}, {}, {3}},
        {"its process changes", factsOf(3, 9, 2), 0, {1, 2}, {3}, {}, {3}},
        {"its process is unknown", factsOf(3, std::nullopt, 2), 0, {1, 2}, {}, {}, {3}},
        {"no longer a dialog, of 9", factsOf(3, 9), 0, {1, 2}, {3}, {}, {}},
        {"destroyed", std::nullopt, 3, {1, 2}, {}, {}, {}},
        {"destroyed twice", std::nullopt, 3, {1, 2}, {}, {}, {}},
        {"the owner goes, its dialog stays", factsOf(4, 7, 1), 0, {1, 2, 4}, {}, {4}, {}},
        {"", std::nullopt, 1, {2, 4}, {}, {4}, {}},
    };
    for (const auto& step : steps) {
        if (step.store)
            d.store(*step.store);
        else
            d.erase(step.erase);
        EXPECT_EQ(listed(d.windowsOf(7)), step.of7) << step.change;
        EXPECT_EQ(listed(d.windowsOf(9)), step.of9) << step.change;
        EXPECT_EQ(listed(d.dialogsOf(1)), step.dialogsOf1) << step.change;
        EXPECT_EQ(listed(d.dialogsOf(2)), step.dialogsOf2) << step.change;
    }
    // A window of no known process is in no process's list, and an emptied list is gone.
    d.erase(2);
    d.erase(4);
    EXPECT_EQ(d.windowsOf(7), nullptr);
    EXPECT_EQ(d.dialogsOf(1), nullptr);
}

TEST(X11MirrorPlacementTest, ARecordTellsWhatWasAskedAnsweredAndLetGoOfSinceTheLastPlacement) {
    using Extent = X11Mirror::Extent;
    X11Mirror mirror;
    const xcb_window_t w = 7;
    EXPECT_FALSE(mirror.placement(w).askedBefore(std::nullopt, Extent{400, 300}));

    // A resize, then a move before its answer: the move is answered with the size asked.
    mirror.noteAsked(w, std::nullopt, Extent{400, 300});
    mirror.expectAnswer(w, 10, 60, Extent{400, 300});
    mirror.noteAsked(w, X11Mirror::Corner{5, 6}, std::nullopt);
    mirror.expectAnswer(w, 11, 60);
    auto record = mirror.placement(w);
    EXPECT_TRUE(record.awaitingAnswer());
    EXPECT_TRUE(record.askedBefore(X11Mirror::Corner{5, 6}, Extent{400, 300}));
    EXPECT_FALSE(record.askedBefore(X11Mirror::Corner{5, 7}, std::nullopt));
    // A notice older than the last request answers nothing.
    mirror.answered(w, 10, Extent{396, 299});
    EXPECT_TRUE(mirror.placement(w).awaitingAnswer());
    mirror.answered(w, 11, Extent{396, 299});
    record = mirror.placement(w);
    EXPECT_FALSE(record.awaitingAnswer());
    EXPECT_TRUE(record.answeredWith({400, 300}, {396, 299}));
    EXPECT_FALSE(record.answeredWith({400, 300}, {400, 300}));

    // Maximised while the facts say so; the leaving of full screen taken once.
    mirror.noteStates(w, true, false);
    EXPECT_TRUE(mirror.placement(w).maximized);
    mirror.noteStates(w, false, true);
    record = mirror.placement(w);
    EXPECT_FALSE(record.maximized);
    EXPECT_TRUE(record.leftFullScreen);
    EXPECT_TRUE(record.answeredWith({400, 300}, {396, 299})) << "the answers stay";
    mirror.noteStates(w, false, false);
    EXPECT_TRUE(mirror.takeLeftFullScreen(w));
    EXPECT_FALSE(mirror.takeLeftFullScreen(w));

    // Gone: a notice for it answers nothing and nothing is left of it.
    mirror.expectAnswer(w, 20, 60, Extent{500, 300});
    mirror.answered(w, std::nullopt);
    EXPECT_FALSE(mirror.placement(w).answeredWith({500, 300}, {396, 299}));
    EXPECT_FALSE(mirror.placement(w).given) << "a window gone answers with no size";
    mirror.forget(w);
    record = mirror.placement(w);
    EXPECT_FALSE(record.askedBefore(std::nullopt, Extent{400, 300}));
    EXPECT_FALSE(record.answeredWith({400, 300}, {396, 299}));
    // A window never seen maximised nor placed keeps no record.
    mirror.noteStates(8, false, false);
    EXPECT_FALSE(mirror.takeLeftFullScreen(8));
}

}  // namespace
}  // namespace orvane::platform
