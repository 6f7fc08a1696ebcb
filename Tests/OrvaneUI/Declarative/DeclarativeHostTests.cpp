/*
 * Checks a DeclarativeHost without a real display: each test hands it a body that builds a Node
 * tree, then reads back frames, pixels or callback results. Time and queued work stand still until
 * a test moves them. A model or state change shows up in the tree only after runtime.drain(), and
 * a transition moves on only with runtime.advance(). Text of a fixed advance makes layout plain
 * arithmetic, so most frames can be compared with hand-worked numbers. The last tests use Pango
 * text and compare the kept picture of a window with a whole new one.
 */
#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

// Both values are given *this, so a change to either one reaches the observers of the whole
// object.
class Counter : public ObservableObject {
  public:
    Published<int> count{*this, 0};
    Published<std::string> label{*this, "a"};
};

// The default of -1 is what a reader gets where nothing has set the key, and it differs from the
// values the test sets.
inline const EnvironmentKey<double> pinnedTime{-1};

// The animator holds on to the runtime, so the runtime is declared first and destroyed last. Hosts
// are locals of the test bodies and so are gone before these members.
class DeclarativeHostTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Animator animator{runtime};

    // Bodies capture test locals by reference and run again at each rebuild, so a test must
    // declare its model, flags and counters before the host.
    std::unique_ptr<DeclarativeHost> host(DeclarativeHost::Body body, double width = 300,
                                          double height = 200) {
        auto made = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text, &animator}, std::move(body));
        made->setSize(width, height);
        return made;
    }
};

TEST_F(DeclarativeHostTest, PublishedValuesNotifyOnlyOnChangeAndChangesInOneTurnRebuildOnce) {
    Counter model;
    int heard = 0;
    // The subscription must stay in scope: it feeds `heard` and is the one observer expected at
    // the end.
    auto subscription = model.observe([&] { ++heard; });
    auto shown = host([&](BuildContext& context) {
        context.observe(model);
        return Node::text(std::to_string(*model.count) + *model.label).identifier("value");
    });
    EXPECT_EQ(shown->buildCount(), 1);
    // Setting the value it already has returns false and tells no one, so the drain below finds no
    // rebuild to run.
    EXPECT_FALSE(model.count.set(0));
    EXPECT_EQ(heard, 0);
    runtime.drain();
    EXPECT_EQ(shown->buildCount(), 1);

    // Observers are called at once for each change, hence two calls. The host's rebuild waits for
    // the drain, so both changes share one build, the second.
    model.count.set(1);
    model.label.set("b");
    EXPECT_EQ(heard, 2);
    runtime.drain();
    EXPECT_EQ(shown->buildCount(), 2);
    EXPECT_EQ(shown->find("value")->text, "1b");

    // A host that is gone hears nothing and leaves no observer behind.
    shown.reset();
    // The one left is `subscription`; the host took its own registration with it.
    EXPECT_EQ(model.observerCount(), 1u);
    // The drain would run a rebuild still queued for the destroyed host.
    model.count.set(2);
    runtime.drain();
}

TEST_F(DeclarativeHostTest, ViewStateSurvivesRebuildsByKeyAndLeavesWithItsView) {
    Counter model;
    bool showPage = true;
    auto shown = host([&](BuildContext& context) {
        context.observe(model);
        // This build does not ask for "page.adding", and that is what makes the host drop the
        // stored value.
        if (!showPage) return Node::empty();
        // The false is used only when nothing is stored under the key; later builds get the stored
        // value back.
        auto adding = context.state<bool>("page.adding", false);
        return Node::button(adding.get() ? "Adding" : "Add", [adding] { adding.set(true); })
            .identifier("page.add");
    });
    EXPECT_TRUE(shown->press("page.add"));
    runtime.drain();
    EXPECT_EQ(shown->buildCount(), 2);  // the state change rebuilt it
    // A rebuild for an unrelated reason must keep the state: the title is still "Adding".
    model.count.set(5);
    runtime.drain();
    EXPECT_EQ(shown->find("page.add")->text, "Adding");

    // showPage is a plain bool that nothing observes, so the count has to change as well to bring
    // about a build.
    showPage = false;
    model.count.set(6);
    // This drain is needed. Without it both changes would fold into one build with the page shown,
    // and the state would never have left.
    runtime.drain();
    showPage = true;
    model.count.set(7);
    runtime.drain();
    // The page is back with its initial state, false, although true was set before it went.
    EXPECT_EQ(shown->find("page.add")->text, "Add");
    EXPECT_FALSE(shown->press("missing"));
}

