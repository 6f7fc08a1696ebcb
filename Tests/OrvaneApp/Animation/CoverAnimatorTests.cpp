// The window animation engine on the simulated desktop and virtual time: pictures, the
// cover's scene, the flight, the landing and the interactive resize.

#include "Animation/CoverAnimator.h"
#include "Animation/LayerPictures.h"
#include "Capture/SurfaceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TextSystem.h"

namespace orvane {
namespace {

using platform::SimCaptureService;
using platform::WindowNumber;

// Seconds at normal speed: L for the container's picture to dissolve while the placeholder
// appears, D for the wait before the travel, T for the travel. The flight therefore ends at D + T
// = 0.432 s.
constexpr double L = 0.12, T = 0.36, D = 0.072;
// Animation values are applied on the animator's frames, up to one frame after their time.
constexpr double frame = 1.0 / 60;

// The factor is shared by the whole process, so it is put back when the scope ends, even when an
// ASSERT leaves the test early. It goes back to 1, not to the earlier value, so these must not be
// nested.
struct SlowMotion {
    explicit SlowMotion(double factor) { CenterAnimator::slowMotion() = factor; }
    ~SlowMotion() { CenterAnimator::slowMotion() = 1; }
};

// One simulated world per test: a display, an app with two windows, and the animator wired to
// them. The order of the members matters, since later ones keep references to earlier ones; the
// animator comes after everything it is handed and is destroyed before it.
struct Desk {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::DisplayID displayID =
        desktop.addDisplay({.bounds = {0, 0, 1600, 1000}, .uuid = "MAIN"});
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator ui{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    SimCaptureService captures{desktop, runtime};
    std::vector<std::string> lines;
    std::unique_ptr<CoverAnimator> animator = std::make_unique<CoverAnimator>(
        OverlayContext{runtime, host, desktop, ui, *text, theme}, captures,
        [this](const std::string& line) { lines.push_back(line); });
    // `other` lies in the top left corner, clear of both ends of the standard move, so tests can
    // sample its colour beside the placeholder. `moving` has the frame the move starts from.
    platform::Pid app = desktop.launchApp({.bundleID = "com.example.editor"});
    WindowNumber other = desktop.openWindow({.pid = app, .frame = {0, 0, 300, 300}});
    WindowNumber moving = desktop.openWindow({.pid = app, .frame = {400, 200, 600, 500}});
    int applied = 0;

    // Runs whatever the set-up queued, so a test starts from a settled desktop.
    Desk() { runtime.drain(); }

    // The standard move, which tests alter before they run it. Its display carries the uuid of the
    // simulated one, and its windows count as landed at the first check, so there is no wait
    // unless a test replaces `hasLanded`.
    CenterAnimator::Move move() {
        CenterAnimator::Move m;
        m.display = DisplayInfo{"MAIN", "Main", {0, 0, 1600, 1000}, {0, 25, 1600, 975}, true};
        m.from = {400, 200, 600, 500};
        m.to = {300, 100, 1000, 800};
        m.centring = true;
        m.containerWindowIDs = {moving};
        m.hasLanded = [] { return true; };
        return m;
    }
    // The closure counts into this Desk, so it must not outlive it.
    std::function<void()> apply() {
        return [this] { ++applied; };
    }
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Needs a scene to have been built, as it dereferences without a check. The last scene stays
    // readable after its animation has ended, which the test of the left-over pictures relies on.
    const CenterAnimator::Scene& scene() const { return *animator->lastScene(); }
    std::vector<platform::CaptureRequest> requests() const { return captures.requests(); }
    static double opacity(const std::shared_ptr<ui::View>& v) { return v->layer().opacity; }
    static ui::ViewPoint centre(const std::shared_ptr<ui::View>& v) {
        return {v->frame().x + v->frame().width / 2, v->frame().y + v->frame().height / 2};
    }
};

// The caller's change to the windows must happen whether or not anything can be shown: a lost
// apply would leave the windows unmoved, a second one would move them twice. Each case breaks the
// capture in another way and also names the line the log must hold.
TEST(CoverAnimator, ApplyRunsExactlyOnceInEveryPath) {
    struct Case {
        const char* name;
        std::function<void(Desk&, CenterAnimator::Move&)> setUp;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"plays", [](Desk&, CenterAnimator::Move&) {}, "centre animation: landed after 0ms"},
        {"failing capture",
         [](Desk& d, CenterAnimator::Move&) {
             d.captures.setCompletion(SimCaptureService::Completion::failing);
         },
         "centre animation skipped: capture failed"},
        {"no shareable content",
         [](Desk& d, CenterAnimator::Move&) { d.desktop.setShareableContentAvailable(false); },
         "centre animation skipped: capture failed"},
        {"display not capturable", [](Desk&, CenterAnimator::Move& m) { m.display.uuid = "GONE"; },
         "centre animation skipped: capture failed"},
        {"service never answers",
         [](Desk& d, CenterAnimator::Move&) {
             // No answer ever comes, so a time limit has to end this case within the 5 s advanced
             // below.
             d.captures.setCompletion(SimCaptureService::Completion::never);
         },
         "centre animation skipped: capture failed"},
        {"animator gone while capturing",
         [](Desk& d, CenterAnimator::Move&) {
             d.captures.setCompletion(SimCaptureService::Completion::deferred, 0.1);
             // Destroys the animator at 0.05 s, halfway to the pictures due at 0.1 s. Apply is
             // still owed then, though nobody is left to log a line.
             d.runtime.mainQueue().asyncAfter(delayFromSeconds(0.05), [&d] { d.animator.reset(); });
         },
         nullptr},
    };
    for (const auto& c : cases) {
        Desk d;
        auto m = d.move();
        c.setUp(d, m);
        d.animator->run(m, d.apply());
        d.runtime.advance(5);
        EXPECT_EQ(d.applied, 1) << c.name;
        if (c.line) {
            EXPECT_TRUE(d.logged(c.line)) << c.name;
        }
        // The last case has destroyed its animator, so there is none to ask.
        if (d.animator) {
            EXPECT_FALSE(d.animator->isRunning()) << c.name;
        }
    }
}

TEST(CoverAnimator, TakesThePicturesWithTheFiltersOfTheMove) {
    Desk d;
    const auto panel = d.desktop.openWindow({.pid = d.app, .frame = {1200, 0, 100, 100}});
    const auto fading = d.desktop.openWindow({.pid = d.app, .frame = {50, 600, 200, 200}});
    d.runtime.drain();
    auto m = d.move();
    m.fadingWindowIDs = {fading, 999};  // 999 is not on screen
    m.excludedWindowIDs = {panel};
    d.animator->run(m, d.apply());
    // Read without draining the queue: the requests are already made when run returns.
    const auto requests = d.requests();
    // The order is the rest of the display, then the container, then the fading windows. Window
    // 999 is dropped from the filters and does not fail the capture.
    ASSERT_EQ(requests.size(), 3u);
    const auto& rest = requests[0];
    EXPECT_EQ(rest.filter.display, d.displayID);
    EXPECT_TRUE(rest.filter.includedWindows.empty());
    // Compared as sets, since the order of the excluded windows does not matter. The moving and
    // fading windows have pictures of their own and would show twice if they stayed in the rest.
    EXPECT_EQ(std::set<WindowNumber>(rest.filter.excludedWindows.begin(),
                                     rest.filter.excludedWindows.end()),
              (std::set<WindowNumber>{d.moving, fading, panel}));
    // The display has scale 1, so the pixels equal its size in points.
    EXPECT_EQ(rest.configuration.width, 1600);
    EXPECT_EQ(rest.configuration.height, 1000);
    EXPECT_FALSE(rest.configuration.clearBackground);
    EXPECT_FALSE(rest.configuration.showsCursor);
    EXPECT_EQ(requests[1].filter.includedWindows, std::vector<WindowNumber>{d.moving});
    // A clear ground leaves everything around the window transparent, so the picture can lie over
    // the rest of the display.
    EXPECT_TRUE(requests[1].configuration.clearBackground);
    EXPECT_EQ(requests[2].filter.includedWindows, std::vector<WindowNumber>{fading});
    EXPECT_TRUE(requests[2].configuration.clearBackground);
}

TEST(CoverAnimator, ACoverStillOnScreenStaysOutOfThePictures) {
    Desk d;
    // The controller ends a resize itself and plays a move while the cover still shows.
    d.animator->beginResize(d.move());
    d.runtime.drain();
    ASSERT_TRUE(d.animator->takeResize());
    // Taking the resize leaves the animator marked as running, and the run below would be skipped
    // as a second one.
    d.animator->setRunning(false);
    ASSERT_TRUE(d.animator->cover()->isVisible());
    d.animator->run(d.move(), d.apply());
    const auto requests = d.requests();
    // Two requests belong to the resize and two to the move, so requests[2] is the move's picture
    // of the rest of the display.
    ASSERT_EQ(requests.size(), 4u);
    const auto& excluded = requests[2].filter.excludedWindows;
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), d.animator->cover()->number()),
              excluded.end());
    d.runtime.advance(2);
    EXPECT_EQ(d.applied, 1);
}

