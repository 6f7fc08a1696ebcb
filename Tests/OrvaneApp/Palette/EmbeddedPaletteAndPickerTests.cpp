// The two palettes that live inside other views: the Overview's embedded palette (its first
// fit and later moves, boosts carried from the new-tab list, Escape, choosing, its tallest)
// and the app picker with its source (a pick, exclusions, the cached index, the texts and
// the shrinking height).

#include <gmock/gmock.h>

#include "Canvas.h"

#include "OrvaneApp/Palette/PaletteFixture.h"
#include "Palette/AppPicker.h"
#include "Palette/EmbeddedPalette.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "Support/UnicodeText.h"
#include "ViewWindowContent.h"

namespace orvane::testing {
namespace {

using platform::InputEvent;

// Hosts each palette as a subview of a bare 800 × 800 window content and hands key events straight
// to that content, with no panel or event injector between. The constructor registers three apps
// both as bundles on the desktop and as entries in the daemon's list. The embedded-palette tests
// fit the card themselves and read the daemon's recorded calls. Picker builds on the same setup,
// adds an app picker with recording callbacks, and lets time run after making it so that its
// height has settled.
struct Surfaces : ::testing::Test, PaletteFixture {
    ui::ViewWindowContent window{std::make_shared<ui::View>(ui::ViewRect{0, 0, 800, 800})};