// The fixed-advance text: 6.5 points a character at 13 points, 15.6 a line.
TEST_F(DeclarativeHostTest, StacksPlaceFixedChildrenFirstAndSpacersTakeTheRest) {
    auto shown = host([](BuildContext&) {
        return Node::hstack({Node::text("Title").identifier("title"), Node::spacer(12),
                             Node::rectangle().frame(40, 20).identifier("control")},
                            VerticalAlignment::centre, 16)
            .padding(14, 10)
            .identifier("row");
    });
    // The row is as tall as its tallest child and centred in the host's 200 points.
    const auto row = shown->find("row")->frame;
    // The row takes the full width on offer because the spacer stretches.
    EXPECT_EQ(row.width, 300);
    // 20 for the rectangle, which is taller than the 15.6 line of text, plus 10 of padding above
    // and below.
    EXPECT_EQ(row.height, 40);
    const auto title = shown->find("title")->frame;
    EXPECT_EQ(title.x, 14);
    // Five characters at 6.5 points each.
    EXPECT_DOUBLE_EQ(title.width, 32.5);
    const auto control = shown->find("control")->frame;
    // The control ends at the right padding: 300 - 14 = 286.
    EXPECT_EQ(control.x + control.width, 286);
    // (200 - 40) / 2 = 80.
    EXPECT_EQ(row.y, 80);
    EXPECT_EQ(control.y, row.y + 10);
}

TEST_F(DeclarativeHostTest, WrappedTextMakesItsRowTallerAndReservedLinesKeepTheirSpace) {
    const std::string detail = "A detail long enough to wrap onto more lines";
    // Builds the same tree at a given width and returns the row's height by value, since the host
    // and its elements end with the call.
    auto rowHeight = [&](double width) {
        auto shown = host(
            [&](BuildContext&) {
                return Node::vstack(
                    {Node::hstack({Node::vstack({Node::text("Title"), Node::text(detail)},
                                                HorizontalAlignment::leading, 2),
                                   Node::spacer(12), Node::rectangle().frame(40, 20)})
                         .identifier("row"),
                     Node::text("x").reservesLines(2).identifier("caption"), Node::spacer()});
            },
            width);
        // Two lines of 15.6 are kept although "x" fills only one, at either width.
        EXPECT_NEAR(shown->find("caption")->frame.height, 31.2, 1e-9);
        return shown->find("row")->frame.height;
    };
    const double wide = rowHeight(400), narrow = rowHeight(150);
    // The detail has 44 characters, 286 points, which fits on one line beside the control at 400.
    // Title, gap and detail make 33.2, more than the 20 of the rectangle.
    EXPECT_NEAR(wide, 15.6 + 2 + 15.6, 1e-9);
    // At 150 the control and the spacer leave at most 98 points for the 286, so the detail wraps.
    // One more line already adds 15.6, just over the 15 asked for.
    EXPECT_GT(narrow, wide + 15);
}