TEST(CoverAnimator, PlaysTheLiftAndTheTravelOnTheCover) {
    Desk d;
    auto m = d.move();
    auto bitmap = std::make_shared<ui::Bitmap>(16, 16);
    // Fills every byte, which makes the icon opaque white, so the check of its centre pixel below
    // has a known alpha.
    std::fill(bitmap->data(), bitmap->data() + 16 * bitmap->stride(), 0xFF);
    m.icon = std::make_shared<ui::Image>(16, 16, ui::SharedBitmap(bitmap));
    d.animator->run(m, d.apply());
    EXPECT_EQ(d.applied, 0);  // the pictures come first
    d.runtime.drain();
    EXPECT_EQ(d.applied, 1);
    EXPECT_TRUE(
        d.logged("centre animation: out from (400, 200, 600, 500) to (300, 100, 1000, 800), "
                 "captured in 0ms"));

    const auto& cover = d.animator->cover();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->level(), 1000);
    EXPECT_TRUE(cover->ignoresMouse());
    EXPECT_FALSE(cover->hasShadow());
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->alpha(), 1);
    EXPECT_EQ(cover->frame(), (platform::ScreenRect{0, 0, 1600, 1000}));

    const auto& s = d.scene();
    // The move names no fading or appearing windows, so the scene has no layers for them.
    EXPECT_FALSE(s.fading);
    EXPECT_FALSE(s.appearing);
    EXPECT_EQ(s.frame->layer().cornerRadius, 18);
    EXPECT_EQ(s.frame->layer().borderWidth, 1);
    // The icon drawn at 72 points at the screens' scale (1 here), centred on the frame.
    const auto& icon = s.icon->layer().contents;
    ASSERT_TRUE(icon && icon->bitmap());
    // The 16-pixel source has been drawn anew at 72 pixels; the layer does not hold the small
    // bitmap.
    EXPECT_EQ(icon->bitmap()->width(), 72);
    EXPECT_EQ(icon->bitmap()->pixel(36, 36).alpha, 0xFF);
    EXPECT_EQ(s.icon->frame().width, 72);
    // Bottom to top: base, backdrop, dim, frame, icon, picture.
    const auto& layers = s.root->subviews();
    ASSERT_EQ(layers.size(), 6u);
    EXPECT_EQ(layers[1], s.backdrop);
    EXPECT_EQ(layers[2], s.dim);
    EXPECT_EQ(layers[3], s.frame);
    EXPECT_EQ(layers[4], s.icon);
    EXPECT_EQ(layers[5], s.picture);

    // Cover coordinates are y up: `from` (400, 200, 600, 500) has its centre at (700, 550).
    const ui::ViewPoint from{700, 550}, to{800, 500};
    // The target (300, 100, 1000, 800) has its centre at x = 300 + 500 = 800 and, counted from the
    // bottom, y = 1000 - (100 + 400) = 500.
    EXPECT_EQ(Desk::centre(s.frame), from);
    EXPECT_EQ(s.frame->frame().width, 600);
    EXPECT_EQ(Desk::opacity(s.picture), 1);
    EXPECT_EQ(Desk::opacity(s.frame), 0);
    EXPECT_EQ(Desk::opacity(s.icon), 0);

    // At 0.06 s the travel, due at D = 0.072 s, has not begun and the icon's fade is only at its
    // start, while the picture and the placeholder are halfway through L.
    d.runtime.advance(0.06);  // the travel and the icon's fade wait for their starts
    EXPECT_EQ(Desk::centre(s.frame), from);
    EXPECT_EQ(Desk::opacity(s.icon), 0);
    EXPECT_GT(Desk::opacity(s.frame), 0);
    EXPECT_LT(Desk::opacity(s.picture), 1);

    // Brings the time to D + T plus one frame, counted from the start, so the last values have
    // been applied.
    d.runtime.advance(D + T - 0.06 + frame);
    EXPECT_EQ(Desk::centre(s.frame), to);
    EXPECT_EQ(Desk::centre(s.icon), to);
    EXPECT_EQ(s.frame->frame().width, 1000);
    EXPECT_EQ(Desk::opacity(s.picture), 0);
    EXPECT_EQ(Desk::opacity(s.frame), 1);
    EXPECT_EQ(Desk::opacity(s.icon), 1);

    // Landed at the first check: the fade-out begins 0.05 s later and ends the animation.
    EXPECT_TRUE(d.logged("centre animation: landed after 0ms"));
    // The time is now 0.049 s past the end of the travel, just short of the 0.05 s at which the
    // fade-out begins.
    d.runtime.advance(0.049 - frame);
    EXPECT_EQ(cover->alpha(), 1);
    // About 0.1 s into a fade of 0.18 s: the cover is partly clear and the animation still counts
    // as running.
    d.runtime.advance(0.1);
    EXPECT_LT(cover->alpha(), 1);
    EXPECT_TRUE(d.animator->isRunning());
    // Now 0.249 s past the travel, beyond the fade's end at 0.05 + 0.18 = 0.23 s.
    d.runtime.advance(0.1);
    EXPECT_FALSE(d.animator->isRunning());
    EXPECT_FALSE(cover->isVisible());
    // The cover window is kept for the next animation, but its views are let go.
    EXPECT_FALSE(cover->content());
    EXPECT_EQ(d.applied, 1);
}

