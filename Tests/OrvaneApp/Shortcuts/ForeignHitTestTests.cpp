/*
 * Checks how a screen point is resolved to the frontmost foreign window, and when an element of
 * that window may be returned. The list is read front to back, either from hand-built rows or from
 * the simulated desktop, and our own panels block the point only while they would really take the
 * mouse. HitScene holds the shared desktop, host and own windows, and counts the listings so that
 * a test can show none was made.
 */
#include "Shortcuts/ForeignHitTest.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

constexpr platform::Pid us = 7;

// Builds one window list entry, with the bounds as a nested dictionary. Without an alpha the key
// is left out altogether, which is a different case from a stored 0.0: the former is a normal
// window, the latter is skipped.
PlistValue row(std::int64_t number, std::int64_t layer, Rect bounds,
               std::optional<double> alpha = std::nullopt) {
    PlistDict b;
    b.insert_or_assign("X", PlistValue(bounds.x));
    b.insert_or_assign("Y", PlistValue(bounds.y));
    b.insert_or_assign("Width", PlistValue(bounds.width));
    b.insert_or_assign("Height", PlistValue(bounds.height));
    PlistDict r;
    r.insert_or_assign("kCGWindowNumber", PlistValue(number));
    r.insert_or_assign("kCGWindowLayer", PlistValue(layer));
    r.insert_or_assign("kCGWindowBounds", PlistValue(std::move(b)));
    if (alpha) r.insert_or_assign("kCGWindowAlpha", PlistValue(*alpha));
    return PlistValue(std::move(r));
}

/// A 1440 x 900 display with a foreign window F at (100, 50, 600, 400) and our own
/// panels made through the sim's window host; the hit test reads the sim's window list
/// unless a test gives rows of its own.
struct HitScene {
    // Our pid is set first, and the foreign window has settled through the drain before the
    // tracking of our own windows starts.
    HitScene() {
        desktop.setOwnPid(us);
        desktop.addDisplay({});
        app = desktop.launchApp({.bundleID = "com.example.foreign"});
        foreign = desktop.openWindow({.pid = app, .frame = {100, 50, 600, 400}});
        runtime.drain();
        own.start();
    }

    // The listing callback captures this scene, so the returned object must not outlive it.
    ForeignHitTest hitTest() {
        return ForeignHitTest(
            desktop, own,
            [this](std::uint32_t option, platform::WindowNumber relativeTo) {
                ++listings;
                if (rows) return rows;
                return desktop.copyWindowInfo(option, relativeTo);
            },
            us);
    }

    /// Our panel at a y-down rectangle, shown.
    std::shared_ptr<platform::Window> panel(Rect r, std::int32_t level = 25) {
        // The host measures y upwards from the bottom, so the rectangle is flipped. On the 900
        // high display, y 50 with height 30 becomes 900 - 80 = 820.
        auto window =
            host.makeWindow({r.x, host.mainHeight() - (r.y + r.height), r.width, r.height}, level);
        window->orderFront();
        runtime.drain();
        return window;
    }

    // Declaration order matters: the desktop is built on the runtime, the host on both, and the
    // own windows on the host and desktop.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    OwnWindows own{&host, desktop};
    platform::Pid app = 0;
    platform::WindowNumber foreign = 0;
    std::optional<PlistArray> rows;
    int listings = 0;
};

TEST(ForeignHitTest, FrontWindowReadsTheListFrontToBack) {
    HitScene s;
    const Rect everywhere{0, 0, 1000, 1000};
    struct Case {
        const char* name;
        std::optional<PlistArray> rows;
        std::optional<platform::WindowNumber> expected;
    };
    // The point tested is (150, 60), which the "everywhere" rows contain and the ones at x 2000 do
    // not. A bad number in front yields nothing instead of falling through to window 5 behind it.
    const Case cases[] = {
        {"unreadable", std::nullopt, std::nullopt},
        {"a menu above is looked through",
         PlistArray{row(9, 24, everywhere), row(5, 0, everywhere)}, 5},
        {"alpha 0 is skipped", PlistArray{row(9, 0, everywhere, 0.0), row(5, 0, everywhere)}, 5},
        {"alpha present and visible", PlistArray{row(9, 0, everywhere, 0.5), row(5, 0, everywhere)},
         9},
        {"elsewhere", PlistArray{row(9, 0, {2000, 0, 10, 10}), row(5, 0, everywhere)}, 5},
        {"the front one has a bad number",
         PlistArray{row(-1, 0, everywhere), row(5, 0, everywhere)}, std::nullopt},
        {"nothing there", PlistArray{row(9, 0, {2000, 0, 10, 10})}, std::nullopt},
        {"not dictionaries", PlistArray{PlistValue("x")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ForeignHitTest(
                s.desktop, s.own, [&](std::uint32_t, platform::WindowNumber) { return c.rows; }, us)
                .frontWindow({150, 60}),
            c.expected);
    }
}

TEST(ForeignHitTest, ElementsOfTheFrontForeignWindowOnly) {
    HitScene s;
    s.desktop.addTitleBarButton(s.foreign, {{100, 50, 20, 20}, "AXZoomButton"});
    const auto test = s.hitTest();
    EXPECT_TRUE(test.element({110, 60}, s.foreign, s.app).has_value());
    // The front window is still the foreign one, so asking for another number gives no element.
    EXPECT_FALSE(test.element({110, 60}, s.foreign + 1, s.app).has_value());

    // Our tab bar over it.
    auto bar = s.panel({100, 50, 300, 30});
    EXPECT_FALSE(test.element({110, 60}, s.foreign, s.app).has_value());
    // Hidden, click-through, transparent or covered whole, it does not block.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        if (variant == 0) bar->orderOut();
        if (variant == 1) bar->setIgnoresMouse(true);
        if (variant == 2) bar->setAlpha(0);
        if (variant == 3) s.host.setCovered(bar->number(), true);
        s.runtime.drain();
        EXPECT_TRUE(test.element({110, 60}, s.foreign, s.app).has_value());
        bar->orderFront();
        bar->setIgnoresMouse(false);
        bar->setAlpha(1);
        s.host.setCovered(bar->number(), false);
        s.runtime.drain();
        EXPECT_FALSE(test.element({110, 60}, s.foreign, s.app).has_value());
    }
    // Moved away, it blocks at its new place only.
    bar->setFrame({500, s.host.mainHeight() - 330, 100, 30});
    s.runtime.drain();
    EXPECT_TRUE(test.element({110, 60}, s.foreign, s.app).has_value());
    EXPECT_FALSE(test.element({550, 310}, s.foreign, s.app).has_value());

    // Covered by another application's window.
    const auto other =
        s.desktop.openWindow({.pid = s.desktop.launchApp({.bundleID = "com.example.other"}),
                              .frame = {50, 40, 200, 200}});
    // The other window spans (50, 40) to (250, 240), so once in front it contains the point.
    s.desktop.bringToFront(other);
    EXPECT_FALSE(test.element({110, 60}, s.foreign, s.app).has_value());
}

TEST(ForeignHitTest, OurOwnProcessCostsNoQuery) {
    HitScene s;
    const auto test = s.hitTest();
    // Calls made while the scene was built are dropped, so that what remains comes from this query
    // alone. Our own pid is turned away before either the window list or accessibility is
    // consulted.
    s.desktop.clearAXCalls();
    EXPECT_FALSE(test.element({110, 60}, s.foreign, us).has_value());
    EXPECT_EQ(s.listings, 0);
    EXPECT_TRUE(s.desktop.axCalls().empty());
}

}  // namespace
}  // namespace orvane
