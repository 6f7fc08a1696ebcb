/*
 * Holds at most one chord for each action, checks changes to them, and turns key presses into
 * commands. Stored data is decoded first and then replayed through assign, so loading and editing
 * obey the same rules, and a failure at either stage gives the complete defaults. The workspaces
 * action is special: it stores a single chord but stands for nine, and chords expands it wherever
 * clashes are checked. Key presses are matched directly against the stored map, with the workspace
 * digits tried last.
 */
#include "Input/KeyboardBindings.h"

#include <algorithm>

namespace orvane {

namespace {

using Action = KeyboardBindings::Action;
using Chord = KeyboardBindings::Chord;

template <class Table>
bool contains(const Table& table, std::int64_t value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

}  // namespace

// These strings are written to the stored JSON and compared when it is read. Changing one makes
// older data with that name unreadable, and fromData then falls back to the defaults for every
// action.
std::string_view KeyboardBindings::rawValue(Action action) {
    switch (action) {
        case Action::overview:
            return "overview";
        case Action::tidy:
            return "tidy";
        case Action::retile:
            return "retile";
        case Action::workspaces:
            return "workspaces";
    }
    return {};
}

std::optional<Action> KeyboardBindings::action(std::string_view raw) {
    // Searching allCases keeps this the exact inverse of rawValue; an action left out of that
    // array could be written but not read back.
    for (Action action : allCases)
        if (rawValue(action) == raw) return action;
    return std::nullopt;
}

std::string_view KeyboardBindings::title(Action action) {
    switch (action) {
        case Action::overview:
            return "Overview";
        case Action::tidy:
            return "Tidy and arrange all windows";
        case Action::retile:
            return "Retile this display";
        case Action::workspaces:
            return "Switch workspace";
    }
    return {};
}

std::string KeyboardBindings::Conflict::errorDescription() const {
    if (const auto* duplicate = std::get_if<Duplicate>(&value))
        return "Already used by " + std::string(title(duplicate->action)) +
               ". Change that shortcut first.";
    if (std::holds_alternative<System>(value))
        return "Already taken by another program. Choose a different combination.";
    // Only Invalid is left here, since the other two alternatives have returned.
    return "Choose a supported key combination.";
}

const std::array<std::int64_t, 39>& KeyboardBindings::keys() {
    // Built once, on first use. The size must stay the sum of the three tables, 26 + 9 + 4 = 39,
    // because the copies do not check for the end of the array.
    static const std::array<std::int64_t, 39> table = [] {
        std::array<std::int64_t, 39> out{};
        auto end = std::copy(letters.begin(), letters.end(), out.begin());
        end = std::copy(digits.begin(), digits.end(), end);
        std::copy(arrows.begin(), arrows.end(), end);
        return out;
    }();
    return table;
}

// These chords are set without passing through assign, so a changed default must be checked by
// hand against the allowed keys and the other actions. Workspaces has to use code 18, the key 1,
// and its modifiers apply to all nine digits.
KeyboardBindings::KeyboardBindings()
    : shortcuts{{Action::overview, {upArrow, 3}},
                {Action::tidy, {17, 3}},
                {Action::retile, {15, 1}},
                {Action::workspaces, {18, 1}}} {}

KeyboardBindings KeyboardBindings::fromData(std::optional<std::string_view> data) {
    // Absent data means the defaults, whereas stored data with an empty list is valid and yields
    // no shortcuts at all.
    if (!data) return {};
    auto decoded = decodeJSON<KeyboardBindings>(*data);
    if (!decoded) return {};
    auto validated = validating(*decoded);
    if (!validated) return {};
    return *std::move(validated);
}

Result<KeyboardBindings, KeyboardBindings::Conflict> KeyboardBindings::validating(
    const KeyboardBindings& decoded) {
    // The explicit empty map matters: the default constructor would fill in the default chords,
    // and the decoded ones would then clash with those.
    KeyboardBindings out(Map{});
    // Actions are added in enum order, so a clash is found when the later of the two is assigned,
    // and the conflict names the earlier one.
    for (const auto& [action, chord] : decoded.shortcuts) {
        auto assigned = out.assign(action, chord, {});
        if (!assigned) return Failure{assigned.error()};
    }
    return out;
}

Result<void, KeyboardBindings::Conflict> KeyboardBindings::assign(Action action,
                                                                  std::optional<Chord> chord,
                                                                  const std::set<Chord>& reserved) {
    // Unbinding needs no checks and also succeeds when the action had no chord.
    if (!chord) {
        shortcuts.erase(action);
        return {};
    }
    // Workspaces accepts only code 18 because its chord supplies just the modifiers; the digit
    // codes come from the table.
    if (!contains(modifierChoices, chord->modifiers) || !contains(keys(), chord->code) ||
        (action == Action::workspaces && chord->code != 18))
        return Failure{Conflict{Conflict::Invalid{}}};
    // The change is tried on a copy, and the member is replaced only after all wanted chords have
    // passed, so a refusal leaves the bindings as they were.
    Map next = shortcuts;
    next[action] = *chord;
    for (const Chord& wanted : chords(next, action)) {
        for (Action other : allCases) {
            // Skipping the action itself lets it be given the chord it already has.
            if (other == action) continue;
            const auto taken = chords(shortcuts, other);
            // Expanded chords are compared, so with workspaces on {18, 1}, giving retile {20, 1}
            // is refused as a duplicate of workspaces, although {20, 1} is not in the map.
            if (std::find(taken.begin(), taken.end(), wanted) != taken.end())
                return Failure{Conflict{Conflict::Duplicate{other}}};
        }
        // Checked after the other actions, so a chord that is both taken here and reserved is
        // reported as a duplicate.
        if (reserved.count(wanted)) return Failure{Conflict{Conflict::System{wanted}}};
    }
    shortcuts = std::move(next);
    return {};
}

std::optional<Chord> KeyboardBindings::binding(Action action) const {
    auto found = shortcuts.find(action);
    if (found == shortcuts.end()) return std::nullopt;
    return found->second;
}

std::vector<Chord> KeyboardBindings::chords(Action action) const {
    return chords(shortcuts, action);
}

// Takes the map as an argument so that assign can expand a candidate map before it is adopted. An
// unbound action has no chords.
std::vector<Chord> KeyboardBindings::chords(const Map& map, Action action) {
    auto found = map.find(action);
    if (found == map.end()) return {};
    if (action != Action::workspaces) return {found->second};
    std::vector<Chord> out;
    out.reserve(digits.size());
    for (std::int64_t code : digits) out.push_back({code, found->second.modifiers});
    return out;
}

std::optional<OrvaneCommand> KeyboardBindings::command(
    std::int64_t code, std::int64_t modifiers,
    const std::function<bool(const std::string&)>& hasWorkspace) const {
    if (shortcuts.empty()) return std::nullopt;
    const Chord pressed{code, modifiers};
    // An unbound action gives an empty optional, which never equals a chord. Modifiers must match
    // exactly, so an extra one held down prevents the match.
    if (binding(Action::overview) == pressed) return commands::ToggleOverview{};
    if (binding(Action::retile) == pressed) return commands::RetileActiveDisplay{};
    if (binding(Action::tidy) == pressed) return commands::TidyAllDisplays{};
    const auto workspaces = binding(Action::workspaces);
    if (!workspaces || workspaces->modifiers != modifiers) return std::nullopt;
    auto digit = std::find(digits.begin(), digits.end(), code);
    if (digit == digits.end()) return std::nullopt;
    // The position in the table gives the workspace, not the key code: code 23 is at index 4 and
    // means "5".
    std::string target = std::to_string(digit - digits.begin() + 1);
    // An empty callback counts as having no such workspace, and is tested first because calling it
    // would throw.
    if (!hasWorkspace || !hasWorkspace(target)) return std::nullopt;
    return commands::SwitchWorkspace{std::move(target)};
}

void JSONCodec<KeyboardBindings>::write(JSONWriter& writer, const KeyboardBindings& bindings) {
    writer.beginObject();
    writer.key("shortcuts");
    writer.beginArray();
    // The array alternates between an action's name and its chord object, in enum order, so equal
    // bindings are written alike.
    for (const auto& [action, chord] : bindings.shortcuts) {
        writer.value(KeyboardBindings::rawValue(action));
        writer.beginObject();
        writer.key("code");
        writer.value(chord.code);
        writer.key("modifiers");
        writer.value(chord.modifiers);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

KeyboardBindings JSONCodec<KeyboardBindings>::read(const JSONReader& reader) {
    const JSONReader list = reader.required("shortcuts");
    const std::size_t count = list.size();
    // An odd count would leave a name without its chord.
    if (count % 2 != 0) list.fail("the shortcuts need an even number of elements");
    KeyboardBindings::Map map;
    for (std::size_t i = 0; i < count; i += 2) {
        const JSONReader name = list.element(i);
        const auto action = KeyboardBindings::action(name.string());
        if (!action) name.fail("not a bindable action");
        const JSONReader chord = list.element(i + 1);
        // Any 64-bit integer is accepted at this stage; whether the chord is allowed is decided
        // later, when fromData validates the result.
        constexpr auto low = std::numeric_limits<std::int64_t>::min();
        constexpr auto high = std::numeric_limits<std::int64_t>::max();
        // If an action is listed twice, the later chord replaces the earlier one.
        map[*action] = {chord.required("code").integer(low, high),
                        chord.required("modifiers").integer(low, high)};
    }
    return KeyboardBindings(std::move(map));
}

}  // namespace orvane