// The second move is not queued: its apply runs inside the call, and the first animation goes on
// undisturbed to its own end.
TEST(CoverAnimator, ASecondRunWhileOnePlaysAppliesAtOnce) {
    Desk d;
    int second = 0;
    d.animator->run(d.move(), d.apply());
    d.animator->run(d.move(), [&] { ++second; });
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(d.logged("centre animation skipped: one running"));
    d.runtime.advance(2);
    EXPECT_EQ(d.applied, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(d.requests().size(), 2u);  // only the first move's pictures
    EXPECT_FALSE(d.animator->isRunning());
}

TEST(CoverAnimator, WithoutContainerWindowsOnlyThePlaceholderAppears) {
    Desk d;
    auto m = d.move();
    // With no container there is nothing to lift off, so only the rest of the display is captured
    // and the picture layer stays empty.
    m.containerWindowIDs.clear();
    d.animator->run(m, d.apply());
    d.runtime.drain();
    ASSERT_EQ(d.requests().size(), 1u);
    EXPECT_EQ(d.applied, 1);
    EXPECT_FALSE(d.scene().picture->layer().contents);
    EXPECT_EQ(Desk::opacity(d.scene().frame), 0);
    // The placeholder fades in over L, as it does when there is a picture to dissolve.
    d.runtime.advance(L + frame);
    EXPECT_EQ(Desk::opacity(d.scene().frame), 1);
}

// An empty list of containers is allowed, but a list whose windows are all missing is a failure.
// It is found before a request is made, so no cover is created either.
TEST(CoverAnimator, ContainerWindowsNoneOnScreenFailTheCapture) {
    Desk d;
    auto m = d.move();
    m.containerWindowIDs = {4242};
    d.animator->run(m, d.apply());
    d.runtime.drain();
    EXPECT_EQ(d.applied, 1);
    EXPECT_TRUE(d.logged("centre animation skipped: capture failed"));
    EXPECT_FALSE(d.animator->isRunning());
    EXPECT_FALSE(d.animator->cover());
    EXPECT_TRUE(d.requests().empty());
}

TEST(CoverAnimator, TheBackdropFollowsTheMove) {
    struct Case {
        std::optional<CenterAnimator::Backdrop> backdrop;
        bool centring;
        double dimStart, dimEnd, blurStart, blurEnd;
        bool animated;
    };
    const std::vector<Case> cases = {
        {CenterAnimator::Backdrop{true, true}, true, 0.34, 0.34, 0.6, 0.6, false},
        {CenterAnimator::Backdrop{false, false}, true, 0, 0, 0, 0, false},
        {std::nullopt, true, 0, 0.34, 0, 0.6, true},
        {std::nullopt, false, 0.34, 0, 0.6, 0, true},
        {CenterAnimator::Backdrop{true, false}, true, 0.34, 0, 0.6, 0, true},
    };
    for (const auto& c : cases) {
        Desk d;
        auto m = d.move();
        m.backdrop = c.backdrop;
        m.centring = c.centring;
        d.animator->run(m, d.apply());
        d.runtime.drain();
        const auto& s = d.scene();
        const std::string name = (c.backdrop ? std::to_string(c.backdrop->before) + "," +
                                                   std::to_string(c.backdrop->after)
                                             : std::string("absent")) +
                                 (c.centring ? " centring" : " back");
        EXPECT_NEAR(Desk::opacity(s.dim), c.dimStart, 1e-9) << name;
        EXPECT_NEAR(Desk::opacity(s.backdrop), c.blurStart, 1e-9) << name;
        // The dim runs from the start of the lift to the end of the travel, T + D = 0.432 s, so
        // this is its middle at 0.216 s. An animated value must lie strictly between its ends
        // there.
        d.runtime.advance((T + D) / 2);
        const double dimMid = Desk::opacity(s.dim);
        if (c.animated) {
            EXPECT_GT(dimMid, std::min(c.dimStart, c.dimEnd)) << name;
            EXPECT_LT(dimMid, std::max(c.dimStart, c.dimEnd)) << name;
        } else {
            EXPECT_NEAR(dimMid, c.dimStart, 1e-9) << name;
        }
        d.runtime.advance((T + D) / 2 + frame);
        EXPECT_NEAR(Desk::opacity(s.dim), c.dimEnd, 1e-9) << name;
        EXPECT_NEAR(Desk::opacity(s.backdrop), c.blurEnd, 1e-9) << name;
        const auto& added = d.animator->addedAnimations();
        // A backdrop that does not change must not be animated between equal values either; the
        // opacity checks alone would not notice that.
        const bool dimAnimated = std::any_of(added.begin(), added.end(), [](const auto& a) {
            return a.layer == "dim" || a.layer == "backdrop";
        });
        EXPECT_EQ(dimAnimated, c.animated) << name;
    }
}

TEST(CoverAnimator, TheCoverShowsTheRestOfTheDisplayAndItsBlur) {
    Desk d;
    auto m = d.move();
    // Without dim or blur the captured colours reach the cover unchanged and can be compared
    // exactly.
    m.backdrop = CenterAnimator::Backdrop{false, false};
    d.animator->run(m, d.apply());
    d.runtime.drain();
    d.runtime.advance(L * 2);  // the container's picture has dissolved
    const auto picture = d.host.render(d.animator->cover()->number());
    // The bytes of a pixel are in the order blue, green, red, alpha; this packs them as 0xRRGGBB,
    // the form of the simulated desktop's colours.
    auto rgb = [&](int x, int y) {
        const auto* p = picture.at(x, y);
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
               p[0];
    };
    // The other window in the rest; the moving window left out of it, so the ground shows.
    EXPECT_EQ(rgb(100, 100), platform::SimDesktop::captureColour(d.other));
    EXPECT_EQ(rgb(1500, 950), platform::SimDesktop::captureBackground);

    // The blurred picture is prepared although its layer stays at opacity 0 in this move.
    EXPECT_TRUE(d.scene().backdrop->layer().contents);
}

TEST(CoverAnimator, AfterTheTravelThePlaceholderStandsOverTheDimmedBlurredRest) {
    Desk d;
    d.animator->run(d.move(), d.apply());
    d.runtime.drain();
    d.runtime.advance(D + T + frame);
    const auto picture = d.host.render(d.animator->cover()->number());
    // Deep inside the other window the blur changes nothing; the dim takes 34 % off.
    const std::uint32_t colour = platform::SimDesktop::captureColour(d.other);
    // This is the middle of the other window, which spans 0 to 300 both ways, and it lies left of
    // the placeholder, which begins at x = 300.
    const auto* p = picture.at(150, 150);
    // The dim is black at 0.34, so 1 - 0.34 = 0.66 of each channel is left; a channel of 200 would
    // become 132. The margin of 3 allows for rounding in the blur and the blending.
    EXPECT_NEAR(p[2], 0.66 * ((colour >> 16) & 0xFF), 3);
    EXPECT_NEAR(p[1], 0.66 * ((colour >> 8) & 0xFF), 3);
    EXPECT_NEAR(p[0], 0.66 * (colour & 0xFF), 3);
    // The placeholder at the move's target, (300, 100, 1000, 800): the light window ground,
    // nearly opaque; outside its rounded corner the dimmed ground shows.
    EXPECT_GT(picture.at(400, 200)[0], 210);
    // One pixel inside the placeholder's rectangle, but cut off by its corner radius of 18. The
    // next point lies just past the right edge at 300 + 1000 = 1300.
    EXPECT_LT(picture.at(301, 101)[0], 100);
    EXPECT_LT(picture.at(1301, 500)[0], 100);
}

TEST(CoverAnimator, TheBackdropBlurSpreadsEdgesAndKeepsFlatAreas) {
    // A white left half beside a black right half, 800 × 80 points at 2 pixels a point.
    auto frame = SurfaceCapture::drawing({1600, 160}, std::nullopt, [](cairo_t* cr, int w, int h) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, w / 2, h);
        cairo_fill(cr);
    });
    ASSERT_TRUE(frame);
    const auto blurred = LayerPictures::blurredBitmap(*frame, 800, 24);
    ASSERT_TRUE(blurred);
    // The 800 points come out as 200 pixels, 4 points each, so the edge at 400 points falls on x =
    // 100. The 80 points of height give 20 pixels in the same way.
    EXPECT_EQ(blurred->width(), 200);
    EXPECT_EQ(blurred->height(), 20);
    // The source has only black and white, so one channel stands for all three.
    auto grey = [&](int x) { return blurred->pixel(x, 10).red; };
    EXPECT_EQ(grey(5), 255);
    EXPECT_EQ(grey(194), 0);
    EXPECT_NEAR(grey(100), 128, 40);  // the edge, spread over its neighbours
    // Pixels 96 and 104 are 16 points to either side of the edge. Brightness must fall steadily
    // from left to right, and some of the white must have reached the black side.
    EXPECT_GT(grey(96), grey(100));
    EXPECT_LT(grey(104), grey(100));
    EXPECT_GT(grey(104), 0);
    EXPECT_EQ(blurred->pixel(5, 10).alpha, 255);
}