TEST_F(DeclarativeHostTest, TextShrinksToItsMinimumScaleBeforeItIsCut) {
    auto shown = host([](BuildContext&) {
        return Node::vstack(
                   {Node::text("0123456789").lineLimit(1).minimumScale(0.5).identifier("fits"),
                    Node::text("0123456789").lineLimit(1).minimumScale(0.8).identifier("cut")},
                   HorizontalAlignment::leading, 0)
            .frame(45, std::nullopt, Alignment::topLeading());
    });
    // 65 points at full size: 0.65 of it fits 45 (42.25); the second stops at 0.8 (52 > 45).
    EXPECT_NEAR(shown->find("fits")->frame.height, 1.2 * 13 * 0.65, 1e-9);
    EXPECT_NEAR(shown->find("cut")->frame.height, 1.2 * 13 * 0.8, 1e-9);
    // At its minimum scale the text still wants 52 points, so its frame is held to the 45 on
    // offer.
    EXPECT_LE(shown->find("cut")->frame.width, 45);
}

TEST_F(DeclarativeHostTest, TheWholeRectangleOfATappedNodeTakesClicksAndHover) {
    int taps = 0;
    std::vector<bool> hovers;
    auto shown = host([&](BuildContext&) {
        // The spacer below keeps the row at the top and leaves an area without handlers for the
        // clicks and moves that must miss.
        return Node::vstack(
            {Node::hstack({Node::text("Title"), Node::spacer(12), Node::rectangle().frame(40, 20)})
                 .padding(14, 10)
                 .onTap([&] { ++taps; })
                 .onHover([&](bool inside) { hovers.push_back(inside); })
                 .identifier("row"),
             Node::spacer()},
            HorizontalAlignment::centre, 0);
    });
    // The title ends at 14 + 32.5 = 46.5 and the control starts at 300 - 14 - 40 = 246, so x = 150
    // lies on neither.
    const auto row = shown->find("row")->frame;
    // Right of the title, in the spacer's empty stretch.
    EXPECT_TRUE(shown->click({150, row.y + row.height / 2}));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(shown->click({150, row.maxY() + 20}));
    // The second move stays inside the row and reports nothing; only entering and leaving call the
    // handler, so three moves give two entries.
    shown->hover(ViewPoint{150, row.y + 5});
    shown->hover(ViewPoint{150, row.y + 6});
    shown->hover(ViewPoint{150, row.maxY() + 20});
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

TEST_F(DeclarativeHostTest, DefaultAndCancelKeysPressTheirButtons) {
    std::vector<std::string> pressed;
    auto shown = host([&](BuildContext&) {
        return Node::hstack(
            {Node::button("Cancel", [&] { pressed.push_back("cancel"); }).keyboardShortcutCancel(),
             Node::button(
                 "OK", [&] { pressed.push_back("ok"); }, ButtonStyle::prominent)
                 .keyboardShortcutDefault(),
             Node::button("Off", [&] { pressed.push_back("off"); }).disabled().identifier("off")});
    });
    // The order of the keys, not of the buttons in the row, decides the order in `pressed`.
    EXPECT_TRUE(shown->key({true, KeyCode::returnKey, {}, 0}));
    EXPECT_TRUE(shown->key({true, KeyCode::escape, {}, 0}));
    // Space belongs to no shortcut here, so the host reports the key as not handled.
    EXPECT_FALSE(shown->key({true, KeyCode::space, {}, 0}));
    // A disabled button refuses the press and its action does not run, so "off" is missing from
    // the list below.
    EXPECT_FALSE(shown->press("off"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(DeclarativeHostTest, EnvironmentValuesReachCustomDrawingBelowWhereTheyAreSet) {
    std::vector<double> seen;
    auto probe = [&] {
        return Node::custom([&](Canvas&, const ViewRect& bounds, const Environment& environment) {
                   // This holds for the second probe too, which sits to the right of the first: a
                   // custom drawing gets bounds in its own coordinates.
                   EXPECT_EQ(bounds.x, 0);
                   seen.push_back(environment.get(pinnedTime));
               })
            .frame(10, 10);
    };
    auto shown = host([&](BuildContext&) {
        // The value set on the second probe does not reach its sibling, which reads the default.
        return Node::hstack({probe(), probe().environment(pinnedTime, 2.5)});
    });
    // The closures run while rendering, in child order, so `seen` lists the first probe first.
    shown->render(1);
    EXPECT_EQ(seen, (std::vector<double>{-1, 2.5}));
    seen.clear();
    // The host's value stands in for the default of -1, while the 2.5 set nearer to the second
    // probe still wins.
    shown->setEnvironment([](Environment& environment) { environment.set(pinnedTime, 7.0); });
    shown->render(1);
    EXPECT_EQ(seen, (std::vector<double>{7, 2.5}));
}

TEST_F(DeclarativeHostTest, ShapesDrawFilledStrokedInsideAndAsGradients) {
    auto shown = host(
        [](BuildContext&) {
            return Node::zstack({Node::rectangle().fill(Paint::fixed({1, 1, 1, 1})),
                                 Node::roundedRectangle(8)
                                     .fill(Paint::fixed({1, 0, 0, 1}))
                                     .strokeInside(Paint::fixed({0, 0, 1, 1}), 2)
                                     .frame(40, 40),
                                 Node::circle()
                                     .fill(LinearGradient::vertical(Paint::fixed({0, 1, 0, 1}),
                                                                    Paint::fixed({0, 0, 0, 1})))
                                     .frame(10, 10)});
        },
        60, 60);
    // The rounded rectangle is centred and covers 10 to 50 on both axes; the circle covers 25 to
    // 35.
    const Bitmap image = shown->render(1);
    EXPECT_EQ(image.pixel(1, 1), (Pixel{255, 255, 255, 255}));        // the back rectangle
    // A Pixel lists blue first, while the colours given to Paint list red first. The stroke lies
    // inside the edge and covers rows 10 and 11.
    EXPECT_EQ(image.pixel(30, 11), (Pixel{255, 0, 0, 255}));          // the inside stroke, blue
    // Eight points in from the left edge, so past the stroke of 2 and short of the circle.
    EXPECT_EQ(image.pixel(18, 30), (Pixel{0, 0, 255, 255}));          // the fill, red
    EXPECT_EQ(image.pixel(10, 10), (Pixel{255, 255, 255, 255}));      // outside the round corner
    EXPECT_GT(image.pixel(30, 26).green, image.pixel(30, 33).green);  // the gradient darkens
}

TEST_F(DeclarativeHostTest, TransitionsAnimateInsertionAndRemovalOnTheAnimator) {
    Counter model;
    auto shown = host(
        [&](BuildContext& context) {
            context.observe(model);
            std::vector<Node> rows;
            if (*model.count > 0)
                rows.push_back(Node::rectangle()
                                   .fill(Paint::fixed({1, 0, 0, 1}))
                                   .frame(20, 20)
                                   .transition(Transition::opacity()));
            return Node::zstack(std::move(rows));
        },
        20, 20);
    model.count.set(1);
    runtime.drain();
    // The drain inserts the element without moving the time, so the transition is still at its
    // start and the element is clear.
    EXPECT_EQ(shown->render(1).pixel(10, 10).alpha, 0);
    runtime.advance(DeclarativeHost::transitionDuration / 2);
    const int half = shown->render(1).pixel(10, 10).alpha;
    // The wide range leaves room for an easing curve; only a value well between clear and opaque
    // is asked for.
    EXPECT_GT(half, 60);
    EXPECT_LT(half, 200);
    runtime.advance(DeclarativeHost::transitionDuration);
    EXPECT_EQ(shown->render(1).pixel(10, 10).alpha, 255);

    model.count.set(0);
    runtime.drain();
    // The node is gone from the body's tree, but its element is still drawn until the removal has
    // run.
    EXPECT_EQ(shown->render(1).pixel(10, 10).alpha, 255);  // still leaving
    runtime.advance(DeclarativeHost::transitionDuration * 2);
    EXPECT_EQ(shown->render(1).pixel(10, 10).alpha, 0);

    // A host that goes away mid-transition ends its animations.
    model.count.set(1);
    runtime.drain();
    // Stopping half way makes sure an animation is running when the host goes.
    runtime.advance(DeclarativeHost::transitionDuration / 2);
    shown.reset();
    EXPECT_EQ(animator.activeCount(), 0u);
    // Moves the time past the end, where an animation left behind would still act on the destroyed
    // host.
    runtime.advance(DeclarativeHost::transitionDuration);
}

TEST_F(DeclarativeHostTest, AScrollViewMovesItsContentAndClipsItsHits) {
    int taps = 0;
    auto shown = host([&](BuildContext&) {
        std::vector<Node> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back(Node::rectangle()
                               .frame(std::nullopt, 50)
                               .identifier("row." + std::to_string(i))
                               .onTap([&] { ++taps; }));
        return Node::vstack(
            {Node::scroll(Node::vstack(std::move(rows), HorizontalAlignment::centre, 0))
                 .frame(std::nullopt, 100),
             Node::spacer(0)},
            HorizontalAlignment::centre, 0);
    });
    // Ten rows of 50 make 500 points of content in a view of 100.
    EXPECT_EQ(shown->find("row.1")->frame.y, 50);
    // Here -3 moves the content up by 30 points, so row.1 goes from 50 to 20.
    EXPECT_TRUE(shown->scroll({10, 10}, -3));
    EXPECT_EQ(shown->find("row.1")->frame.y, 20);
    // After the scroll row.3 spans 120 to 170 and holds this point, but the scroll view ends at
    // 100 and clips it from hits.
    EXPECT_FALSE(shown->click({10, 150}));  // a row scrolled below the scroll view's bottom
    EXPECT_EQ(taps, 0);
    // The offset stops at 500 - 100 = 400, which puts the bottom of the last row exactly at the
    // view's bottom.
    EXPECT_TRUE(shown->scroll({10, 10}, -1000));
    EXPECT_EQ(shown->find("row.9")->frame.maxY(), 100);
}

TEST_F(DeclarativeHostTest, AMountedBodyFillsItsWindowAndTakesItsClicks) {
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost windows(desktop, runtime);
    platform::EventInjector input(windows);
    int taps = 0;
    auto shown = host([&](BuildContext&) {
        return Node::hstack(
            {Node::rectangle().fill(Paint::fixed({0, 0, 1, 1})),
             Node::rectangle().fill(Paint::fixed({1, 0, 0, 1})).onTap([&] { ++taps; })},
            VerticalAlignment::centre, 0);
    });
    // The host was made 300 by 200; once mounted it must take the window's 60 by 20, which puts
    // the border between the colours at 30.
    auto window = windows.makeWindow({100, 100, 60, 20}, platform::WindowLevel::floating);
    shown->mount(*window);
    window->orderFront();
    window->display();
    const platform::PixelBuffer picture = windows.render(window->number(), 1);
    ASSERT_EQ(picture.width, 60);
    // The bytes of a pixel run blue, green, red, alpha, so index 0 is blue and index 2 red.
    EXPECT_EQ(picture.at(10, 10)[0], 255);  // blue at the left
    EXPECT_EQ(picture.at(50, 10)[2], 255);  // red at the right
    // Screen points: 150 is 50 into the window, in the tappable right half; 110 is 10 into it, in
    // the left half, and must not count.
    input.click({150, 105});
    input.click({110, 105});
    EXPECT_EQ(taps, 1);
}

TEST(DeclarativeText, TheLinuxTextStylesHaveFixedSizesAndPangoShrinksToo) {
    EXPECT_EQ(TextFont::styled(TextStyle::largeTitle).resolve().pointSize, 26);
    EXPECT_EQ(TextFont::styled(TextStyle::title3).resolve().pointSize, 15);
    EXPECT_EQ(TextFont::styled(TextStyle::headline).resolve(), (Font{"DejaVu Sans", 13, 600}));
    EXPECT_EQ(TextFont::styled(TextStyle::body).resolve().weight, 400);
    EXPECT_EQ(TextFont::styled(TextStyle::callout).resolve().pointSize, 12);
    EXPECT_EQ(TextFont::styled(TextStyle::caption).resolve().pointSize, 10);
    EXPECT_EQ(TextFont::styled(TextStyle::caption2).resolve().pointSize, 10);
    EXPECT_EQ(TextFont::system(11, 500, FontDesign::rounded).resolve().family, "DejaVu Sans");

    platform::ManualRuntime runtime;
    Theme theme;
    auto pango = makePangoTextSystem();
    // Real glyph widths depend on the font, so the limits below are shares of a measured width and
    // not fixed numbers.
    const double full = pango->measure("Settings and more", {"DejaVu Sans", 13, 400}).width;
    DeclarativeHost shown({runtime, theme, *pango, nullptr}, [&](BuildContext&) {
        return Node::text("Settings and more")
            .lineLimit(1)
            .minimumScale(0.5)
            .identifier("t")
            .frame(full * 0.7, 40);
    });
    shown.setSize(200, 40);
    // The identifier sits on the text inside the frame, so this is the text's own size and not the
    // fixed height of 40.
    const auto frame = shown.find("t")->frame;
    EXPECT_LE(frame.width, full * 0.7 + 1e-9);
    // A text that was cut without shrinking would keep its full line height and fail here.
    EXPECT_LT(frame.height, pango->measure("X", {"DejaVu Sans", 13, 400}).height * 0.8);
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

TEST_F(DeclarativeHostTest, ARebuildRedrawsOnlyWhatLooksDifferent) {
    Counter model;
    auto shown = host([&](BuildContext& context) {
        context.observe(model);
        return Node::vstack(
                   {Node::text("Fixed title").identifier("fixed"),
                    Node::text(*model.label).identifier("value"),
                    Node::rectangle()
                        .fill(Paint::fixed(*model.count ? Color::systemBlue() : Color::black()))
                        .frame(40, 20)
                        .identifier("box")},
                   HorizontalAlignment::leading, 4)
            .frame(300, 200, Alignment::topLeading());
    });
    ViewWindowContent content(shown->view());
    platform::PixelBuffer picture(300, 200, 1);
    // The first full render is the base that renderChanges() compares with later.
    content.render(picture);
    // True if there is at least one rectangle and each lies in the area, with 4 points to spare on
    // every side. An empty list fails, so a missed redraw is not taken for a small one.
    auto inside = [](const std::vector<platform::PixelRect>& rects, ViewRect area) {
        for (const auto& r : rects)
            if (r.x < area.x - 4 || r.y < area.y - 4 || r.x + r.width > area.maxX() + 4 ||
                r.y + r.height > area.maxY() + 4)
                return false;
        return !rects.empty();
    };
    // A new content has drawn nothing before, so it paints the whole current tree.
    auto fresh = [&] {
        ViewWindowContent whole(shown->view());
        platform::PixelBuffer out(300, 200, 1);
        whole.render(out);
        return out.bytes;
    };
    // Nothing new: a rebuild draws nothing.
    shown->rebuild();
    EXPECT_TRUE(content.renderChanges(picture).empty());

    struct Case {
        const char* name;
        std::function<void()> change;
        const char* changed;
    };
    const Case cases[] = {
        {"text", [&] { model.label.set("b"); }, "value"},
        {"fill", [&] { model.count.set(1); }, "box"},
    };
    // The cases share one picture, so each is measured against what the case before left.
    for (const auto& c : cases) {
        c.change();
        runtime.drain();
        const auto rects = content.renderChanges(picture);
        const auto area = shown->find(c.changed)->frame;
        // This catches redrawing too much; the byte comparison below catches redrawing too little.
        EXPECT_TRUE(inside(rects, area)) << c.name;
        EXPECT_EQ(picture.bytes, fresh()) << c.name;
    }
}

}  // namespace
}  // namespace orvane::ui
