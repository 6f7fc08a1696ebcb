#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "EventTaps.h"
#include "Input/KeyboardBindings.h"
#include "Menu.h"
#include "Preferences.h"
#include "Subscription.h"

namespace orvane {

/// The user's global shortcuts: loaded from the program's own preferences, edits checked
/// against the chords the system keeps for itself and stored before they are published, and
/// chords formatted for menus. One per process (the program's services own it); main
/// thread only.
class ShortcutPreferences {
  public:
    using Action = KeyboardBindings::Action;
    using Chord = KeyboardBindings::Chord;
    using Conflict = KeyboardBindings::Conflict;

    /// Where the bindings are kept, in the program's own domain, as JSON data.
    static constexpr std::string_view key = "keyboardBindings.v1";

    /// Reads the stored bindings (the defaults on any problem), then `refresh`. `taps` gives
    /// the system's reserved chords; none: nothing is reserved.
    ShortcutPreferences(platform::Preferences& defaults, platform::EventTaps* taps);
    ShortcutPreferences(const ShortcutPreferences&) = delete;
    ShortcutPreferences& operator=(const ShortcutPreferences&) = delete;

    const KeyboardBindings& bindings() const { return bindings_; }
    /// The system's enabled reserved chords; none when they cannot be read.
    const std::optional<std::set<Chord>>& reserved() const { return reserved_; }

    /// Reads the system's reserved chords again; the bindings stay.
    void refresh();
    /// Binds (none: unbinds) an action after `refresh`, checked against the reserved chords;
    /// stored, then published. On a conflict nothing is stored or changed.
    Result<void, Conflict> apply(Action action, std::optional<Chord> chord);
    /// Removes the stored bindings and publishes the defaults.
    void restoreDefaults();
    /// Gives a status-menu item the key equivalent of an action's binding (a workspace item
    /// passes its identifier as `digit`).
    void configure(platform::MenuItem& item, Action action,
                   std::optional<std::string_view> digit) const;

    /// Called after every change of `bindings`.
    platform::Subscription observe(std::function<void()> changed);

    static std::string label(std::int64_t code);
    static std::string symbols(std::int64_t modifiers);

  private:
    void publish(KeyboardBindings bindings);

    platform::Preferences& defaults_;
    platform::EventTaps* taps_;
    KeyboardBindings bindings_;
    std::optional<std::set<Chord>> reserved_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserver_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