// A picture that faded out is kept under its display's uuid, with the numbers of its windows, so
// that it can fade back in when those windows return. The test plays five moves in a row on one
// animator, each to its end.
TEST(CoverAnimator, LeftOverPicturesFadeBackInForTheSameWindows) {
    Desk d;
    const auto tab = d.desktop.openWindow({.pid = d.app, .frame = {400, 200, 600, 500}});
    const auto stranger = d.desktop.openWindow({.pid = d.app, .frame = {0, 700, 100, 100}});
    d.runtime.drain();

    auto leaving = d.move();
    leaving.fadingWindowIDs = {tab};
    d.animator->run(leaving, d.apply());
    d.runtime.advance(2);
    ASSERT_EQ(d.animator->leftViews().count("MAIN"), 1u);
    // A copy, since the entry in the map is used up and replaced further down.
    const auto stored = d.animator->leftViews().at("MAIN");
    EXPECT_EQ(stored.windowIDs, std::set<std::uint32_t>{tab});
    ASSERT_TRUE(d.scene().fading);
    EXPECT_EQ(Desk::opacity(d.scene().fading), 0);

    // Appearing windows not all among the faded ones: nothing reused, the entry stays.
    auto mixed = d.move();
    // Only `tab` is in the kept picture. Showing it for both windows would leave `stranger` out,
    // so it is not used at all.
    mixed.appearingWindowIDs = {tab, stranger};
    d.animator->run(mixed, d.apply());
    d.runtime.advance(2);
    EXPECT_FALSE(d.scene().appearing);
    EXPECT_EQ(d.animator->leftViews().at("MAIN").picture, stored.picture);

    // The same windows come back: the picture fades in over the second half of the travel.
    auto returning = d.move();
    returning.appearingWindowIDs = {tab};
    d.animator->run(returning, d.apply());
    d.runtime.drain();
    ASSERT_TRUE(d.scene().appearing);
    // Using the picture takes it out of the store, so it cannot be shown a second time.
    EXPECT_TRUE(d.animator->leftViews().empty());
    EXPECT_EQ(Desk::opacity(d.scene().appearing), 0);
    // The fade-in starts at D + T / 2 = 0.252 s; this stops 0.01 s earlier.
    d.runtime.advance(D + 0.5 * T - 0.01);
    EXPECT_EQ(Desk::opacity(d.scene().appearing), 0);
    d.runtime.advance(0.5 * T + 0.01 + frame);
    EXPECT_EQ(Desk::opacity(d.scene().appearing), 1);
    // Lets the animation finish, since a run begun while one plays would be skipped and keep no
    // picture.
    d.runtime.advance(2);

    // A later fading picture of the display replaces an entry.
    d.animator->run(leaving, d.apply());
    // `tab` is stored again by now, so the next move has an entry to replace.
    d.runtime.advance(2);
    auto other = d.move();
    other.fadingWindowIDs = {stranger};
    d.animator->run(other, d.apply());
    d.runtime.advance(2);
    EXPECT_EQ(d.animator->leftViews().at("MAIN").windowIDs, std::set<std::uint32_t>{stranger});
    // One apply for each of the five runs, which also shows that none was skipped.
    EXPECT_EQ(d.applied, 5);
}

