/*
 * Takes over gesture settings in a store and gives them back later, keeping a journal so that a
 * takeover can be undone after a crash. A claim reads the current values and passes them to apply,
 * which saves an active record before it writes a key. Release, quit and start load that record
 * and give its values back through restore, which leaves the journal off, paused or recovering.
 * This state lives in the store rather than in the object, so these calls begin by loading the
 * record, and only release goes on when it cannot be decoded.
 */
#include "Gestures/GestureOwnership.h"

#include <string>
#include <utility>

#include "Codec/JSONCodec.h"
#include "Gestures/GesturePreferences.h"
#include "Support/Overloaded.h"

namespace orvane {

namespace {

using Key = GestureOwnership::Key;
using Value = GestureOwnership::Value;
using Snapshot = GestureOwnership::Snapshot;
using Error = GestureOwnership::Error;
using Bytes = GesturePreferences::Bytes;

// A name's position is its Key's numeric value: rawValue indexes the table and keyFromRawValue
// casts the index back. The order must match the enumerators, and the texts are stored in the
// journal, so renaming one makes older records unreadable.
constexpr std::array<std::string_view, GestureOwnership::keyCount> keyNames{
    "vertical",       "horizontal",       "bluetoothVertical", "bluetoothHorizontal",
    "globalVertical", "globalHorizontal", "threeVertical",     "threeHorizontal",
    "missionControl", "expose",
};

// The order follows the alternatives of Value's variant: writeValue looks names up by
// held.index(), and readGestureValue switches on the same position.
constexpr std::array<std::string_view, 4> valueCaseNames{"unset", "boolean", "integer",
                                                         "unsupported"};
// The order follows Record::Case, since encoded and decode cast between the enumerator and the
// index.
constexpr std::array<std::string_view, 4> recordCaseNames{"off", "active", "paused", "recovering"};
/// The member that holds a case's payload.
constexpr std::string_view payloadKey = "_0";

// Writes an object with one member named after the case: integer 2 becomes {"integer":{"_0":2}},
// and unset becomes {"unset":{}}.
void writeValue(JSONWriter& writer, const Value& value) {
    writer.beginObject();
    writer.key(valueCaseNames[value.held.index()]);
    writer.beginObject();
    std::visit(Overloaded{
                   [&](const Value::Boolean& flag) {
                       writer.key(payloadKey);
                       writer.value(flag.value);
                   },
                   [&](const Value::Integer& number) {
                       writer.key(payloadKey);
                       writer.value(static_cast<int64_t>(number.value));
                   },
                   [](const auto&) {},
               },
               value.held);
    writer.endObject();
    writer.endObject();
}

/// The payload object of a variant's case; a payload of another kind fails.
JSONReader casePayload(const JSONReader& reader, std::size_t& index,
                       const std::array<std::string_view, 4>& names) {
    if (!reader.isObject()) reader.fail("expected an object");
    auto [found, payload] = readVariantCase(reader, names);
    if (!payload.isObject()) payload.fail("expected an object");
    index = found;
    return payload;
}

// The case name is added to the decode path, so a bad payload is reported under the case it
// belongs to.
Value readGestureValue(const JSONReader& reader) {
    std::size_t index = 0;
    JSONReader payload = casePayload(reader, index, valueCaseNames);
    return withDecodePath(valueCaseNames[index], [&]() -> Value {
        switch (index) {
            case 0:
                return Value::unset();
            case 1:
                return Value::boolean(readMember<bool>(payload, payloadKey));
            case 2:
                return Value::integer(readMember<int64_t>(payload, payloadKey));
            default:
                return Value::unsupported();
        }
    });
}

/// A flat array alternating a key's raw value and its value, in any order.
void writeSnapshot(JSONWriter& writer, const Snapshot& snapshot) {
    writer.beginArray();
    for (const auto& [key, value] : snapshot) {
        writer.value(GestureOwnership::rawValue(key));
        writeValue(writer, value);
    }
    writer.endArray();
}

Snapshot readSnapshot(const JSONReader& reader) {
    if (!reader.isArray()) reader.fail("expected an array");
    const std::size_t count = reader.size();
    // Elements are read in pairs, so an odd count would leave a key without its value.
    if (count % 2 != 0) reader.fail("a snapshot needs an even number of elements");
    Snapshot snapshot;
    for (std::size_t index = 0; index < count; index += 2) {
        const JSONReader keyReader = reader.element(index);
        const JSONReader valueReader = reader.element(index + 1);
        const Key key = withDecodePath(indexSegment(index), [&] {
            const std::string text = keyReader.string();
            auto found = GestureOwnership::keyFromRawValue(text);
            if (!found) keyReader.fail("\"" + text + "\" is not a gesture key");
            return *found;
        });
        // A key listed twice keeps its last value.
        snapshot.insert_or_assign(key, withDecodePath(indexSegment(index + 1), [&] {
                                      return readGestureValue(valueReader);
                                  }));
    }
    return snapshot;
}

// A failed read is passed on as a failure, not reported as false.
GestureOwnership::Outcome<bool> holdsInteger0(GesturePreferences& store, Key key) {
    auto value = store.read(key);
    if (!value) return Failure{value.error()};
    return *value == Value::integer(0);
}

}  // namespace

// The journal: what a takeover changed and what is still to be given back.
struct GestureOwnership::Record {
    enum class Case { off, active, paused, recovering };
    Case state = Case::off;
    /// The values before the takeover (`active`, `paused`) or still to give back
    /// (`recovering`); empty for `off`.
    Snapshot snapshot;

