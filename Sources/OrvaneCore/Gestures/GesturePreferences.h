#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Gestures/GestureOwnership.h"

namespace orvane {

/// Where `GestureOwnership` keeps its record and finds the system's gesture preferences.
/// Every operation may fail with an error of the store's own (origin `store`), which the
/// ownership passes on unchanged. An implementation used by `enabled` must allow reads on
/// any thread while another thread writes.
class GesturePreferences {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Key = GestureOwnership::Key;
    using Value = GestureOwnership::Value;
    template <class T>
    using Outcome = GestureOwnership::Outcome<T>;

    virtual ~GesturePreferences() = default;

    /// The stored record's bytes; none when no record was ever saved.
    virtual Outcome<std::optional<Bytes>> load() = 0;
    virtual Outcome<void> save(const Bytes& data) = 0;
    /// The current value of one key.
    virtual Outcome<Value> read(Key key) = 0;
    /// Gives the key a value; `unset` removes it.
    virtual Outcome<void> write(const Value& value, Key key) = 0;
    /// Keeps the bytes of a record that cannot be decoded beside the record, so that
    /// replacing the record loses nothing a person may want to look at.
    virtual Outcome<void> setAsideUnreadable(const Bytes& data) = 0;
};

}  // namespace orvane
