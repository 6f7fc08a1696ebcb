/*
 * Exercises the table that maps each action to a chord, meaning a key code plus a modifier mask.
 * An assignment either changes the table or returns a conflict and leaves it alone, and the lookup
 * of a pressed chord then reads whatever was stored. Stored JSON is read at two levels: plain
 * decoding checks only its shape, while fromData also validates the table and falls back to the
 * defaults. The label tests at the end cover key names, modifier text and the conversion between
 * masks and event flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "Codec/JSONCodec.h"
#include "Input/KeyboardBindings.h"
#include "Input/ShortcutLabels.h"

namespace orvane {
namespace {

using Action = KeyboardBindings::Action;
using Chord = KeyboardBindings::Chord;
using Conflict = KeyboardBindings::Conflict;

// The defaults in the flat form the encoder writes: an action name followed by its chord. A mask
// adds 1 for option, 2 for control, 4 for shift and 8 for command, so 3 is control+option.
// Workspaces stores only the chord of the 1 key, code 18.
constexpr char defaultsJSON[] =
    R"({"shortcuts":["overview",{"code":126,"modifiers":3},"tidy",{"code":17,"modifiers":3},)"
    R"("retile",{"code":15,"modifiers":1},"workspaces",{"code":18,"modifiers":1}]})";

TEST(KeyboardBindings, AssignmentsAreCheckedInOrder) {
    struct Case {
        const char* name;
        Action action;
        Chord chord;
        std::set<Chord> reserved;
        // Empty means that the assignment must succeed.
        std::optional<Conflict> expected;
    };
    // Up with control alone. No default uses this pair, so it clashes only in the row that
    // reserves it.
    const Chord controlUp{126, 2};
    // Workspaces occupies nine chords, not just the stored one. Its default {18, 1} therefore also
    // takes option+5, which is {23, 1}, and the first row reports a duplicate.
    const Case cases[] = {
        {"option+5 to tidy",
         Action::tidy,
         {23, 1},
         {},
         Conflict{Conflict::Duplicate{Action::workspaces}}},
        {"overview's chord to retile",
         Action::retile,
         {126, 3},
         {},
         Conflict{Conflict::Duplicate{Action::overview}}},
        {"no modifiers", Action::tidy, {17, 0}, {}, Conflict{Conflict::Invalid{}}},
        {"shift alone", Action::tidy, {17, 4}, {}, Conflict{Conflict::Invalid{}}},
        {"command alone", Action::tidy, {17, 8}, {}, Conflict{Conflict::Invalid{}}},
        {"shift+command", Action::tidy, {17, 12}, {}, Conflict{Conflict::Invalid{}}},
        {"the 0 key", Action::tidy, {29, 3}, {}, Conflict{Conflict::Invalid{}}},
        {"a code outside the keys", Action::tidy, {200, 3}, {}, Conflict{Conflict::Invalid{}}},
        // An invalid mask is found before an invalid code.
        {"invalid mask and code", Action::tidy, {29, 4}, {}, Conflict{Conflict::Invalid{}}},
        {"workspaces on the 2 key", Action::workspaces, {19, 2}, {}, Conflict{Conflict::Invalid{}}},
        {"reserved", Action::retile, controlUp, {controlUp}, Conflict{Conflict::System{controlUp}}},
        // The duplicate is found before the reservation of the same chord.
        {"reserved and a duplicate",
         Action::retile,
         {126, 3},
         {{126, 3}},
         Conflict{Conflict::Duplicate{Action::overview}}},
        // The first digit chord that clashes decides: control+option+1 … is free, the
        // reservation of control+option+4 is reported.
        {"a reserved digit chord",
         Action::workspaces,
         {18, 3},
         {{21, 3}, {25, 3}},
         Conflict{Conflict::System{{21, 3}}}},
        {"its own chord again", Action::overview, {126, 3}, {}, std::nullopt},
        {"a free chord", Action::retile, controlUp, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from fresh defaults, so an assignment that succeeds cannot cause a
        // conflict in a later row.
        KeyboardBindings bindings;
        const KeyboardBindings before = bindings;
        auto result = bindings.assign(c.action, c.chord, c.reserved);
        if (c.expected) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), *c.expected);
            // A refused assignment must not leave a partial change behind.
            EXPECT_EQ(bindings, before);
        } else {
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(bindings.binding(c.action), c.chord);
        }
    }
}

TEST(KeyboardBindings, ConflictTexts) {
    EXPECT_EQ(Conflict{Conflict::Duplicate{Action::workspaces}}.errorDescription(),
              "Already used by Switch workspace. Change that shortcut first.");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((Conflict{Conflict::System{{126, 2}}}.errorDescription()),
              "Already taken by another program. Choose a different combination.");
    EXPECT_EQ(Conflict{Conflict::Invalid{}}.errorDescription(),
              "Choose a supported key combination.");
}

TEST(KeyboardBindings, WorkspacesStandForNineChordsAndUnbindingRemovesAnAction) {
    KeyboardBindings bindings;
    // Only the chord of the 1 key can be assigned. The other eight are derived by swapping the key
    // code and keeping the mask, so {18, 2} also yields {25, 2} for workspace 9.
    ASSERT_TRUE(bindings.assign(Action::workspaces, Chord{18, 2}, {}).ok());
    const auto chords = bindings.chords(Action::workspaces);
    ASSERT_EQ(chords.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(chords[i], (Chord{KeyboardBindings::digits[i], 2}));
    auto always = [](const std::string&) { return true; };
    EXPECT_EQ(bindings.command(25, 2, always), OrvaneCommand{commands::SwitchWorkspace{"9"}});
    // The old option chords must stop working once the mask has moved to control.
    EXPECT_EQ(bindings.command(25, 1, always), std::nullopt);

    // An empty chord unbinds the action, so both the chord list and the lookup come back empty.
    ASSERT_TRUE(bindings.assign(Action::overview, std::nullopt, {}).ok());
    EXPECT_TRUE(bindings.chords(Action::overview).empty());
    EXPECT_EQ(bindings.binding(Action::overview), std::nullopt);
    EXPECT_EQ(bindings.command(126, 3, always), std::nullopt);
    // The freed chord can go to another action.
    EXPECT_TRUE(bindings.assign(Action::retile, Chord{126, 3}, {}).ok());
}

TEST(KeyboardBindings, CommandsOfPressedChords) {
    const KeyboardBindings defaults;
    // Builds a predicate that accepts a single workspace identifier. The identifier is captured by
    // value because the returned lambda outlives this call.
    auto has = [](std::string accepted) {
        return [accepted](const std::string& id) { return id == accepted; };
    };
    auto none = [](const std::string&) { return false; };
    // Code 21 is the 4 key. The chord gives a command only if the predicate accepts "4" and the
    // mask matches exactly.
    EXPECT_EQ(defaults.command(21, 1, has("4")), OrvaneCommand{commands::SwitchWorkspace{"4"}});
    EXPECT_EQ(defaults.command(21, 1, none), std::nullopt);
    EXPECT_EQ(defaults.command(21, 3, has("4")), std::nullopt);
    // The predicate matters only to workspace chords; the other actions resolve even when it
    // refuses everything.
    EXPECT_EQ(defaults.command(126, 3, none), OrvaneCommand{commands::ToggleOverview{}});
    EXPECT_EQ(defaults.command(126, 3, has("1")), OrvaneCommand{commands::ToggleOverview{}});
    EXPECT_EQ(defaults.command(17, 3, none), OrvaneCommand{commands::TidyAllDisplays{}});
    EXPECT_EQ(defaults.command(15, 1, none), OrvaneCommand{commands::RetileActiveDisplay{}});
    // The 0 key is not one of the nine digits, so an accepted "0" makes no difference.
    EXPECT_EQ(defaults.command(29, 1, has("0")), std::nullopt);
    // An empty map means nothing is bound; it does not bring in the defaults.
    EXPECT_EQ(KeyboardBindings(KeyboardBindings::Map{}).command(126, 3, none), std::nullopt);
}

TEST(KeyboardBindings, JSONFormIsWrittenInMapOrderAndReadInAnyOrder) {
    EXPECT_EQ(*encodeJSON(KeyboardBindings()), defaultsJSON);
    // Unknown members are skipped, and neither the order of the pairs nor that inside a chord
    // matters.
    const char* shuffled =
        R"({"other":1,"shortcuts":["workspaces",{"modifiers":1,"code":18},"retile",)"
        R"({"code":15,"modifiers":1},"overview",{"code":126,"modifiers":3},"tidy",)"
        R"({"code":17,"modifiers":3}]})";
    EXPECT_EQ(KeyboardBindings::fromData(std::string_view(shuffled)), KeyboardBindings());
    EXPECT_EQ(decodeJSON<KeyboardBindings>(defaultsJSON).value(), KeyboardBindings());
}

TEST(KeyboardBindings, DecodingFailuresFallBackToTheDefaults) {
    // An empty list is a valid table with nothing bound, so it does not trigger the fallback.
    const KeyboardBindings empty =
        KeyboardBindings::fromData(std::string_view(R"({"shortcuts":[]})"));
    EXPECT_TRUE(empty.shortcuts.empty());

    const char* failing[] = {
        R"({})",
        R"({"shortcuts":["tidy"]})",
        R"({"shortcuts":["Overview",{"code":126,"modifiers":3}]})",
        R"({"shortcuts":["tidy",{"code":17}]})",
        R"({"shortcuts":["tidy",{"code":17.5,"modifiers":3}]})",
        R"({"shortcuts":["tidy",{"code":"17","modifiers":3}]})",
        "not json",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeJSON<KeyboardBindings>(text).ok());
        EXPECT_EQ(KeyboardBindings::fromData(std::string_view(text)), KeyboardBindings());
    }
    // Decodes, but does not validate: tidy and retile share a chord; a shift-only mask.
    const char* invalid[] = {
        R"({"shortcuts":["tidy",{"code":17,"modifiers":3},"retile",{"code":17,"modifiers":3}]})",
        R"({"shortcuts":["tidy",{"code":17,"modifiers":4}]})",
        R"({"shortcuts":["workspaces",{"code":19,"modifiers":1}]})",
    };
    // One bad entry discards the whole table. The last text fails validation because workspaces
    // must be stored with the 1 key, and 19 is the 2 key.
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(decodeJSON<KeyboardBindings>(text).ok());
        EXPECT_EQ(KeyboardBindings::fromData(std::string_view(text)), KeyboardBindings());
    }
    EXPECT_EQ(KeyboardBindings::fromData(std::nullopt), KeyboardBindings());
    // A missing action stays unbound.
    const auto partial = KeyboardBindings::fromData(
        std::string_view(R"({"shortcuts":["retile",{"code":15,"modifiers":2}]})"));
    // Actions missing from a valid table are not filled in from the defaults.
    EXPECT_EQ(partial.shortcuts.size(), 1u);
    EXPECT_EQ(partial.binding(Action::retile), (Chord{15, 2}));
}

TEST(ShortcutLabels, LabelsSymbolsAndMasks) {
    // A code without a label gives a question mark, while 0 is a real key code, the A key.
    EXPECT_EQ(ShortcutLabels::label(29), "?");
    EXPECT_EQ(ShortcutLabels::label(0), "A");
    EXPECT_EQ(ShortcutLabels::label(6), "Z");
    EXPECT_EQ(ShortcutLabels::label(25), "9");
    EXPECT_EQ(ShortcutLabels::label(123), "Left");
    // The text order is fixed and differs from the bit order: control is written before option
    // although option has the lower bit.
    EXPECT_EQ(ShortcutLabels::symbols(15), "Ctrl+Alt+Shift+Super");
    EXPECT_EQ(ShortcutLabels::symbols(0), "");
    EXPECT_EQ(ShortcutLabels::text(126, 3), "Ctrl+Alt+Up");
    // Caps lock (0x10000), the function key (0x800000) and the keypad (0x200000) are ignored.
    EXPECT_EQ(ShortcutLabels::modifiersFromEventFlags(0xC0000 | 0x10000 | 0x800000 | 0x200000), 3);
    // 0x100000 is command (8) and 0x20000 is shift (4), which makes 12.
    EXPECT_EQ(ShortcutLabels::modifiersFromEventFlags(0x120000), 12);
    EXPECT_EQ(ShortcutLabels::eventFlags(15), 0x1E0000u);
    // 0x800 is option (1) and 0x1000 is control (2); the 0x80 bit adds nothing.
    EXPECT_EQ(ShortcutLabels::modifiersFromCarbon(0x800 | 0x1000 | 0x80), 3);
    EXPECT_EQ(ShortcutLabels::modifiersFromCarbon(0x100 | 0x200), 12);
}

}  // namespace
}  // namespace orvane