    // An active record whose vertical key held 2 becomes
    // {"active":{"_0":["vertical",{"integer":{"_0":2}}]}}; off has an empty payload.
    Bytes encoded() const {
        JSONWriter writer;
        writer.beginObject();
        writer.key(recordCaseNames[static_cast<std::size_t>(state)]);
        writer.beginObject();
        if (state != Case::off) {
            writer.key(payloadKey);
            writeSnapshot(writer, snapshot);
        }
        writer.endObject();
        writer.endObject();
        // Every text written is one of the fixed ASCII names: rendering cannot fail.
        auto text = writer.render(JSONStyle::compact());
        return Bytes(text->begin(), text->end());
    }

    static Result<Record, DecodeError> decode(const Bytes& data) {
        auto document = JSONDocument::parse(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        if (!document) return Failure{document.error()};
        // The readers report a problem by throwing DecodeFailure, which is turned into an error
        // result here so that callers handle one kind of failure.
        try {
            std::size_t index = 0;
            JSONReader payload = casePayload(document->root(), index, recordCaseNames);
            Record record{static_cast<Case>(index), {}};
            if (record.state != Case::off)
                record.snapshot = withDecodePath(recordCaseNames[index], [&] {
                    return withDecodePath(
                        payloadKey, [&] { return readSnapshot(payload.required(payloadKey)); });
                });
            return record;
        } catch (const DecodeFailure& failure) {
            return Failure{DecodeError{decodePathText(failure), failure.message}};
        }
    }
};

const std::array<Key, GestureOwnership::keyCount>& GestureOwnership::allKeys() {
    // snapshot and the fallback in release walk this list, so a key left out of it would be
    // neither taken over nor handed back.
    static constexpr std::array<Key, keyCount> keys{
        Key::vertical,          Key::horizontal,
        Key::bluetoothVertical, Key::bluetoothHorizontal,
        Key::globalVertical,    Key::globalHorizontal,
        Key::threeVertical,     Key::threeHorizontal,
        Key::missionControl,    Key::expose,
    };
    return keys;
}

std::string_view GestureOwnership::rawValue(Key key) {
    return keyNames[static_cast<std::size_t>(key)];
}

std::optional<Key> GestureOwnership::keyFromRawValue(std::string_view text) {
    for (std::size_t index = 0; index < keyNames.size(); ++index)
        if (keyNames[index] == text) return static_cast<Key>(index);
    return std::nullopt;
}

std::string GestureOwnership::Value::description() const {
    return std::visit(
        Overloaded{
            [](const Unset&) { return std::string("unset"); },
            [](const Boolean& flag) {
                return std::string(flag.value ? "boolean(true)" : "boolean(false)");
            },
            [](const Integer& number) { return "integer(" + std::to_string(number.value) + ")"; },
            [](const Unsupported&) { return std::string("unsupported"); },
        },
        held);
}

// The value a key holds while claimed. apply writes it, and restore takes a key that no longer
// holds it as changed by someone else.
Value GestureOwnership::target(Key key) {
    if (key == Key::missionControl || key == Key::expose) return Value::boolean(false);
    return Value::integer(0);
}

GestureOwnership::Error GestureOwnership::refusal(Refusal refusal) {
    static constexpr std::array<std::string_view, 3> names{"changed", "unsupported",
                                                           "pendingRecovery"};
    return Error{Error::Origin::ownership, std::string(names[static_cast<std::size_t>(refusal)])};
}

GestureOwnership::GestureOwnership(std::shared_ptr<GesturePreferences> store)
    : store_(std::move(store)) {}

// Callers must tell three results apart: a failure, a success without a value when nothing is
// stored, and a decoded record. A decoding error gets the origin record, which release looks for.
auto GestureOwnership::record() const -> Outcome<std::optional<Record>> {
    auto data = store_->load();
    if (!data) return Failure{data.error()};
    if (!*data) return std::optional<Record>{};
    auto decoded = Record::decode(**data);
    if (!decoded) return Failure{Error{Error::Origin::record, decoded.error().description()}};
    return std::optional<Record>{std::move(decoded).value()};
}

GestureOwnership::Outcome<void> GestureOwnership::save(const Record& record) const {
    return store_->save(record.encoded());
}

// The second key is read only when the first holds integer 0; a failure or false from the first is
// the answer.
GestureOwnership::Outcome<bool> GestureOwnership::builtInKeysClaimed() const {
    auto vertical = holdsInteger0(*store_, Key::vertical);
    if (!vertical || !*vertical) return vertical;
    return holdsInteger0(*store_, Key::horizontal);
}

GestureOwnership::Outcome<bool> GestureOwnership::enabled() const {
    auto found = record();
    if (!found) return Failure{found.error()};
    // Without a journal the keys alone decide. With an active one they must still hold the claimed
    // values, so a key changed since then makes this false.
    if (!*found || (*found)->state == Record::Case::active) return builtInKeysClaimed();
    return false;
}

GestureOwnership::Outcome<bool> GestureOwnership::selected() const {
    auto found = record();
    if (!found) return Failure{found.error()};
    if (!*found) return builtInKeysClaimed();
    const Record::Case state = (*found)->state;
    // Recovering counts as selected although enabled is false for it; paused counts as neither.
    return state == Record::Case::active || state == Record::Case::recovering;
}

GestureOwnership::Outcome<void> GestureOwnership::claim(bool drag) const {
    auto found = record();
    if (!found) return Failure{found.error()};
    // Claiming again now would record the claimed values as the ones to give back and lose the
    // earlier ones. An off or paused record holds nothing taken, so it may be replaced.
    if (*found &&
        ((*found)->state == Record::Case::active || (*found)->state == Record::Case::recovering))
        return Failure{refusal(Refusal::pendingRecovery)};
    auto taken = snapshot(drag);
    if (!taken) return Failure{taken.error()};
    return apply(*taken);
}

GestureOwnership::Outcome<void> GestureOwnership::release() const {
    auto found = record();
    if (!found) {
        // Only a record that was loaded but not decoded goes on. After any other failure the
        // stored record may still be good, so nothing is changed.
        if (found.error().origin != Error::Origin::record) return Failure{found.error()};
        // Nothing says what the unreadable record had taken over: every key that still holds
        // its claimed value goes back to the system's default.
        auto data = store_->load();
        if (!data) return Failure{data.error()};
        if (*data) {
            // The unreadable bytes are put aside first, because restore saves a new record at its
            // end. If that fails, no key has been touched yet.
            if (auto kept = store_->setAsideUnreadable(**data); !kept) return kept;
        }
        Snapshot everyKey;
        for (Key key : allKeys()) everyKey.emplace(key, Value::unset());
        return restore(everyKey, false);
    }
    if (*found &&
        ((*found)->state == Record::Case::active || (*found)->state == Record::Case::recovering))
        return restore((*found)->snapshot, false);
    // Nothing is held here, but saving off also discards a paused takeover, so the next start does
    // not resume it.
    return save(Record{Record::Case::off, {}});
}

GestureOwnership::Outcome<void> GestureOwnership::quit() const {
    auto found = record();
    if (!found) return Failure{found.error()};
    if (!*found) return {};
    switch ((*found)->state) {
        case Record::Case::active:
            // Asks restore for a paused record, which start can turn into a takeover again. A
            // recovering one only finishes giving back and is not resumed.
            return restore((*found)->snapshot, true);
        case Record::Case::recovering:
            return restore((*found)->snapshot, false);
        default:
            return {};
    }
}

GestureOwnership::Outcome<void> GestureOwnership::start(
    const std::function<Outcome<bool>()>& drag) const {
    auto found = record();
    if (!found) return Failure{found.error()};
    if (!*found) return {};
    const Record& stored = **found;
    switch (stored.state) {
        case Record::Case::off:
            return {};
        case Record::Case::active:
        case Record::Case::recovering:
            // An active record found here was not closed by quit, so its values are given back
            // rather than claimed again.
            return restore(stored.snapshot, false);
        case Record::Case::paused: {
            // The callback runs only for a paused record, so its failure cannot block the other
            // cases.
            auto flag = drag();
            if (!flag) return Failure{flag.error()};
            auto fresh = snapshot(*flag);
            if (!fresh) return Failure{fresh.error()};
            // The takeover resumes only if the same keys hold the same values as before it. If
            // vertical was recorded as 2 and now reads 1, the journal goes to off and no key is
            // written; a different drag flag changes the set of keys and has the same effect.
            if (*fresh == stored.snapshot) return apply(stored.snapshot);
            return save(Record{Record::Case::off, {}});
        }
    }
    return {};
}

auto GestureOwnership::snapshot(bool drag) const -> Outcome<Snapshot> {
    Snapshot taken;
    for (Key key : allKeys()) {
        // Without drag these two keys stay out of the snapshot, so apply does not write them and
        // restore does not visit them.
        if (!drag && (key == Key::threeVertical || key == Key::threeHorizontal)) continue;
        auto value = store_->read(key);
        if (!value) return Failure{value.error()};
        taken.emplace(key, std::move(value).value());
    }
    return taken;
}

GestureOwnership::Outcome<void> GestureOwnership::apply(const Snapshot& snapshot) const {
    // The whole snapshot is checked before the first save or write, so this refusal leaves the
    // journal and the keys as they were.
    for (const auto& [key, before] : snapshot)
        if (before == Value::unsupported()) return Failure{refusal(Refusal::unsupported)};
    // The journal goes first: a crash from here on leaves a record the next launch undoes.
    if (auto saved = save(Record{Record::Case::active, snapshot}); !saved) return saved;
    Snapshot touched;
    std::optional<Error> failed;
    for (const auto& [key, before] : snapshot) {
        // A key already at its target needs no write, and restore has nothing to put back for it.
        if (before == target(key)) continue;
        auto now = store_->read(key);
        if (!now) {
            failed = now.error();
            break;
        }
        // The value may have moved since the snapshot was read. Overwriting it would lose the
        // newer value, as the journal holds only the older one.
        if (*now != before) {
            failed = refusal(Refusal::changed);
            break;
        }
        // Entered before the write, so that a key whose write reports failure is also checked
        // during the rollback; restore writes to it only if it holds the target.
        touched.emplace(key, before);
        if (auto written = store_->write(target(key), key); !written) {
            failed = written.error();
            break;
        }
    }
    if (!failed) return {};
    // Rolls back the keys touched so far and replaces the active record with off or recovering. If
    // the rollback itself fails, its error is returned instead of the one that caused it.
    if (auto undone = restore(touched, false); !undone) return undone;
    return Failure{*failed};
}

// Gives back each key that still holds its target. With 2 recorded and a target of 0, a key
// reading 0 gets 2 again, while one reading 1 stays at 1. A failing key does not stop the others.
GestureOwnership::Outcome<void> GestureOwnership::restore(const Snapshot& snapshot,
                                                          bool resume) const {
    // Only keys that could not be read or written go into the recovering record, so a retry leaves
    // the settled ones alone.
    Snapshot failedKeys;
    std::optional<Error> lastFailure;
    bool clean = true;
    for (const auto& [key, before] : snapshot) {
        auto now = store_->read(key);
        if (!now) {
            failedKeys.insert_or_assign(key, before);
            lastFailure = now.error();
            continue;
        }
        // A key the user changed while it was claimed stays as the user set it.
        if (*now != target(key)) {
            // One changed key is enough to end in off instead of paused, even when resume was
            // asked for.
            clean = false;
            continue;
        }
        if (before == target(key)) continue;
        if (auto written = store_->write(before, key); !written) {
            failedKeys.insert_or_assign(key, before);
            lastFailure = written.error();
        }
    }
    if (lastFailure) {
        if (auto saved = save(Record{Record::Case::recovering, failedKeys}); !saved) return saved;
        return Failure{*lastFailure};
    }
    // The paused record keeps the full snapshot, including keys that needed no write, because
    // start compares all of it with fresh values.
    if (resume && clean) return save(Record{Record::Case::paused, snapshot});
    return save(Record{Record::Case::off, {}});
}

}  // namespace orvane
