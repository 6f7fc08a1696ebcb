// The shortcut editor's rows and buttons over the shared shortcut preferences on an
// in-memory store, with the system's reserved chords scripted.

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/ShortcutButton.h"
#include "Settings/ShortcutRows.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimEventTaps.h"

namespace orvane {
namespace {

using Action = KeyboardBindings::Action;
using Chord = KeyboardBindings::Chord;
using platform::PlistDict;
using platform::PlistValue;

/// One enabled system hot key, its modifiers in the system's own flags.
PlistValue hotKey(std::int64_t code, std::int64_t carbonModifiers) {
    PlistDict entry;
    entry.insert_or_assign("kHISymbolicHotKeyEnabled", PlistValue(true));
    entry.insert_or_assign("kHISymbolicHotKeyCode", PlistValue(code));
    entry.insert_or_assign("kHISymbolicHotKeyModifiers", PlistValue(carbonModifiers));
    return PlistValue(std::move(entry));
}
constexpr std::int64_t carbonOption = 0x800, carbonControl = 0x1000;

struct ShortcutEditor : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimEventTaps taps;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    std::unique_ptr<ShortcutPreferences> preferences;
    std::unique_ptr<ui::DeclarativeHost> host;

    void SetUp() override { taps.setSymbolicHotKeys(platform::PlistArray{}); }
    void show() {
        preferences = std::make_unique<ShortcutPreferences>(desktop, &taps);
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [this](ui::BuildContext& context) {
                return ShortcutRows{*preferences, &desktop, true}.node(context);
            });
        host->setSize(700, 600);
    }
    void settle() {
        runtime.drain();
        host->rebuild();
    }
    std::string find(const std::string& identifier) {
        auto found = host->find(identifier);
        return found ? found->text : "(none)";
    }
    bool disabled(const std::string& identifier) {
        auto found = host->find(identifier);
        return !found || found->disabled;
    }
    /// Opens an action's editor and picks modifiers and a key (none: the key stays).
    void edit(Action action, std::int64_t bits, std::optional<std::int64_t> code = std::nullopt) {
        const std::string id = ShortcutButton::identifier(action);
        ASSERT_TRUE(host->press(id));
        settle();
        host->set(id + ".modifiers", std::to_string(bits));
        if (code) host->set(id + ".key", std::to_string(*code));
        settle();
    }
    std::string message(Action action) {
        return find(ShortcutButton::identifier(action) + ".message");
    }
    std::optional<std::string> stored() {
        auto value = desktop.get(platform::Preferences::ownDomain, ShortcutPreferences::key);
        if (!value || !value->data()) return std::nullopt;
        return std::string(value->data()->begin(), value->data()->end());
    }
};

TEST_F(ShortcutEditor, RowsShowEachChordAndRestoringAsksFirst) {
    show();
    EXPECT_EQ(find("shortcuts.overview"), "Ctrl+Alt+Up");
    EXPECT_EQ(find("shortcuts.tidy"), "Ctrl+Alt+T");
    EXPECT_EQ(find("shortcuts.retile"), "Alt+R");
    EXPECT_EQ(find("shortcuts.workspaces"), "Alt+1\u20139");
    EXPECT_EQ(host->find("shortcuts.retile")->accessibilityLabel,
              "Edit Retile this display shortcut");
    EXPECT_EQ(host->find("shortcuts.retile")->accessibilityValue, "Alt+R");
    EXPECT_TRUE(disabled("shortcuts.reset")) << "at the defaults";

    // Off: Save is enabled, and the button then reads "Off".
    edit(Action::retile, 0);
    EXPECT_TRUE(disabled("shortcuts.retile.key")) << "no key without modifiers";
    EXPECT_FALSE(disabled("shortcuts.retile.save"));
    EXPECT_TRUE(host->press("shortcuts.retile.save"));
    settle();
    EXPECT_FALSE(host->find("shortcuts.retile.save")) << "closed";
    EXPECT_EQ(find("shortcuts.retile"), "Off");
    EXPECT_EQ(host->find("shortcuts.retile")->accessibilityValue, "Off");
    EXPECT_FALSE(preferences->bindings().binding(Action::retile));
    EXPECT_TRUE(stored());
    EXPECT_FALSE(disabled("shortcuts.reset"));

    // An off action's editor: "Off", its default key preselected, Save disabled.
    ASSERT_TRUE(host->press("shortcuts.retile"));
    settle();
    EXPECT_EQ(find("shortcuts.retile.modifiers"), "Off");
    EXPECT_EQ(find("shortcuts.retile.key"), "R");
    EXPECT_TRUE(disabled("shortcuts.retile.save"));
    EXPECT_TRUE(host->press("shortcuts.retile.cancel"));
    settle();

    // Restoring asks; Cancel changes nothing, confirming brings the four back.
    EXPECT_TRUE(host->press("shortcuts.reset"));
    settle();
    ASSERT_TRUE(host->find("shortcuts.reset.restore"));
    EXPECT_TRUE(host->press("shortcuts.reset.cancel"));
    settle();
    EXPECT_FALSE(host->find("shortcuts.reset.restore"));
    EXPECT_EQ(find("shortcuts.retile"), "Off");
    EXPECT_TRUE(host->press("shortcuts.reset"));
    settle();
    EXPECT_TRUE(host->press("shortcuts.reset.restore"));
    settle();
    EXPECT_EQ(preferences->bindings(), KeyboardBindings());
    EXPECT_EQ(stored(), std::nullopt) << "the key is removed, not written";
    EXPECT_EQ(find("shortcuts.retile"), "Alt+R");
    EXPECT_TRUE(disabled("shortcuts.reset"));
}