TEST(CoverAnimator, SlowMotionStretchesTheFlightButNotTheLanding) {
    // Declared before the Desk, so the factor holds from the animator's creation until after its
    // destruction.
    SlowMotion slow(10);
    Desk d;
    auto m = d.move();
    // The windows never land, which leaves only the time limit to end the wait.
    m.hasLanded = [] { return false; };
    d.animator->run(m, d.apply());
    d.runtime.drain();
    using A = CoverAnimator::AddedAnimation;
    const auto& added = d.animator->addedAnimations();
    auto find = [&](const std::string& layer, const std::string& key) {
        for (const auto& a : added)
            if (a.layer == layer && a.keyPath == key) return a;
        return A{};
    };
    // The products of the factor and the durations are not exact in binary, so they are compared
    // with a small margin.
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    // Ten times the normal times: L gives 1.2 s, the icon's start at 0.06 s gives 0.6, D gives
    // 0.72, T gives 3.6, and the dim over D + T gives 4.32.
    EXPECT_TRUE(near(find("picture", "opacity").duration, 1.2));
    EXPECT_TRUE(near(find("icon", "opacity").begin, 0.6));
    EXPECT_TRUE(near(find("frame", "position").begin, 0.72));
    EXPECT_TRUE(near(find("frame", "position").duration, 3.6));
    EXPECT_TRUE(near(find("frame", "bounds").duration, 3.6));
    EXPECT_TRUE(near(find("dim", "opacity").duration, 4.32));
    // Bounds hold only width and height; the movement is animated apart from them, as the
    // position.
    EXPECT_EQ(find("frame", "bounds").from, (std::vector<double>{600, 500}));
    EXPECT_EQ(find("frame", "bounds").to, (std::vector<double>{1000, 800}));

    const auto& cover = d.animator->cover();
    // Stops 0.01 s short of the 0.8 s limit, counted from the end of the travel. The one line so
    // far is the one that announces the move.
    d.runtime.advance(4.32 + 0.79);
    EXPECT_TRUE(d.lines.size() == 1);  // still waiting for the windows
    // The limit passes at 0.8 s and not at 8 s: waiting for real windows is not slowed down.
    d.runtime.advance(0.02);
    EXPECT_TRUE(d.logged("centre animation: landed after 800ms (timed out)"));
    // The pause of 0.05 s between the landing and the fade-out keeps its length as well.
    d.runtime.advance(0.04);
    EXPECT_EQ(cover->alpha(), 1);
    d.runtime.advance(0.9);  // half the 1.8 s fade-out
    EXPECT_GT(cover->alpha(), 0.2);
    EXPECT_LT(cover->alpha(), 0.8);
    EXPECT_TRUE(d.animator->isRunning());
    // Together 1.9 s since the fade began, more than its 1.8 s.
    d.runtime.advance(1);
    EXPECT_FALSE(d.animator->isRunning());
    EXPECT_FALSE(cover->isVisible());
}

