#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Protocol/OrvaneCommand.h"
#include "Support/Result.h"

namespace orvane {

/// The global keyboard shortcuts: which chord triggers each bindable action, which chords
/// are allowed, how an edit is checked for clashes, how a key press becomes a command, and
/// the stored JSON form. Key codes are virtual key codes of a US keyboard (a key's place,
/// whatever the layout); modifier masks use option 1, control 2, shift 4, command 8.
class KeyboardBindings {
  public:
    enum class Action : std::uint8_t { overview, tidy, retile, workspaces };
    static constexpr std::array<Action, 4> allCases = {Action::overview, Action::tidy,
                                                       Action::retile, Action::workspaces};
    static std::string_view rawValue(Action action);
    /// The action whose raw value is exactly `raw` (case-sensitive).
    static std::optional<Action> action(std::string_view raw);
    static std::string_view title(Action action);

    struct Chord {
        std::int64_t code = 0;
        std::int64_t modifiers = 0;
        auto operator<=>(const Chord&) const = default;
    };

    /// Why `assign` refused a chord; the cases carry what the user is told.
    struct Conflict {
        /// Another action already uses the chord.
        struct Duplicate {
            Action action;
            bool operator==(const Duplicate&) const = default;
        };
        /// The system reserves the chord.
        struct System {
            Chord chord;
            bool operator==(const System&) const = default;
        };
        struct Invalid {
            bool operator==(const Invalid&) const = default;
        };
        std::variant<Duplicate, System, Invalid> value;

        std::string errorDescription() const;
        bool operator==(const Conflict&) const = default;
    };

    static constexpr std::array<std::int64_t, 12> modifierChoices = {1, 2,  3,  5,  6,  7,
                                                                     9, 10, 11, 13, 14, 15};
    /// A to Z.
    static constexpr std::array<std::int64_t, 26> letters = {0,  11, 8,  2,  14, 3,  5,  4,  34,
                                                             38, 40, 37, 46, 45, 31, 35, 12, 15,
                                                             1,  17, 32, 9,  13, 7,  16, 6};
    /// The keys 1 to 9.
    static constexpr std::array<std::int64_t, 9> digits = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    static constexpr std::int64_t leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126;
    static constexpr std::array<std::int64_t, 4> arrows = {leftArrow, rightArrow, downArrow,
                                                           upArrow};
    /// The only codes a chord may use: letters, digits, arrows.
    static const std::array<std::int64_t, 39>& keys();

    using Map = std::map<Action, Chord>;
    Map shortcuts;

    /// The defaults: Ctrl+Alt+Up Overview, Ctrl+Alt+T tidy, Alt+R retile, Alt+1…Alt+9 workspaces.
    KeyboardBindings();
    explicit KeyboardBindings(Map map) : shortcuts(std::move(map)) {}

    /// The bindings stored in `data`, or the defaults when it is absent, does not decode or
    /// does not validate.
    static KeyboardBindings fromData(std::optional<std::string_view> data);
    /// `decoded` rebuilt through `assign` with no reserved chords; the first conflict fails.
    static Result<KeyboardBindings, Conflict> validating(const KeyboardBindings& decoded);

    /// Binds (or, with none, unbinds) an action; on a conflict nothing changes.
    Result<void, Conflict> assign(Action action, std::optional<Chord> chord,
                                  const std::set<Chord>& reserved);
    std::optional<Chord> binding(Action action) const;
    /// The effective chords: nine for `workspaces` (its modifiers with each digit key).
    std::vector<Chord> chords(Action action) const;
    /// The command a pressed chord stands for; a digit chord only when `hasWorkspace`
    /// accepts its workspace ("1" … "9").
    std::optional<OrvaneCommand> command(
        std::int64_t code, std::int64_t modifiers,
        const std::function<bool(const std::string&)>& hasWorkspace) const;

    bool operator==(const KeyboardBindings&) const = default;

  private:
    static std::vector<Chord> chords(const Map& map, Action action);
};

template <>
struct JSONCodec<KeyboardBindings> {
    static void write(JSONWriter& writer, const KeyboardBindings& bindings);
    static KeyboardBindings read(const JSONReader& reader);
};

}  // namespace orvane
