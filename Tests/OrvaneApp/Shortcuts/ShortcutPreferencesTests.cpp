/*
 * Checks how edited shortcuts are validated, stored, published and shown in menus. An edit is
 * first compared with the other bindings and with the system's enabled hot keys, then written to
 * the desktop's preferences, and only then announced to observers. The simulated desktop and taps
 * supply the store and the hot key table, so a test can inspect the stored bytes or swap the table
 * between two edits on the same object.
 */
#include "Shortcuts/ShortcutPreferences.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimEventTaps.h"

namespace orvane {
namespace {

using Action = KeyboardBindings::Action;
using Chord = KeyboardBindings::Chord;
using Conflict = KeyboardBindings::Conflict;
using platform::PlistDict;
using platform::PlistValue;

// Builds one entry of the system's hot key table. The arguments are property list values, not a
// bool and integers, so that a test can put a wrong type in any field.
PlistValue hotKey(PlistValue enabled, PlistValue code, PlistValue carbonModifiers) {
    PlistDict entry;
    entry.insert_or_assign("kHISymbolicHotKeyEnabled", std::move(enabled));
    entry.insert_or_assign("kHISymbolicHotKeyCode", std::move(code));
    entry.insert_or_assign("kHISymbolicHotKeyModifiers", std::move(carbonModifiers));
    return PlistValue(std::move(entry));
}

struct PreferencesScene {
    // The stored bytes as text, or nothing when the key is missing or its value is not data.
    std::optional<std::string> stored() {
        auto value = desktop.get(platform::Preferences::ownDomain, ShortcutPreferences::key);
        if (!value || !value->data()) return std::nullopt;
        return std::string(value->data()->begin(), value->data()->end());
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimEventTaps taps;
};

TEST(ShortcutPreferences, ApplyStoresBeforePublishingAndAConflictChangesNothing) {
    PreferencesScene s;
    ShortcutPreferences preferences(s.desktop, &s.taps);
    int published = 0;
    std::optional<std::string> storedWhenPublished;
    auto observer = preferences.observe([&] {
        ++published;
        // Reading the store inside the callback is what proves the order. If publishing came
        // first, this would capture an empty store on the first edit.
        storedWhenPublished = s.stored();
    });

    ASSERT_TRUE(preferences.apply(Action::tidy, Chord{17, 7}).ok());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(preferences.bindings().binding(Action::tidy), (Chord{17, 7}));
    ASSERT_TRUE(storedWhenPublished.has_value());
    EXPECT_EQ(KeyboardBindings::fromData(*storedWhenPublished), preferences.bindings());

    const auto before = s.stored();
    // Key 23 with option is the chord of digit 5, one of the nine that the workspaces action
    // holds, so the refusal names that action.
    auto refused = preferences.apply(Action::tidy, Chord{23, 1});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), Conflict{Conflict::Duplicate{Action::workspaces}});
    EXPECT_EQ(published, 1);
    EXPECT_EQ(s.stored(), before);
    EXPECT_EQ(preferences.bindings().binding(Action::tidy), (Chord{17, 7}));

    // The stored edit is what a new process reads.
    ShortcutPreferences reread(s.desktop, &s.taps);
    EXPECT_EQ(reread.bindings(), preferences.bindings());