TEST(CoverAnimator, LandingWaitsForTheWindowsUpToItsLimit) {
    Desk d;
    int checks = 0;
    auto m = d.move();
    // True at the fourth call only. A call after that would give false again and raise the count,
    // so the checks on `checks` would show it.
    m.hasLanded = [&] { return ++checks == 4; };
    d.animator->run(m, d.apply());
    // Just past the end of the travel, where the first check is made; the later ones follow one
    // per frame.
    d.runtime.advance(D + T + 0.001);
    EXPECT_EQ(checks, 1);
    const int presents = d.host.counters().presents;
    d.runtime.advance(frame);
    EXPECT_GT(d.host.counters().presents, 0);
    EXPECT_LE(d.host.counters().presents, presents + 1);  // a still cover is not drawn again
    d.runtime.advance(2.0 / 60);
    EXPECT_LE(d.host.counters().presents, presents + 1);
    // The fourth check comes three frames after the first, 3/60 s, hence the 50 ms in the log.
    EXPECT_EQ(checks, 4);
    EXPECT_TRUE(d.logged("centre animation: landed after 50ms"));
    d.runtime.advance(1);
    EXPECT_EQ(checks, 4);  // the predicate is let go once landed
    EXPECT_FALSE(d.animator->isRunning());
}

TEST(CoverAnimator, AnInteractiveResizeFollowsTheHandleAndLands) {
    Desk d;
    // The pictures come 0.05 s late, which leaves time to move the handle before there is a scene
    // to update.
    d.captures.setCompletion(SimCaptureService::Completion::deferred, 0.05);
    auto m = d.move();
    // A resize starts from the window's own frame, so `to` equals `from`.
    m.to = {400, 200, 600, 500};
    d.animator->beginResize(m);
    EXPECT_TRUE(d.animator->isRunning());
    ASSERT_TRUE(d.animator->resize());
    EXPECT_FALSE(d.animator->resize()->scene);
    d.animator->updateResize({400, 200, 700, 500});  // before the pictures: only noted
    d.runtime.advance(0.06);
    ASSERT_TRUE(d.animator->resize() && d.animator->resize()->scene);
    const auto& s = *d.animator->resize()->scene;
    EXPECT_TRUE(d.animator->cover()->isVisible());
    // The scene is built with the size noted while the pictures were on their way. Turned to y up,
    // the top edge at 200 gives y = 1000 - 200 - 500 = 300.
    EXPECT_EQ(s.frame->frame(), (ui::ViewRect{400, 300, 700, 500}));
    // A resize shows the dim at full strength at once, without a fade.
    EXPECT_NEAR(Desk::opacity(s.dim), 0.34, 1e-9);

    // An update takes effect in the call, without animation. Here y = 1000 - 200 - 600 = 200, and
    // the icon goes to the new centre, (300 + 450, 200 + 300).
    d.animator->updateResize({300, 200, 900, 600});
    EXPECT_EQ(s.frame->frame(), (ui::ViewRect{300, 200, 900, 600}));
    EXPECT_EQ(Desk::centre(s.icon), (ui::ViewPoint{750, 500}));

    // Apply runs inside the call, and the resize is over at once, while the cover still has its
    // fade-out to play.
    d.animator->endResize([] { return true; }, d.apply());
    EXPECT_EQ(d.applied, 1);
    EXPECT_FALSE(d.animator->resize());
    EXPECT_TRUE(d.logged("centre animation: landed after 0ms"));
    d.runtime.advance(1);
    EXPECT_FALSE(d.animator->isRunning());
    EXPECT_FALSE(d.animator->cover()->isVisible());
}