    Surfaces() {
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
        // Both lists need the same path. The daemon's entry holds only a name and a path, while
        // the picker reports a bundle id such as com.example.Notes, which is given only to the
        // installed bundle.
        for (const char* name : {"Editor", "Notes", "Terminal"}) {
            desktop.installBundle("/Applications", name, std::string("com.example.") + name);
            daemon.apps.push_back({name, std::string("/Applications/") + name + ".app"});
        }
    }
    void press(std::uint16_t keyCode, std::string characters = {}) {
        InputEvent e;
        e.type = InputEvent::Type::keyDown;
        e.keyCode = keyCode;
        e.characters = std::move(characters);
        window.handle(e);
    }
    void type(const std::string& text) {
        for (const std::string& c : UnicodeText::characters(text)) press(0, c);
    }
    // The palette joins the view tree before it takes the focus, because the window content is
    // what holds the first responder that receives the keys.
    std::shared_ptr<EmbeddedPalette> embedded() {
        auto palette = std::make_shared<EmbeddedPalette>(EmbeddedPalette::Content::openHere, daemon,
                                                         environment, "Open an app on Dev\u2026",
                                                         OmniboxStyle::palette());
        window.root().addSubview(palette);
        palette->omnibox().focus();
        return palette;
    }
};

TEST_F(Surfaces, TheEmbeddedCardHangsFromTopYAndStopsGrowingAt413) {
    auto palette = embedded();
    palette->fit(palette->omnibox().contentHeight());
    EXPECT_DOUBLE_EQ(palette->frame().maxY(), 0) << "below y 0 before the Overview sets topY";
    palette->topY = 600;
    // The card is fitted again after topY changes, and this second fit is the one that must place
    // its top edge at 600.
    palette->fit(palette->omnibox().contentHeight());
    EXPECT_DOUBLE_EQ(palette->frame().maxY(), 600);
    // The jump from 0 to 600 must leave no animation running, or the card would be seen sliding
    // into place when the Overview first positions it.
    EXPECT_EQ(animator.activeCount(), 0u) << "moved without animation";

    for (int i = 0; i < 30; ++i)
        daemon.apps.push_back({"App " + std::to_string(i), "/a/" + std::to_string(i)});
    // A second palette is made after the apps were added, so its list starts from all 33.
    auto tall = embedded();
    tall->topY = 600;
    tall->fit(tall->omnibox().contentHeight());
    // At its tallest the card runs from y 187 to 600: it grows downward from topY and stops there.
    EXPECT_DOUBLE_EQ(tall->frame().height, 413);
    EXPECT_DOUBLE_EQ(tall->frame().width, 560);
}

TEST_F(Surfaces, TheNewTabListsBoostCarriesToTheEmbeddedList) {
    // Usage is recorded under the new-tab list's "tab:" key, while this palette looks up "here:"
    // keys. It must be recorded before the palette is made, since the boosts are read straight
    // afterwards.
    for (int i = 0; i < 5; ++i) usage.record("tab:Terminal");
    auto palette = embedded();
    EXPECT_GT(palette->boosts().count("here:Terminal"), 0u);
    ASSERT_FALSE(palette->omnibox().results().empty());
    // Terminal is third in the daemon's list, so coming first here shows that the boost reached
    // the ranking.
    EXPECT_EQ(palette->omnibox().results().front().item.title, "Terminal");
}

TEST_F(Surfaces, EscapeClearsThenCancelsAndAChoiceTellsTheOverviewBeforeTheAction) {
    auto palette = embedded();
    std::vector<std::string> events;
    palette->onCancel = [&] { events.push_back("cancel"); };
    // The number of daemon calls made so far goes into the event, so "choose 0" proves that the
    // callback ran before the action reached the daemon.
    palette->onChoose = [&] {
        events.push_back("choose " + std::to_string(daemon.calls().size()));
    };
    type("no");
    press(ui::KeyCode::escape);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(palette->omnibox().field().text(), "");
    press(ui::KeyCode::escape);
    EXPECT_THAT(events, ::testing::ElementsAre("cancel"));

    // Escape left the field empty, so "notes" is the whole query.
    type("notes");
    press(ui::KeyCode::returnKey);
    palette.reset();  // the Overview lets it go at once; the queued action still runs
    runtime.advance(0.2);
    EXPECT_THAT(events, ::testing::ElementsAre("cancel", "choose 0"));
    EXPECT_THAT(daemon.whats(), ::testing::ElementsAre("request openItem", "dismiss"));
}

// Adds the picker and its two callbacks. A pick is stored as "id name path" in one string, so a
// single comparison checks all three and their order; `done` counts how often the picker was
// finished.
struct Picker : Surfaces {
    std::vector<std::string> picked;
    int done = 0;
    std::shared_ptr<AppPicker> make(std::string action, std::set<std::string> excluding = {}) {
        // The apps are read from the daemon when the picker asks for them, so a test can add to
        // daemon.apps before calling make().
        auto picker = std::make_shared<AppPicker>(
            std::move(action), std::move(excluding),
            [this](const std::string& id, const std::string& name, const std::string& path) {
                picked.push_back(id + " " + name + " " + path);
            },
            [this] { ++done; },
            AppPicker::Surroundings{runtime, desktop, animator, context, usage,
                                    [this] { return daemon.apps; }});
        window.root().addSubview(picker);
        runtime.advance(0.5);
        return picker;
    }
    std::vector<std::string> titles(AppPicker& picker) {
        std::vector<std::string> out;
        for (const auto& row : picker.omnibox().results()) out.push_back(row.item.title);
        return out;
    }
};

TEST_F(Picker, APickReportsTheAppOnceAndClearsTheQueryKeepingTheKeyboard) {
    auto picker = make("Pin");
    type("note");
    press(ui::KeyCode::returnKey);
    runtime.advance(0.5);
    // ElementsAre with one entry also rules out a second report of the same pick.
    EXPECT_THAT(picked, ::testing::ElementsAre("com.example.Notes Notes /Applications/Notes.app"));
    EXPECT_EQ(picker->omnibox().field().text(), "");
    EXPECT_EQ(window.firstResponder(), &picker->omnibox().field());
    // A pick leaves the picker open for more; Escape on the empty query is what finishes it.
    EXPECT_EQ(done, 0);
    press(ui::KeyCode::escape);
    EXPECT_EQ(done, 1);
}

TEST_F(Picker, TheDoneButtonIsDrawnLightUnderItsDarkLabel) {
    auto picker = make("Pin");
    ui::Bitmap shown(800, 800);
    {
        // The inner block ends the canvas before the bitmap's pixels are read.
        ui::Canvas canvas(shown);
        window.root().renderTree(canvas);
    }
    ui::View& done = picker->doneButton();
    // Converts the button's origin to the root's coordinates, which match the bitmap's pixels as
    // both are 800 × 800.
    const ui::ViewPoint origin = done.convert({0, 0}, nullptr);
    int dark = 0, all = 0;
    // Both loops leave out the outermost pixel on each side, so a button 60 wide is read from x 1
    // to 58. `all` is counted in the inner loop's step, once for each pixel read.
    for (int y = 1; y + 1 < static_cast<int>(done.frame().height); ++y)
        for (int x = 1; x + 1 < static_cast<int>(done.frame().width); ++x, ++all) {
            const ui::Pixel p =
                shown.pixel(static_cast<int>(origin.x) + x, static_cast<int>(origin.y) + y);
            dark += p.alpha > 200 && p.red < 60 && p.green < 60 && p.blue < 60;
        }
    // The label's strokes only, not a black box.
    EXPECT_LT(dark * 4, all) << dark << " of " << all;
}

TEST_F(Picker, ExcludedAppsAndTheProgramItselfAreNotListed) {
    const platform::Pid own = desktop.launchApp(
        platform::SimAppSpec{"org.tindra.orvane", "Tindra", "/Applications/Tindra.app"});
    desktop.setOwnPid(own);
    // The daemon lists this program too, so the picker itself has to leave it out.
    daemon.apps.push_back({"Tindra", "/Applications/Tindra.app"});
    auto picker = make("Float");
    EXPECT_THAT(titles(*picker), ::testing::ElementsAre("Editor", "Notes", "Terminal"));
    // The host's new set takes effect at the next ranking.
    picker->setExcluding({"/Applications/Notes.app"});
    // Typing and deleting one letter changes the query twice and ends on an empty one, so the list
    // is ranked again and compared in full.
    type("e");
    press(ui::KeyCode::backspace);
    runtime.advance(0.5);
    EXPECT_THAT(titles(*picker), ::testing::UnorderedElementsAre("Editor", "Terminal"));
}

TEST_F(Picker, TheSourceRebuildsOnlyForANewExcludingSet) {
    int asked = 0;
    AppPickerSource source(
        [&] {
            ++asked;
            return daemon.apps;
        },
        desktop, usage);
    const PaletteIndex* first = &source.index({}, "Pin");
    // Another action word with the same excluding set must give back the same index object. An
    // index rebuilt in place would keep its address, so the count of app requests is checked as
    // well.
    EXPECT_EQ(&source.index({}, "Float"), first);
    EXPECT_EQ(asked, 1);
    // Three apps less the excluded Editor leave two.
    EXPECT_EQ(source.index({"/Applications/Editor.app"}, "Pin").items.size(), 2u);
    EXPECT_EQ(asked, 2);
}

TEST_F(Picker, TheTextsCarryTheActionLowercasedAndAnEmptyListShrinksThePicker) {
    auto picker = make("Pin");
    EXPECT_EQ(picker->omnibox().field().placeholder(), "Search apps to pin\u2026");
    EXPECT_EQ(picker->hint().text(), "\u2191\u2193 select   \u21a9 pin   esc done");
    const double listed = picker->frame().height;
    type("zzqq");
    // 0.09 s falls inside the shrink animation, so this height must lie strictly between the
    // listed one and the final one.
    runtime.advance(0.09);
    const double midway = picker->frame().height;
    runtime.advance(0.3);
    EXPECT_DOUBLE_EQ(picker->fieldHeight(), 38);
    // With no rows the picker is the 38-point field, 1 more point and the hint.
    EXPECT_DOUBLE_EQ(picker->frame().height, 38 + 1 + AppPicker::hintHeight);
    EXPECT_LT(picker->frame().height, midway);
    EXPECT_LT(midway, listed);
}

}  // namespace
}  // namespace orvane::testing