    preferences.restoreDefaults();
    EXPECT_EQ(published, 2);
    // Restoring removes the stored value instead of writing the defaults out.
    EXPECT_EQ(s.stored(), std::nullopt);
    EXPECT_EQ(preferences.bindings(), KeyboardBindings());
}

TEST(ShortcutPreferences, EditsAreCheckedAgainstTheSystemsEnabledHotKeys) {
    PreferencesScene s;
    ShortcutPreferences preferences(s.desktop, &s.taps);
    // No value means that the table could not be read, which differs from an empty set of reserved
    // chords.
    EXPECT_EQ(preferences.reserved(), std::nullopt);
    // Unreadable: nothing is reserved.
    EXPECT_TRUE(preferences.apply(Action::retile, Chord{126, 2}).ok());
    // Moves retile off Ctrl+Up, so that asking for that chord again below is a real change and not
    // a repeat of the current one.
    ASSERT_TRUE(preferences.apply(Action::retile, Chord{15, 1}).ok());

    // The table changes after the preferences were built, and the next apply() must already
    // respect it.
    s.taps.setSymbolicHotKeys(platform::PlistArray{
        hotKey(true, 126, 0x1000),         // Ctrl+Up
        hotKey(false, 125, 0x1000),        // disabled
        hotKey(1, 123, 0x1000 | 0x800),    // enabled as a number: Ctrl+Alt+Left
        hotKey(true, "124", 0x1000),       // code not an integer
        hotKey(true, 0, PlistValue(2.0)),  // modifiers not an integer
        PlistValue("not a dictionary"),
    });
    auto refused = preferences.apply(Action::retile, Chord{126, 2});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), (Conflict{Conflict::System{Chord{126, 2}}}));
    // Two of the six entries count. The modifiers 0x1000 become 2, and 0x1000 | 0x800 become 3. A
    // malformed entry is skipped by itself and does not make the whole table unreadable.
    EXPECT_EQ(preferences.reserved(), (std::set<Chord>{{126, 2}, {123, 3}}));
    // Key 125 with control is listed but disabled, so it remains free to bind.
    EXPECT_TRUE(preferences.apply(Action::retile, Chord{125, 2}).ok());
}

TEST(ShortcutPreferences, BadStoredDataGivesTheDefaultsAndStays) {
    PreferencesScene s;
    // This is well-formed JSON with the wrong shape: the shortcuts are a list holding a string.
    // Parsing alone is not enough to accept stored data.
    const std::string bad = R"({"shortcuts":["tidy"]})";
    s.desktop.set(platform::Preferences::ownDomain, ShortcutPreferences::key,
                  PlistValue(platform::PlistData(bad.begin(), bad.end())));
    ShortcutPreferences preferences(s.desktop, &s.taps);
    EXPECT_EQ(preferences.bindings(), KeyboardBindings());
    EXPECT_EQ(s.stored(), bad);
}

TEST(ShortcutPreferences, MenuItemsShowTheBindingsKeyEquivalents) {
    PreferencesScene s;
    ShortcutPreferences preferences(s.desktop, &s.taps);
    struct Case {
        const char* name;
        Action action;
        std::optional<std::string_view> digit;
        std::string key;
        std::uint64_t mask;
    };
    // Only a single digit has a workspace chord, so "12" and "x" give an empty key and no mask.
    // The mask 0x80000 is option, and 0xC0000 adds control (0x40000) to it. The character U+F700
    // is AppKit's key equivalent for the up arrow.
    const Case cases[] = {
        {"workspace 12", Action::workspaces, "12", "", 0},
        {"workspace x", Action::workspaces, "x", "", 0},
        {"workspace 4", Action::workspaces, "4", "4", 0x80000},
        {"overview", Action::overview, std::nullopt, "\uF700", 0xC0000},
        {"tidy", Action::tidy, std::nullopt, "t", 0xC0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MenuItem item;
        // Menu items are reused, so configure() must also clear an old key when there is none to
        // show. Without this value the first two cases would pass even if it did nothing.
        item.keyEquivalent = "stale";
        preferences.configure(item, c.action, c.digit);
        EXPECT_EQ(item.keyEquivalent, c.key);
        EXPECT_EQ(item.keyEquivalentModifierMask, c.mask);
    }
    // Applying no chord unbinds the action, and its menu item then shows no key.
    ASSERT_TRUE(preferences.apply(Action::overview, std::nullopt).ok());
    platform::MenuItem item;
    preferences.configure(item, Action::overview, std::nullopt);
    EXPECT_EQ(item.keyEquivalent, "");
}

}  // namespace
}  // namespace orvane