// The blocks cover a resize that is refused because a move is playing, one that ends before its
// pictures arrive, and one whose capture fails.
TEST(CoverAnimator, ResizeWhileRunningOrEndedEarlyShowsNothing) {
    {
        Desk d;
        d.animator->run(d.move(), d.apply());
        d.animator->beginResize(d.move());
        EXPECT_FALSE(d.animator->resize());
        // With no resize under way an update is ignored, but an end must still run its apply, or
        // the caller's change would be lost.
        d.animator->updateResize({0, 0, 10, 10});
        int resized = 0;
        d.animator->endResize([] { return true; }, [&] { ++resized; });
        EXPECT_EQ(resized, 1);
        EXPECT_TRUE(d.animator->isRunning());  // the animation still owns the cover
        d.runtime.advance(2);
        EXPECT_EQ(d.applied, 1);
        // Both belong to the move; the refused resize captured nothing.
        EXPECT_EQ(d.requests().size(), 2u);
    }
    {
        Desk d;
        d.captures.setCompletion(SimCaptureService::Completion::deferred, 0.1);
        d.animator->beginResize(d.move());
        // Ended at 0 s with the pictures due at 0.1 s: there is nothing to land, so apply runs and
        // the animator is free at once.
        d.animator->endResize([] { return true; }, d.apply());
        EXPECT_EQ(d.applied, 1);
        EXPECT_FALSE(d.animator->isRunning());
        // The late pictures arrive in this time and must not open a cover for a resize that is
        // already over.
        d.runtime.advance(1);
        EXPECT_FALSE(d.animator->resize());
        EXPECT_FALSE(d.animator->cover());
        EXPECT_TRUE(d.lines.empty());

        // Another resize begun before the first one's pictures came: only its own show.
        d.animator->beginResize(d.move());
        d.animator->endResize([] { return true; }, d.apply());
        d.runtime.advance(0.05);
        auto second = d.move();
        // A width of its own, 500 against 1000, tells the second resize's scene from the first
        // one's.
        second.to = {10, 10, 500, 400};
        d.animator->beginResize(second);
        d.runtime.advance(0.06);  // the first one's pictures arrive now
        ASSERT_TRUE(d.animator->resize());
        EXPECT_FALSE(d.animator->resize()->scene);
        // The second resize began 0.05 s after the first, so its pictures come at 0.15 s; the time
        // is now 0.16 s.
        d.runtime.advance(0.05);
        ASSERT_TRUE(d.animator->resize()->scene);
        EXPECT_EQ(d.animator->resize()->scene->frame->frame().width, 500);
    }
    {
        Desk d;  // a failed capture ends the resize silently
        d.captures.setCompletion(SimCaptureService::Completion::failing);
        d.animator->beginResize(d.move());
        d.runtime.drain();
        EXPECT_FALSE(d.animator->resize());
        EXPECT_FALSE(d.animator->isRunning());
        EXPECT_TRUE(d.lines.empty());
    }
}

// Taking the resize hands its scene to the caller and leaves the animator without one but still
// running. The caller then has to land the scene, which is what hides the cover and ends the
// running state.
TEST(CoverAnimator, TheControllerCanTakeTheResizeAndLandItItself) {
    Desk d;
    d.animator->beginResize(d.move());
    d.runtime.drain();
    auto taken = d.animator->takeResize();
    ASSERT_TRUE(taken && taken->scene);
    EXPECT_FALSE(d.animator->resize());
    EXPECT_TRUE(d.animator->isRunning());
    d.animator->land(
        taken->scene, [] { return true; }, d.animator->mediaTime());
    d.runtime.advance(1);
    EXPECT_FALSE(d.animator->isRunning());
    EXPECT_FALSE(taken->scene->window->isVisible());
}

// A closed rounded rectangle, drawn as four arcs that cairo joins with straight lines. The radius
// is held to half the shorter side, so the arcs cannot overlap: a 20 by 10 rectangle with radius
// 18 gets 5.
void roundedPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    // Without a new sub-path cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

