/*
 * Loads, edits and stores the keyboard bindings and puts them on menu items as key equivalents.
 * The constructor decodes the stored bytes and reads the system's own shortcuts. apply() rereads
 * those, tries the edit on a copy and writes it to the preferences; then publish() replaces the
 * bindings and tells the observers. restoreDefaults() ends in the same publish().
 */
#include "Shortcuts/ShortcutPreferences.h"

#include "Input/ShortcutLabels.h"
#include "Menus/StatusMenuText.h"
#include "Support/DecimalText.h"

namespace orvane {

namespace {

using platform::PlistValue;
using platform::Preferences;

// Takes a boolean as it is and a nonzero number as true; a missing value or another type is false.
bool isTrue(const PlistValue* value) {
    if (!value) return false;
    if (const bool* flag = value->boolean()) return *flag;
    if (auto number = value->number()) return *number != 0;
    return false;
}

}  // namespace

ShortcutPreferences::ShortcutPreferences(platform::Preferences& defaults, platform::EventTaps* taps)
    : defaults_(defaults), taps_(taps) {
    std::optional<std::string_view> data;
    const auto stored = defaults_.get(Preferences::ownDomain, key);
    // Declared outside the block because data is a view into it and has to stay valid until
    // fromData has read it. Without stored bytes, data stays empty.
    std::string text;
    if (stored) {
        if (const auto* bytes = stored->data()) {
            text.assign(bytes->begin(), bytes->end());
            data = text;
        }
    }
    bindings_ = KeyboardBindings::fromData(data);
    refresh();
}

void ShortcutPreferences::refresh() {
    const auto entries = taps_ ? taps_->copySymbolicHotKeys() : std::nullopt;
    if (!entries) {
        // Unset means the list could not be read, which differs from an empty set: read, with
        // nothing reserved.
        reserved_.reset();
        return;
    }
    std::set<Chord> kept;
    for (const PlistValue& entry : *entries) {
        if (!entry.dict()) continue;
        if (!isTrue(entry.find("kHISymbolicHotKeyEnabled"))) continue;
        const PlistValue* code = entry.find("kHISymbolicHotKeyCode");
        const PlistValue* modifiers = entry.find("kHISymbolicHotKeyModifiers");
        // An entry without an integer code and integer modifiers is skipped on its own, and the
        // rest still count.
        if (!code || !code->integer() || !modifiers || !modifiers->integer()) continue;
        kept.insert({*code->integer(), ShortcutLabels::modifiersFromCarbon(*modifiers->integer())});
    }
    reserved_ = std::move(kept);
}

Result<void, ShortcutPreferences::Conflict> ShortcutPreferences::apply(Action action,
                                                                       std::optional<Chord> chord) {
    refresh();
    // Working on a copy leaves the current bindings and the stored value as they were when the
    // edit is refused.
    KeyboardBindings edited = bindings_;
    // When the system's list is unknown, the edit is checked against an empty set of reserved
    // chords.
    auto assigned = edited.assign(action, chord, reserved_ ? *reserved_ : std::set<Chord>{});
    if (!assigned) return assigned;
    auto encoded = encodeJSON(edited);
    // Every binding is made of integers: the encoding cannot fail, and if it did the edit
    // would be refused as unsupported.
    if (!encoded) return Failure{Conflict{Conflict::Invalid{}}};
    defaults_.set(Preferences::ownDomain, key,
                  PlistValue(platform::PlistData(encoded->begin(), encoded->end())));
    defaults_.synchronize(Preferences::ownDomain);
    publish(std::move(edited));
    return {};
}

void ShortcutPreferences::restoreDefaults() {
    defaults_.set(Preferences::ownDomain, key, std::nullopt);
    defaults_.synchronize(Preferences::ownDomain);
    publish(KeyboardBindings());
    refresh();
}

void ShortcutPreferences::configure(platform::MenuItem& item, Action action,
                                    std::optional<std::string_view> digit) const {
    // Cleared first, so an action without a chord, or a digit that gives no key, leaves no stale
    // shortcut on the item.
    item.keyEquivalent.clear();
    item.keyEquivalentModifierMask = 0;
    const auto chord = bindings_.binding(action);
    if (!chord) return;
    // With a digit, the binding supplies just the modifiers and the digit becomes the key,
    // whatever key code the chord has.
    if (digit) {
        const auto key = StatusMenuText::workspaceDigit(*digit);
        if (!key) return;
        item.keyEquivalent = *key;
    } else {
        // The arrow keys get private-use code points; other keys use their label.
        switch (chord->code) {
            case KeyboardBindings::leftArrow:
                item.keyEquivalent = "\uF702";
                break;
            case KeyboardBindings::rightArrow:
                item.keyEquivalent = "\uF703";
                break;
            case KeyboardBindings::downArrow:
                item.keyEquivalent = "\uF701";
                break;
            case KeyboardBindings::upArrow:
                item.keyEquivalent = "\uF700";
                break;
            default: {
                std::string text = ShortcutLabels::label(chord->code);
                for (char& c : text)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                item.keyEquivalent = text;
            }
        }
    }
    item.keyEquivalentModifierMask = ShortcutLabels::eventFlags(chord->modifiers);
}

// The returned subscription erases the entry by its id. It captures this, so the weak token is
// checked first and observers_ is left alone once the token has expired.
platform::Subscription ShortcutPreferences::observe(std::function<void()> changed) {
    const std::uint64_t id = nextObserver_++;
    observers_.emplace(id, std::move(changed));
    return platform::Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) observers_.erase(id);
    });
}

void ShortcutPreferences::publish(KeyboardBindings bindings) {
    // Replaced before the calls, so an observer that reads the bindings sees the new ones.
    bindings_ = std::move(bindings);
    // An observer may end its own registration while told.
    const auto observers = observers_;
    // Because this walks the copy, an observer removed during the round can still be called in it,
    // and one added waits for the next change.
    for (const auto& [id, changed] : observers)
        if (changed) changed();
}

std::string ShortcutPreferences::label(std::int64_t code) {
    return ShortcutLabels::label(code);
}

std::string ShortcutPreferences::symbols(std::int64_t modifiers) {
    return ShortcutLabels::symbols(modifiers);
}

}  // namespace orvane
