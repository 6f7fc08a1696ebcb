// A real application in full screen (F11) under openbox and without a window manager: no
// panel of ours over it, on the screen's pixels too, the model reading it as full screen and
// leaving it so, and after F11 again the tab bars back (and without a manager the window in
// its pane).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "X11RealApps.h"

namespace orvane::test {
namespace {

bool intersects(const XBox& a, const XBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

/// The share of the pixels of two reads of one place that are the same.
double sameShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] == b[i]) ++same;
    return static_cast<double>(same) / static_cast<double>(a.size());
}

class FullScreen : public RealAppsTest {
  protected:
    const XBox screen{0, 0, screenWidth, screenHeight};

    /// Our panels (override-redirect windows) shown above `window` on the screen.
    std::vector<XBox> panelsOver(xcb_window_t window) {
        std::vector<XBox> over;
        const auto stack = inspector->stack();
        const auto at = std::find(stack.begin(), stack.end(), inspector->topLevel(window));
        if (at == stack.end()) return over;
        for (auto it = at + 1; it != stack.end(); ++it) {
            if (!inspector->overrideRedirect(*it)) continue;
            const XBox box = inspector->outerGeometry(*it);
            if (intersects(box, screen)) over.push_back(box);
        }
        return over;
    }
    /// The strip of ours just above `window` and as wide: its pane's tab bar.
    std::optional<XBox> barAbove(xcb_window_t window) {
        const XBox w = inspector->outerGeometry(window);
        for (const XBox& box : panelsOver(window)) {
            const int bottom = box.y + box.height;
            if (box.height >= 16 && box.height < 80 && std::abs(box.x - w.x) < 16 &&
                std::abs(box.width - w.width) < 32 && bottom <= w.y + 8 && bottom >= w.y - 16)
                return box;
        }
        return std::nullopt;
    }
    /// The pane of the shown layouts that holds `window`.
    std::optional<std::string> paneOf(xcb_window_t window) {
        for (const auto& [uuid, layout] : peek().activeLayouts())
            if (auto pane = layout.paneID(window)) return pane;
        return std::nullopt;
    }
    /// Whether the window fills its laid-out slot.
    bool inItsSlot(xcb_window_t window) {
        const auto frames = laidOutFrames();
        const auto slot = frames.find(window);
        if (slot == frames.end()) return false;
        const XBox outer = inspector->outerGeometry(window);
        const Rect& r = slot->second;
        return std::abs(outer.x - r.x) <= 1 && std::abs(outer.y - r.y) <= 1 &&
               std::abs(outer.width - r.width) <= 1 && std::abs(outer.height - r.height) <= 1;
    }
};

TEST_P(FullScreen, NoTabBarCoversAFullScreenWindowAndItComesBackToItsPane) {
    RealApplication* editor = startApp({"featherpad"});
    RealApplication* first = startApp({"xterm", "-geometry", "80x24+40+40"});
    RealApplication* second = startApp({"xterm", "-geometry", "80x24+400+300"});
    ASSERT_TRUE(editor && first && second);
    const xcb_window_t pad = windowsOf(*editor).front();
    const xcb_window_t a = windowsOf(*first).front(), b = windowsOf(*second).front();
    startDaemon(3);
    tile();
    // The terminals as two tabs of one pane beside the editor: that pane has a tab bar.
    const auto a1 = paneOf(a), b1 = paneOf(b), pad1 = paneOf(pad);
    ASSERT_TRUE(a1 && b1 && pad1);
    if (*a1 != *b1) {
        const bool padWithA = *a1 == *pad1;
        ASSERT_TRUE(
            request(commands::MoveTabToPane{padWithA ? a : b, padWithA ? *b1 : *a1, std::nullopt})
                .ok);
    }
    ASSERT_TRUE(waitFor([&] { return paneOf(a) == paneOf(b) && paneOf(a) != paneOf(pad); }))
        << "one pane holds every window";
    xcb_window_t terminal = XCB_NONE;
    ASSERT_TRUE(waitFor([&] {
        const auto frames = laidOutFrames();
        terminal = frames.count(a) ? a : frames.count(b) ? b : XCB_NONE;
        return terminal != XCB_NONE && inItsSlot(pad) && barAbove(terminal);
    })) << inspector->describeStack();
    const XBox bar = *barAbove(terminal);

    // Seen in its pane: the full screen that follows is the user's, not one it came with.
    ASSERT_TRUE(waitFor([&] { return peek().windows.at(pad).hasSettledInContainer(); }));
    ASSERT_TRUE(request(commands::FocusWindow{pad}).ok);
    ASSERT_TRUE(waitFor([&] { return inspector->focusedTopLevel() == inspector->topLevel(pad); }));
    // The bar as it looks with the editor focused, once painted and two reads agree (it may
    // fade).
    std::vector<std::uint32_t> withBar = inspector->pixels(bar);
    ASSERT_TRUE(waitFor([&] {
        auto now = inspector->pixels(bar);
        // A panel not painted yet shows one colour.
        const bool painted =
            std::any_of(now.begin(), now.end(), [&](std::uint32_t p) { return p != now.front(); });
        const bool same = painted && sameShare(now, withBar) == 1;
        withBar = std::move(now);
        return same;
    }));
    ASSERT_TRUE(pressUntil("F11", [&] {
        return inspector->hasNetState(pad, "_NET_WM_STATE_FULLSCREEN") &&
               inspector->outerGeometry(pad) == screen;
    })) << describe(inspector->outerGeometry(pad));

    // The model takes it as the user's own full screen, and nothing of ours stays over it.
    EXPECT_TRUE(waitFor([&] {
        const OrvaneState now = peek();
        const auto record = now.windows.find(pad);
        return record != now.windows.end() && record->second.isNativeFullScreen() &&
               record->second.isInUserFullScreen() && panelsOver(pad).empty();
    })) << inspector->describeStack();
    // Where the bar was, the screen shows the editor's top rows: hardly a pixel of the bar
    // (a panel repeats its own pixels exactly).
    EXPECT_TRUE(waitFor([&] { return sameShare(inspector->pixels(bar), withBar) < 0.5; }))
        << sameShare(inspector->pixels(bar), withBar) << " of the bar's pixels still show";

    // Retiled while it is full screen, it stays so: only the others are laid out.
    ASSERT_TRUE(request(commands::RetileActiveDisplay{}).ok);
    EXPECT_TRUE(
        waitFor([&] { return request(commands::Audit{}).message.value_or("") == "clean=true"; }));
    EXPECT_TRUE(inspector->hasNetState(pad, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(inspector->outerGeometry(pad), screen);
    EXPECT_TRUE(panelsOver(pad).empty()) << inspector->describeStack();

    // F11 again: out of full screen in the model, and the terminals' bar over their pane
    // again, and the editor back in its slot (openbox puts a window of static gravity off by
    // its frame when it lets go of full screen).
    ASSERT_TRUE(pressUntil(
        "F11", [&] { return !inspector->hasNetState(pad, "_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(waitFor([&] {
        const auto again = barAbove(terminal);
        return inItsSlot(pad) && again && *again == bar &&
               sameShare(inspector->pixels(bar), withBar) > 0.9 &&
               !peek().windows.at(pad).isInUserFullScreen();
    })) << describe(inspector->outerGeometry(pad))
        << " in its slot " << inItsSlot(pad) << ", the bar's pixels "
        << sameShare(inspector->pixels(bar), withBar) << "\n"
        << inspector->describeStack();
}

INSTANTIATE_TEST_SUITE_P(Managers, FullScreen, ::testing::Bool(), managerName);

}  // namespace
}  // namespace orvane::test
