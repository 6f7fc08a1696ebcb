#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Support/Result.h"

namespace orvane {

class GesturePreferences;

/// The platform-free core of taking the system's four-finger gestures over: which gesture
/// preferences are switched off, to which values and in which order, and the journal that
/// lets an interrupted takeover be undone at the next launch. The journal (the ownership
/// record) is always saved before the first preference changes, and an undo leaves alone any
/// key the user changed meanwhile.
///
/// It keeps no state of its own: every operation reads the record afresh from the store, and
/// copies share the store. The writing operations (`claim`, `release`, `quit`, `start`) must
/// run one at a time; `enabled` only reads and may run on any thread beside them, seeing the
/// record from before or after a concurrent save.
class GestureOwnership {
  public:
    /// The system's gesture preferences a takeover may switch, in the order a snapshot reads
    /// them. The two three-finger keys belong to a takeover only with three-finger drag on.
    enum class Key {
        vertical,
        horizontal,
        bluetoothVertical,
        bluetoothHorizontal,
        globalVertical,
        globalHorizontal,
        threeVertical,
        threeHorizontal,
        missionControl,
        expose,
    };
    static constexpr std::size_t keyCount = 10;
    static const std::array<Key, keyCount>& allKeys();
    static std::string_view rawValue(Key key);
    static std::optional<Key> keyFromRawValue(std::string_view text);

    /// The value one preference holds. `unsupported` (a floating-point number or anything
    /// that is not a number) can be read but is never written; writing `unset` removes the
    /// preference.
    struct Value {
        struct Unset {
            bool operator==(const Unset&) const = default;
        };
        struct Boolean {
            bool value = false;
            bool operator==(const Boolean&) const = default;
        };
        struct Integer {
            std::int64_t value = 0;
            bool operator==(const Integer&) const = default;
        };
        struct Unsupported {
            bool operator==(const Unsupported&) const = default;
        };
        std::variant<Unset, Boolean, Integer, Unsupported> held;

        static Value unset() { return {Unset{}}; }
        static Value boolean(bool value) { return {Boolean{value}}; }
        static Value integer(std::int64_t value) { return {Integer{value}}; }
        static Value unsupported() { return {Unsupported{}}; }
        bool operator==(const Value&) const = default;
        /// "unset", "boolean(true)", "integer(0)", "unsupported".
        std::string description() const;
    };

    /// The user's own values of the keys a takeover concerns, one entry per key.
    using Snapshot = std::map<Key, Value>;

    /// Why an operation failed. `description` is what the log shows: the case name of the
    /// ownership's own failures ("changed", "unsupported", "pendingRecovery") and of the
    /// store's, or why the record could not be read.
    struct Error {
        enum class Origin {
            ownership,  ///< a rule of the takeover refused
            store,      ///< the store failed
            record,     ///< the stored record is no record (undecodable)
        };
        Origin origin = Origin::store;
        std::string description;
        bool operator==(const Error&) const = default;
    };
    template <class T>
    using Outcome = Result<T, Error>;

    /// The value a takeover gives a key: integer 0 for a swipe key, false for the two Dock
    /// keys. A key holding it is claimed.
    static Value target(Key key);

    explicit GestureOwnership(std::shared_ptr<GesturePreferences> store);

    /// Whether the program may act on four-finger swipes: the record is `active`, or there is
    /// none and the built-in trackpad's two four-finger keys read integer 0 (checked in that
    /// order, the second only when the first holds). Reads no key for any other record.
    Outcome<bool> enabled() const;
    /// What the settings toggle shows: true for `active` and `recovering`, false for `paused`
    /// and `off`, `enabled()` when there is no record.
    Outcome<bool> selected() const;
    /// Takes the gestures over with a fresh snapshot; refused with "pendingRecovery" while a
    /// takeover or an undo is pending.
    Outcome<void> claim(bool drag) const;
    /// Gives the gestures back for good (the user's choice).
    ///
    /// A record that cannot be decoded is set aside beside the record, every key that still
    /// holds its claimed value is given back as unset (the system's default), and the record
    /// becomes `off`: the user's give-back is the one way out of an unreadable record.
    Outcome<void> release() const;
    /// Gives the gestures back at the end of a run, pausing the takeover when every key is
    /// still claimed, so that the next launch takes over again.
    Outcome<void> quit() const;
    /// Settles the record at launch: gives back what a run that did not quit left claimed,
    /// or takes over again after a clean quit when nothing changed meanwhile. `drag` is
    /// asked at most once, only for a paused record.
    Outcome<void> start(const std::function<Outcome<bool>()>& drag) const;

  private:
    /// The ownership's own failures (named so as not to hide `orvane::Failure`).
    enum class Refusal { changed, unsupported, pendingRecovery };
    static Error refusal(Refusal refusal);
    struct Record;

    Outcome<std::optional<Record>> record() const;
    Outcome<void> save(const Record& record) const;
    Outcome<Snapshot> snapshot(bool drag) const;
    Outcome<void> apply(const Snapshot& snapshot) const;
    Outcome<void> restore(const Snapshot& snapshot, bool resume) const;
    Outcome<bool> builtInKeysClaimed() const;

    std::shared_ptr<GesturePreferences> store_;
};

}  // namespace orvane
