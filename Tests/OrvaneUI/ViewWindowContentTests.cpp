#include <gtest/gtest.h>

#include "Animator.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"
#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

class Button : public View {
  public:
    using View::View;
    bool mouse(const MouseEvent& e) override {
        if (e.kind == MouseEvent::Kind::up) clicks.push_back(e.location);
        return true;
    }
    std::vector<ViewPoint> clicks;
};

TEST(ViewWindowContent, ASimWindowShowsItsViewTreeAndRoutesClicksToTheViewUnderThePointer) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost host(desktop, runtime);
    platform::EventInjector input(host);

    auto root = std::make_shared<View>(ViewRect{0, 0, 60, 20});
    root->updateLayer([](Layer& l) { l.backgroundColor = Color{0, 0, 1, 1}; });
    auto button = std::make_shared<Button>(ViewRect{40, 0, 20, 20});
    button->updateLayer([](Layer& l) { l.backgroundColor = Color{1, 0, 0, 1}; });
    root->addSubview(button);

    auto window = host.makeWindow({100, 100, 60, 20}, platform::WindowLevel::floating);
    window->setContent(std::make_shared<ViewWindowContent>(root));
    window->orderFront();
    window->display();
    window->display();
    EXPECT_EQ(button->redrawCount(), 1);  // the second present found nothing changed
    const platform::PixelBuffer picture = host.render(window->number(), 2);
    ASSERT_EQ(picture.width, 120);
    EXPECT_EQ(picture.at(10, 10)[0], 255);   // blue at the left
    EXPECT_EQ(picture.at(110, 30)[2], 255);  // red button at the right

    input.click({145, 105});
    input.click({110, 105});
    ASSERT_EQ(button->clicks.size(), 1u);
    EXPECT_EQ(button->clicks[0], (ViewPoint{5, 5}));
}

TEST(ViewWindowContent, APressDuringAScaledPresentationLandsOnWhatItShows) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost host(desktop, runtime);
    platform::EventInjector input(host);
    auto root = std::make_shared<View>(ViewRect{0, 0, 100, 20});
    auto button = std::make_shared<Button>(ViewRect{80, 0, 20, 20});
    root->addSubview(button);
    auto content = std::make_shared<ViewWindowContent>(root);
    auto window = host.makeWindow({100, 100, 100, 20}, platform::WindowLevel::floating);
    window->setContent(content);
    window->orderFront();
    window->display();
    // At half size the button shows from 65 to 75: a press there is on it, one at 85 is not.
    content->setPresentationScale(0.5);
    window->display();
    input.click({100 + 85, 110});
    EXPECT_TRUE(button->clicks.empty());
    input.click({100 + 70, 110});
    ASSERT_EQ(button->clicks.size(), 1u);
    EXPECT_EQ(button->clicks[0], (ViewPoint{10, 10}));
}

/// Ten shown windows of labelled views, each in its own window, on the sim.
struct TenPanels {
    TenPanels() {
        desktop.addDisplay({});
        for (int i = 0; i < 10; ++i) {
            auto root = std::make_shared<View>(ViewRect{0, 0, 40, 10});
            auto tab = std::make_shared<View>(ViewRect{0, 0, 20, 10});
            root->addSubview(tab);
            auto window = host.makeWindow({0, 20.0 * i, 40, 10}, platform::WindowLevel::floating);
            window->setContent(std::make_shared<ViewWindowContent>(root));
            window->orderFront();
            roots.push_back(root);
            tabs.push_back(tab);
            windows.push_back(window);
        }
        runtime.drain();
    }
    int redraws() const { return host.counters().redraws; }
    /// The blue channel of window `i`'s last presented picture at (x, y).
    int blueAt(int i, int x, int y) {
        return host.window(windows[static_cast<std::size_t>(i)]->number())->presented().at(x, y)[0];
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    std::vector<std::shared_ptr<View>> roots, tabs;
    std::vector<std::shared_ptr<platform::Window>> windows;
};

TEST(DisplayCycle, EachChangedWindowIsRedrawnOnceOnTheNextTurnWithoutAnyoneAsking) {
    TenPanels s;
    EXPECT_EQ(s.redraws(), 10);  // the first pictures

    // Many changes of every kind to one window's views: one redraw, on the next turn.
    const int before = s.redraws();
    s.tabs[3]->updateLayer([](Layer& l) { l.backgroundColor = Color{0, 0, 1, 1}; });
    s.tabs[3]->setFrame({10, 0, 20, 10});
    s.tabs[3]->setAlpha(0.5);
    s.tabs[3]->setAlpha(1);
    s.roots[3]->addSubview(std::make_shared<View>(ViewRect{0, 0, 2, 2}));
    s.tabs[3]->setNeedsDisplay();
    EXPECT_EQ(s.redraws(), before);
    EXPECT_TRUE(s.host.isMarkedForDisplay(s.windows[3]->number()));
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 1);
    EXPECT_EQ(s.blueAt(3, 15, 5), 255);  // the picture shows the new state
    EXPECT_EQ(s.blueAt(3, 5, 5), 0);

    // Nothing changed: nothing drawn; a change to a hidden view still redraws its window.
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 1);
    s.tabs[7]->setHidden(true);
    s.tabs[8]->removeFromSuperview();
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 3);

    // A window that is not shown waits; it is drawn when it shows again.
    s.windows[5]->orderOut();
    s.tabs[5]->setNeedsDisplay();
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 3);
    s.windows[5]->orderFront();
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 4);

    // A closed window's tree asks no more.
    s.windows[2]->close();
    s.tabs[2]->setNeedsDisplay();
    s.runtime.drain();
    EXPECT_EQ(s.redraws(), before + 4);
}

TEST(DisplayCycle, APresentedCallbackComesAfterTheNextRedraw) {
    TenPanels s;
    bool presented = false;
    s.windows[0]->whenPresented([&] { presented = true; });
    EXPECT_FALSE(presented);
    s.runtime.drain();
    EXPECT_TRUE(presented);
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

TEST(Animator, FadesAndMovesASimWindowAndEndsWhenTheWindowGoes) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost host(desktop, runtime);
    Animator animator(runtime);

    auto window = host.makeWindow({0, 0, 100, 36}, platform::WindowLevel::floating);
    window->setAlpha(0);
    animator.animateAlpha(window, 1, 0.2, TimingCurve::linear());
    animator.animateFrame(window, {0, 100, 100, 36}, 0.4, TimingCurve::linear());
    runtime.advance(0.1);
    animator.step();
    EXPECT_NEAR(window->alpha(), 0.5, 1e-9);
    EXPECT_NEAR(window->frame().y, 25, 1e-9);
    EXPECT_NEAR(desktop.frame(window->number())->y, 900 - 36 - 25,
                1e-9);  // the desktop sees it move
    runtime.advance(0.2);
    EXPECT_EQ(window->alpha(), 1);
    EXPECT_FALSE(animator.isAnimating("alpha:" + std::to_string(window->number())));

    std::optional<bool> finished;
    auto gone = host.makeWindow({0, 0, 10, 10}, platform::WindowLevel::floating);
    animator.animateAlpha(gone, 0, 1, TimingCurve::linear(), [&](bool f) { finished = f; });
    gone.reset();
    runtime.advance(0.1);
    EXPECT_EQ(finished, false);
}

}  // namespace
}  // namespace orvane::ui