/// The scene painted the plain way: every layer over the whole buffer, bottom to top.
platform::PixelBuffer paintedLayerByLayer(const CenterAnimator::Scene& s) {
    const double width = s.root->frame().width, height = s.root->frame().height;
    // One pixel per point, as the simulated display has. The cairo surface draws straight into
    // this buffer's bytes, so the buffer must outlive it.
    platform::PixelBuffer buffer(static_cast<int>(width), static_cast<int>(height), 1);
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        buffer.bytes.data(), CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
    cairo_t* cr = cairo_create(target);
    // A missing or hidden view counts as 0; otherwise the view's alpha and its layer's opacity
    // multiply.
    auto shown = [](const std::shared_ptr<ui::View>& v) {
        return v && !v->isHidden() ? v->alpha() * v->layer().opacity : 0.0;
    };
    // Turns a frame counted from the bottom into cairo's coordinates, counted from the top: in a
    // height of 1000, y = 300 with height 500 becomes 1000 - 300 - 500 = 200.
    auto place = [&](const ui::View& v) {
        const auto& f = v.frame();
        return ui::ViewRect{f.x, height - f.y - f.height, f.width, f.height};
    };
    const ui::ViewRect whole{0, 0, width, height};
    LayerPictures::paint(cr, *s.pictures.rest->surface(), whole, 1);
    if (shown(s.backdrop) > 0) LayerPictures::paint(cr, *s.blur, whole, shown(s.backdrop));
    // The dim lies over the rest and its blur but under the window pictures, so those keep their
    // full brightness.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source_rgba(cr, 0, 0, 0, shown(s.dim));
    cairo_fill(cr);
    // These pictures cover the whole display and are clear away from their windows, so they need
    // no placing of their own.
    auto picture = [&](const std::shared_ptr<ui::View>& v, const SharedSurfaceFrame& frame) {
        if (shown(v) > 0 && frame) LayerPictures::paint(cr, *frame->surface(), whole, shown(v));
    };
    picture(s.fading, s.pictures.fading);
    picture(s.appearing, s.pictures.appearing);
    if (const double o = shown(s.frame); o > 0) {
        const auto& layer = s.frame->layer();
        const auto r = place(*s.frame);
        const auto& bg = *layer.backgroundColor;
        roundedPath(cr, r.x, r.y, r.width, r.height, layer.cornerRadius);
        cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.alpha * o);
        cairo_fill(cr);
        // A stroke runs half inside and half outside its path. Moving the path in by half the
        // width keeps the border within the frame: width 1 and radius 18 give an inset of 0.5 and
        // a radius of 17.5.
        const double inset = layer.borderWidth / 2;
        roundedPath(cr, r.x + inset, r.y + inset, r.width - layer.borderWidth,
                    r.height - layer.borderWidth, layer.cornerRadius - inset);
        const auto& bc = layer.borderColor;
        cairo_set_source_rgba(cr, bc.red, bc.green, bc.blue, bc.alpha * o);
        cairo_set_line_width(cr, layer.borderWidth);
        cairo_stroke(cr);
    }
    // The container's picture lies on top, so it dissolves over the placeholder. No icon is
    // painted, as the moves of this test set none.
    picture(s.picture, s.pictures.container);
    // The surface goes before the buffer is returned, so cairo has finished with the bytes when
    // the caller reads them.
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    return buffer;
}

// The cover blends its ground in one pass and paints pictures only where they are not
// clear: what shows must stay what painting every layer over the whole display gives.
TEST(CoverAnimator, EveryFrameShowsWhatPaintingEachLayerWholeGives) {
    struct Case {
        const char* name;
        std::optional<CenterAnimator::Backdrop> backdrop;
        bool withFading;
        double at;
    };
    // The moments are 0.048 s, before the travel starts; 0.18 s, during it; about 0.449 s, after
    // it; and 0.06 s, halfway through the lift.
    const Case cases[] = {
        {"lifting while the dim fades in", std::nullopt, false, L * 0.4},
        {"travelling with a fading picture", std::nullopt, true, D + T * 0.3},
        {"after the travel, dim steady", CenterAnimator::Backdrop{true, true}, false,
         D + T + frame},
        {"no backdrop", CenterAnimator::Backdrop{false, false}, true, L * 0.5},
    };
    for (const auto& c : cases) {
        Desk d;
        auto m = d.move();
        m.backdrop = c.backdrop;
        if (c.withFading)
            m.fadingWindowIDs = {
                d.desktop.openWindow({.pid = d.app, .frame = {1100, 600, 300, 250}})};
        d.runtime.drain();
        d.animator->run(m, d.apply());
        d.runtime.drain();
        d.runtime.advance(c.at);
        // Even the latest moment is only one frame after the landing, before the fade-out at 0.05
        // s, so the cover itself is still opaque and can be compared with the painted scene.
        ASSERT_TRUE(d.animator->isRunning()) << c.name;
        ASSERT_EQ(static_cast<bool>(d.scene().fading), c.withFading) << c.name;
        const auto shown = d.host.render(d.animator->cover()->number());
        const auto expected = paintedLayerByLayer(d.scene());
        // An ASSERT, because the loop below indexes both buffers with the same i.
        ASSERT_EQ(shown.bytes.size(), expected.bytes.size()) << c.name;
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < shown.bytes.size(); ++i) {
            const int diff = std::abs(int{shown.bytes[i]} - int{expected.bytes[i]});
            if (diff > worst) worst = diff, worstAt = i;
        }
        // Blending in one pass rounds once where layers round each time, so a channel may differ
        // by 1. The message turns the byte index into a pixel: at width 1600, byte 6404 is pixel
        // 1601, which is x = 1, y = 1.
        EXPECT_LE(worst, 1) << c.name << ": pixel " << worstAt / 4 % shown.width << ", "
                            << worstAt / 4 / shown.width;
    }
}

}  // namespace
}  // namespace orvane
