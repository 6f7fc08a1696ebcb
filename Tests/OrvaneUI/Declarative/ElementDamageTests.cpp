/*
 * Checks that a rebuild redraws no more than what changed, on a page that mixes controls, custom
 * drawing and presentations. The fixture draws the page once into a picture that it keeps. Each
 * case then changes one model value, drains the runtime so that the host rebuilds, and lets
 * renderChanges() patch that same picture. The returned rectangles show whether too much was
 * drawn, and comparing the bytes with a full render shows whether anything was left out. The cases
 * run in order on shared state, so each closing step relies on the opening one before it.
 */
#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Sim/ManualRuntime.h"
#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

// Each value drives one part of the page, so a case can change that part alone. The cases must set
// values that differ from the current ones, as an equal value causes no rebuild.
class Model : public ObservableObject {
  public:
    Published<bool> on{*this, false};
    Published<double> level{*this, 0.25};
    Published<bool> popover{*this, false};
    Published<bool> dialog{*this, false};
    Published<int> chord{*this, 0};
    Published<int> shade{*this, 0};
    Published<int> tone{*this, 0};
    Published<bool> added{*this, false};
};

inline const EnvironmentKey<int> toneKey{0};

/// A page of rows, each a button with a popover that is not shown, a switch, a slider, a
/// custom drawing that says its look, and a button that presents a popover or a dialog: what
/// the settings pages hold.
class ElementDamageTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Model model;
    // Declared after the model its body reads and before the content made from its view, so
    // destruction runs content, host, model.
    std::unique_ptr<DeclarativeHost> shown;
    std::unique_ptr<ViewWindowContent> content;
    // Kept for the whole test and patched by each case; its size must match the host's 400 by 300.
    platform::PixelBuffer picture{400, 300, 1};

    void SetUp() override {
        shown = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text}, [this](BuildContext& context) {
                context.observe(model);
                std::vector<Node> rows;
                // Only the first row shows the chord. Going from "0" to "7" keeps the title's
                // width, so nothing else has to move.
                for (int i = 0; i < 4; ++i)
                    rows.push_back(
                        Node::button(i == 0 ? std::to_string(*model.chord) : "key", [] {})
                            .identifier("row" + std::to_string(i))
                            .popover(
                                std::nullopt, [] {}, Edge::trailing));
                // Sits between the buttons and the switch, so when it comes or goes all that is
                // below it shifts and the four rows above do not.
                if (*model.added) rows.push_back(Node::text("Added").identifier("added"));
                rows.push_back(Node::toggle(*model.on, [](bool) {}).identifier("switch"));
                rows.push_back(
                    Node::slider(*model.level, 0, 1, [](double) {}).identifier("slider"));
                // Copied into the closure, which runs at drawing time, after this build has
                // returned.
                const int shade = *model.shade;
                // Closures cannot be compared, so the string passed after the drawing tells the
                // host whether its look changed. The tone is left out of that string on purpose of
                // the case that changes it: a change of the inherited value alone must redraw too.
                rows.push_back(
                    Node::custom(
                        [shade](Canvas& canvas, const ViewRect& bounds,
                                const Environment& environment) {
                            // With shade 3 and tone 4 the red is 0.3 and the green 0.4, so both
                            // changes show in the pixels.
                            canvas.fillRect(
                                bounds, Color{shade * 0.1, environment.get(toneKey) * 0.1, 0.5, 1});
                        },
                        std::to_string(shade))
                        .environment(toneKey, *model.tone)
                        .frame(60, 20)
                        .identifier("drawn"));
                // An empty optional means the popover is closed; the dialog takes a bool instead.
                std::optional<Node> editor;
                if (*model.popover)
                    editor = Node::text("Editor").padding(16).frame(120, std::nullopt);
                rows.push_back(Node::button("Edit", [] {})
                                   .identifier("edit")
                                   .popover(
                                       std::move(editor), [] {}, Edge::trailing)
                                   .confirmationDialog("Sure?", *model.dialog,
                                                       {{"Cancel", [] {}, true, "cancel"}}, [] {}));
                return Node::vstack(std::move(rows), HorizontalAlignment::leading, 6)
                    .padding(8)
                    .frame(400, 300, Alignment::topLeading());
            });
        shown->setSize(400, 300);
        content = std::make_unique<ViewWindowContent>(shown->view());
        // Without this first full render the first case would have no drawn state to compare with.
        content->render(picture);
    }

    // Renders the current tree from nothing, as the reference for the patched picture.
    std::vector<std::uint8_t> fresh() {
        ViewWindowContent whole(shown->view());
        platform::PixelBuffer out(400, 300, 1);
        whole.render(out);
        return out.bytes;
    }
};

TEST_F(ElementDamageTest, ARebuildRedrawsTheChangedControlOnlyAndPresentationsWhole) {
    // Nothing new: the switch, the slider, the custom drawing and the closed popovers draw
    // nothing.
    shown->rebuild();
    EXPECT_TRUE(content->renderChanges(picture).empty());

    // Allows 4 points around the area and fails on an empty list, so a change that drew nothing
    // does not pass.
    auto within = [](const std::vector<platform::PixelRect>& rects, ViewRect area) {
        for (const auto& r : rects)
            if (r.x < area.x - 4 || r.y < area.y - 4 || r.x + r.width > area.maxX() + 4 ||
                r.y + r.height > area.maxY() + 4)
                return false;
        return !rects.empty();
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        /// The element the redrawn parts lie around; none: anywhere (a presentation's chrome).
        const char* changed;
    };
    const Case cases[] = {
        {"switch", [&] { model.on.set(true); }, "switch"},
        {"slider", [&] { model.level.set(0.75); }, "slider"},
        {"a button's title beside closed popovers", [&] { model.chord.set(7); }, "row0"},
        {"a custom drawing's look", [&] { model.shade.set(3); }, "drawn"},
        {"a typed value a custom drawing inherits", [&] { model.tone.set(4); }, "drawn"},
        {"popover opens", [&] { model.popover.set(true); }, nullptr},
        {"popover closes", [&] { model.popover.set(false); }, nullptr},
        {"dialog opens", [&] { model.dialog.set(true); }, nullptr},
        {"dialog closes", [&] { model.dialog.set(false); }, nullptr},
        {"a row comes", [&] { model.added.set(true); }, nullptr},
        {"a row goes", [&] { model.added.set(false); }, nullptr},
    };
    // Measured before the cases run; it stays valid because none of them moves the first four
    // rows.
    const double rowsAbove = shown->find("row3")->frame.maxY();
    for (const auto& c : cases) {
        c.change();
        runtime.drain();
        const auto rects = content->renderChanges(picture);
        // Cases without an element may redraw anywhere, so for them the byte comparison is the
        // main check.
        if (c.changed) {
            EXPECT_TRUE(within(rects, shown->find(c.changed)->frame)) << c.name;
        }
        // The string_view makes this compare the characters; two const char pointers would compare
        // addresses.
        if (c.name == std::string_view("a row comes") || c.name == std::string_view("a row goes")) {
            // The rows above the one that came or went stay as they are.
            EXPECT_FALSE(rects.empty()) << c.name;
            // Only the top edge matters, as everything below the fourth row may move.
            for (const auto& r : rects) EXPECT_GE(r.y, rowsAbove - 4) << c.name;
        }
        // What the kept picture shows is what a whole new one would: no shadow or dimming
        // is left behind.
        EXPECT_EQ(picture.bytes, fresh()) << c.name;
    }
}

}  // namespace
}  // namespace orvane::ui