TEST_F(ShortcutEditor, ChoicesAreCheckedAsTheyArePicked) {
    show();
    // Alt+R for tidy while retile holds it.
    edit(Action::tidy, 1, 15);
    EXPECT_EQ(message(Action::tidy),
              "Already used by Retile this display. Change that shortcut first.");
    EXPECT_TRUE(disabled("shortcuts.tidy.save"));
    // Its own stored chord again: acceptable, but nothing to save.
    host->set("shortcuts.tidy.modifiers", std::string("3"));
    host->set("shortcuts.tidy.key", std::string("17"));
    settle();
    EXPECT_EQ(message(Action::tidy), "Keys follow physical positions on a US keyboard.");
    EXPECT_TRUE(disabled("shortcuts.tidy.save"));
    // Escape cancels; reopening shows the stored chord, not the abandoned one.
    host->set("shortcuts.tidy.key", std::string("0"));
    settle();
    EXPECT_FALSE(disabled("shortcuts.tidy.save"));
    EXPECT_TRUE(host->key({true, ui::KeyCode::escape, "\x1b", 0}));
    settle();
    EXPECT_FALSE(host->find("shortcuts.tidy.save"));
    EXPECT_EQ(preferences->bindings().binding(Action::tidy), (Chord{17, 3}));
    ASSERT_TRUE(host->press("shortcuts.tidy"));
    settle();
    EXPECT_EQ(find("shortcuts.tidy.key"), "T");
    // Return saves only while Save is enabled; otherwise the popover keeps it, doing nothing.
    host->set("shortcuts.tidy.key", std::string("15"));
    host->set("shortcuts.tidy.modifiers", std::string("1"));
    settle();
    EXPECT_TRUE(host->key({true, ui::KeyCode::returnKey, "\r", 0}));
    EXPECT_TRUE(host->find("shortcuts.tidy.save")) << "still open";
    host->set("shortcuts.tidy.modifiers", std::string("3"));
    host->set("shortcuts.tidy.key", std::string("0"));
    settle();
    EXPECT_TRUE(host->key({true, ui::KeyCode::returnKey, "\r", 0}));
    settle();
    EXPECT_EQ(find("shortcuts.tidy"), "Ctrl+Alt+A");

    // The workspaces with control + option while overview holds control + option + 1.
    ASSERT_TRUE(preferences->apply(Action::overview, Chord{18, 3}));
    settle();
    edit(Action::workspaces, 3);
    EXPECT_FALSE(host->find("shortcuts.workspaces.key")) << "the key cannot be chosen";
    EXPECT_EQ(message(Action::workspaces), "Already used by Overview. Change that shortcut first.");
    EXPECT_TRUE(disabled("shortcuts.workspaces.save"));
    host->set("shortcuts.workspaces.modifiers", std::string("1"));
    settle();
    EXPECT_EQ(message(Action::workspaces),
              "Numbers without a workspace still go to the active app.");
}

TEST_F(ShortcutEditor, TheSystemsChordsMarkRowsAndAreReadAgainWhenTheProgramBecomesActive) {
    taps.setSymbolicHotKeys(std::nullopt);
    show();
    auto detail = [&](const char* row) { return host->find(row)->accessibilityValue; };
    // Unreadable: the notice, no row marked, and only our own chords are checked.
    EXPECT_EQ(detail("shortcuts.row.defaults"), "The check against other programs is unavailable.");
    EXPECT_EQ(detail("shortcuts.row.retile"), "");

    // Another program takes Alt+3 and Alt+R; the program becomes active again.
    taps.setSymbolicHotKeys(
        platform::PlistArray{hotKey(20, carbonOption), hotKey(15, carbonOption)});
    desktop.postSystemEvent(platform::SystemEvent::didActivateApplication);
    settle();
    EXPECT_EQ(detail("shortcuts.row.defaults"), "");
    EXPECT_EQ(detail("shortcuts.row.retile"), "Also taken by another program");
    EXPECT_EQ(detail("shortcuts.row.workspaces"), "Also taken by another program");
    EXPECT_EQ(detail("shortcuts.row.tidy"), "");

    // A stored chord that is reserved now: its editor says so and Save stays off.
    ASSERT_TRUE(host->press("shortcuts.retile"));
    settle();
    EXPECT_EQ(message(Action::retile), "Alt+R is taken by another program.");
    EXPECT_TRUE(disabled("shortcuts.retile.save"));
    host->set("shortcuts.retile.modifiers", std::string("3"));
    settle();
    EXPECT_FALSE(disabled("shortcuts.retile.save"));
    ASSERT_TRUE(host->press("shortcuts.retile.cancel"));
    settle();
    // The workspaces' digits: the one that clashes is named.
    edit(Action::workspaces, 1);
    EXPECT_EQ(message(Action::workspaces), "Alt+3 is taken by another program.");

    // Reserved meanwhile, found by the reread inside Save: the failure stays, the popover too.
    host->set("shortcuts.workspaces.modifiers", std::string("2"));
    settle();
    ASSERT_FALSE(disabled("shortcuts.workspaces.save"));
    taps.setSymbolicHotKeys(platform::PlistArray{hotKey(18, carbonControl)});
    EXPECT_TRUE(host->press("shortcuts.workspaces.save"));
    settle();
    EXPECT_EQ(message(Action::workspaces), "Ctrl+1 is taken by another program.")
        << "the validation, now that the reread knows";
    EXPECT_TRUE(host->find("shortcuts.workspaces.save"));
    EXPECT_EQ(preferences->bindings().binding(Action::workspaces), (Chord{18, 1}));
}

}  // namespace
}  // namespace orvane
