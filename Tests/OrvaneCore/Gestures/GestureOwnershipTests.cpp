/*
 * Checks how GestureOwnership takes over gesture settings, gives them back and recovers from
 * failures, using a store in memory. A test seeds a Backing with a record and key values, runs an
 * operation, and compares the result, the record, the values and the logged writes. The record
 * works as a journal: it is saved as active, with the old values, before the first key is written,
 * so a later start can undo an interrupted takeover. Because the Backing is shared, a second store
 * over it plays the next process.
 */
#include "Gestures/GestureOwnership.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Gestures/GesturePreferences.h"

namespace orvane {
namespace {

using Key = GestureOwnership::Key;
using Value = GestureOwnership::Value;
using Snapshot = GestureOwnership::Snapshot;
using Error = GestureOwnership::Error;
using Bytes = GesturePreferences::Bytes;
template <class T>
using Outcome = GestureOwnership::Outcome<T>;

/// What survives a process: the record, the keys' values and the set-aside bytes.
struct Backing {
    // Without a value no record was ever saved, which load reports as a success without bytes and
    // not as a failure.
    std::optional<std::string> record;
    std::map<Key, Value> values;  ///< a key missing here is unset
    // Stays empty until setAsideUnreadable is called, so a test can tell that the old bytes were
    // kept.
    std::optional<std::string> unreadable;
};

/// A store over a backing that can fail any operation or key, stop answering after a number
/// of operations (a crash), and change a key right after it was first read (the user in the
/// system's settings). It logs every read and write.
class MemoryStore final : public GesturePreferences {
  public:
    // Shares the backing, so the values outlive the store and can be looked at or handed to
    // another one.
    explicit MemoryStore(std::shared_ptr<Backing> backing) : backing_(std::move(backing)) {}

    // Reads or writes of these keys fail each time until the test takes the key out of the set.
    std::set<Key> failingReads, failingWrites;
    /// Writes that fail by their log line ("vertical=integer(2)").
    std::set<std::string> failingLines;
    // These fail the record's load or save alone; the keys can still be read and written.
    bool failingLoad = false, failingSave = false;
    /// Operations answered before every later one fails.
    std::optional<int> operationsLeft;
    // Each entry is used up by the first read of its key.
    std::map<Key, Value> changeAfterFirstRead;
    // Holds reads and writes of keys only; loading, saving and setting aside the record leave no
    // line.
    std::vector<std::string> log;

    Outcome<std::optional<Bytes>> load() override {
        // In each operation answers() is asked first, so even an operation that then fails by a
        // flag uses up one of those left.
        if (!answers() || failingLoad) return Failure{storeError("loadFailed")};
        if (!backing_->record) return std::optional<Bytes>{};
        return std::optional<Bytes>{Bytes(backing_->record->begin(), backing_->record->end())};
    }
    Outcome<void> save(const Bytes& data) override {
        if (!answers() || failingSave) return Failure{storeError("saveFailed")};
        // The record is replaced in one step or, on failure, left as it was; a half-written record
        // does not occur.
        backing_->record = std::string(data.begin(), data.end());
        return {};
    }
    Outcome<Value> read(Key key) override {
        // Logged before the failure checks, so an attempt that fails shows in the log too.
        log.push_back("read " + std::string(GestureOwnership::rawValue(key)));
        if (!answers() || failingReads.count(key)) return Failure{storeError("readFailed")};
        // Fetched before the change below is applied: this read returns the old value and the next
        // one sees the new.
        Value value = current(key);
        if (auto change = changeAfterFirstRead.find(key); change != changeAfterFirstRead.end()) {
            set(key, change->second);
            // Erasing the entry makes the change happen once, so a later write to the key is not
            // overridden again.
            changeAfterFirstRead.erase(change);
        }
        return value;
    }
    Outcome<void> write(const Value& value, Key key) override {
        // The line has the form "vertical=integer(2)", which both failingLines and the expected
        // write lists rely on.
        log.push_back(std::string(GestureOwnership::rawValue(key)) + "=" + value.description());
        if (!answers() || failingWrites.count(key)) return Failure{storeError("writeFailed")};
        // Matching the whole line lets a key accept one value and refuse another, such as taking
        // the claim but failing the undo.
        if (failingLines.count(log.back())) return Failure{storeError("lineFailed")};
        set(key, value);
        return {};
    }
    // Leaves the record itself alone; the caller has to save a new one afterwards.
    Outcome<void> setAsideUnreadable(const Bytes& data) override {
        if (!answers()) return Failure{storeError("setAsideFailed")};
        backing_->unreadable = std::string(data.begin(), data.end());
        return {};
    }

    // Failed attempts are included, since they are logged like the others; the order is that of
    // the calls.
    std::vector<std::string> writes() const {
        std::vector<std::string> written;
        for (const auto& line : log)
            if (line.rfind("read ", 0) != 0) written.push_back(line);
        return written;
    }

  private:
    static Error storeError(std::string name) { return Error{Error::Origin::store, name}; }
    // Counts down when a limit is set. With 2 left, two operations are answered and each one after
    // them fails.
    bool answers() {
        if (!operationsLeft) return true;
        // Zero is never passed, so once the store has stopped answering it stays that way.
        if (*operationsLeft == 0) return false;
        --*operationsLeft;
        return true;
    }
    Value current(Key key) const {
        auto found = backing_->values.find(key);
        // A key without an entry reads as unset, the counterpart of set, which erases the entry
        // when unset is written.
        return found == backing_->values.end() ? Value::unset() : found->second;
    }
    void set(Key key, const Value& value) {
        // Unset is never stored as a value, so comparing whole maps also shows whether a key was
        // removed again.
        if (value == Value::unset())
            backing_->values.erase(key);
        else
            backing_->values.insert_or_assign(key, value);
    }

    std::shared_ptr<Backing> backing_;
};

/// The user's own gesture settings before any takeover, three-finger drag off: two keys the
/// user never set.
Snapshot userValues() {
    // None of these equals its key's claimed value, so a full takeover has to write all eight. The
    // two three-finger keys are left out because drag is off.
    return {
        {Key::vertical, Value::integer(2)},          {Key::horizontal, Value::integer(2)},
        {Key::bluetoothVertical, Value::unset()},    {Key::bluetoothHorizontal, Value::unset()},
        {Key::globalVertical, Value::integer(2)},    {Key::globalHorizontal, Value::integer(2)},
        {Key::missionControl, Value::boolean(true)}, {Key::expose, Value::boolean(true)},
    };
}

/// Every key of the snapshot at its claimed value.
std::map<Key, Value> claimed(const Snapshot& snapshot) {
    // Keys the user never set get an entry too, since a takeover writes them as well.
    std::map<Key, Value> values;
    for (const auto& [key, value] : snapshot) values.emplace(key, GestureOwnership::target(key));
    return values;
}

std::map<Key, Value> withoutUnset(const Snapshot& snapshot) {
    std::map<Key, Value> values;
    // Drops the unset keys to match the backing, where such a key has no entry.
    for (const auto& [key, value] : snapshot)
        if (value != Value::unset()) values.emplace(key, value);
    return values;
}

/// The record's JSON text for a case and snapshot, as the tests expect to find it stored.
std::string recordText(const std::string& caseName, const Snapshot& snapshot) {
    // This case carries no snapshot, so the argument is ignored.
    if (caseName == "off") return R"({"off":{}})";
    // The ordered type keeps members as inserted; the result is compared as exact text, so the
    // order matters.
    nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
    // Keys and values alternate in one flat array, as in ["vertical",{"integer":{"_0":2}}].
    for (const auto& [key, value] : snapshot) {
        pairs.push_back(std::string(GestureOwnership::rawValue(key)));
        nlohmann::ordered_json payload = nlohmann::ordered_json::object();
        std::string name;
        // Each held type gives its case name; only booleans and integers put a "_0" into the
        // payload, the others keep an empty object.
        std::visit(
            [&](const auto& held) {
                using Case = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Case, Value::Unset>) name = "unset";
                if constexpr (std::is_same_v<Case, Value::Unsupported>) name = "unsupported";
                if constexpr (std::is_same_v<Case, Value::Boolean>) {
                    name = "boolean";
                    payload["_0"] = held.value;
                }
                if constexpr (std::is_same_v<Case, Value::Integer>) {
                    name = "integer";
                    payload["_0"] = held.value;
                }
            },
            value.held);
        pairs.push_back(nlohmann::ordered_json{{name, payload}});
    }
    // Calling dump without an indent gives compact text, the form in which the record is expected
    // to be stored.
    return nlohmann::ordered_json{{caseName, {{"_0", pairs}}}}.dump();
}

std::string resultText(const Outcome<void>& outcome) {
    // A failure is shown by its description, so one string comparison covers both success and the
    // kind of error.
    return outcome ? "ok" : outcome.error().description;
}
std::string resultText(const Outcome<bool>& outcome) {
    // Asks for success first: the outcome's own truth means the call worked, not that the answer
    // was true.
    if (!outcome) return outcome.error().description;
    return *outcome ? "true" : "false";
}

struct Fixture {
    // Members are initialised in the order declared: the store needs the backing, and the
    // ownership needs the store.
    std::shared_ptr<Backing> backing = std::make_shared<Backing>();
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>(backing);
    GestureOwnership ownership{store};
    int dragAsked = 0;

    // Passes the drag flag as a callback and counts the calls, so a test can see whether it was
    // asked for at all. The flag may itself be a failure.
    Outcome<void> start(Outcome<bool> drag = false) {
        return ownership.start([this, drag] {
            ++dragAsked;
            return drag;
        });
    }
    // "absent" is no valid JSON, so it cannot be mistaken for a stored record.
    std::string record() const { return backing->record.value_or("absent"); }
};

std::vector<std::string> writesOf(const std::map<Key, Value>& values) {
    std::vector<std::string> writes;
    // The map iterates in key order, the order in which a takeover is expected to write.
    for (const auto& [key, value] : values)
        writes.push_back(std::string(GestureOwnership::rawValue(key)) + "=" + value.description());
    return writes;
}

TEST(GestureOwnership, WhatEachOperationDoesByRecord) {
    const Snapshot user = userValues();
    // What remains after an undo that restored every key but vertical.
    const Snapshot stillToGive{{Key::vertical, Value::integer(2)}};
    std::map<Key, Value> afterFailedUndo = withoutUnset(user);
    // The desktop that goes with it: vertical still claimed at 0, the rest back at the user's
    // values.
    afterFailedUndo[Key::vertical] = Value::integer(0);

    struct Row {
        const char* name;
        std::optional<std::string> record;
        std::map<Key, Value> desktop;
    };
    // Each record is paired with the desktop it would have left behind, so the operations meet a
    // consistent state.
    const Row rows[] = {
        {"absent", std::nullopt, withoutUnset(user)},
        {"off", recordText("off", {}), withoutUnset(user)},
        {"active", recordText("active", user), claimed(user)},
        {"paused", recordText("paused", user), withoutUnset(user)},
        {"recovering", recordText("recovering", stillToGive), afterFailedUndo},
    };
    const std::vector<std::string> none;
    const std::vector<std::string> takeOver = writesOf(claimed(user));
    std::vector<std::string> giveBack;
    // Runs over the snapshot with its unset keys, because giving back a key the user never set is
    // a write of unset too.
    for (const auto& [key, value] : user) {
        giveBack.push_back(std::string(GestureOwnership::rawValue(key)) + "=" +
                           value.description());
    }
    const std::vector<std::string> giveBackVertical{"vertical=integer(2)"};
    const std::string active = recordText("active", user);
    const std::string paused = recordText("paused", user);
    const std::string off = recordText("off", {});

    struct Expected {
        std::string result;
        std::string record;  ///< "same": unchanged
        std::vector<std::string> writes;
    };
    // The order has to match the names below and the columns of the table; operationCount comes
    // last and gives their number.
    enum Operation { enabled, selected, claim, release, quit, start, operationCount };
    const char* operationNames[] = {"enabled", "selected", "claim", "release", "quit", "start"};
    const std::string same = "same";
    // Claim refuses while an active or recovering record still holds values to give back. Start
    // resumes only a paused takeover; on an active record it gives the keys back, as that record
    // shows the last run never quit. Quit on an active record gives them back too, but keeps the
    // snapshot as paused.
    const Expected table[][operationCount] = {
        // absent
        {{"false", same, none},
         {"false", same, none},
         {"ok", active, takeOver},
         {"ok", off, none},
         {"ok", same, none},
         {"ok", same, none}},
        // off
        {{"false", same, none},
         {"false", same, none},
         {"ok", active, takeOver},
         {"ok", off, none},
         {"ok", same, none},
         {"ok", same, none}},
        // active
        {{"true", same, none},
         {"true", same, none},
         {"pendingRecovery", same, none},
         {"ok", off, giveBack},
         {"ok", paused, giveBack},
         {"ok", off, giveBack}},
        // paused
        {{"false", same, none},
         {"false", same, none},
         {"ok", active, takeOver},
         {"ok", off, none},
         {"ok", same, none},
         {"ok", active, takeOver}},
        // recovering
        {{"false", same, none},
         {"true", same, none},
         {"pendingRecovery", same, none},
         {"ok", off, giveBackVertical},
         {"ok", off, giveBackVertical},
         {"ok", off, giveBackVertical}},
    };

    for (std::size_t row = 0; row < std::size(rows); ++row) {
        for (int operation = 0; operation < operationCount; ++operation) {
            // A new fixture for each cell, since most operations change the record and the values.
            Fixture f;
            f.backing->record = rows[row].record;
            f.backing->values = rows[row].desktop;
            std::string result;
            switch (operation) {
                case enabled:
                    result = resultText(f.ownership.enabled());
                    break;
                case selected:
                    result = resultText(f.ownership.selected());
                    break;
                case claim:
                    result = resultText(f.ownership.claim(false));
                    break;
                case release:
                    result = resultText(f.ownership.release());
                    break;
                case quit:
                    result = resultText(f.ownership.quit());
                    break;
                case start:
                    result = resultText(f.start());
                    break;
            }
            const Expected& expected = table[row][operation];
            const std::string where =
                std::string(rows[row].name) + " × " + operationNames[operation];
            EXPECT_EQ(result, expected.result) << where;
            // For "same" the record is compared with the one seeded for the row, or with "absent"
            // where none was.
            EXPECT_EQ(f.record(), expected.record == same ? rows[row].record.value_or("absent")
                                                          : expected.record)
                << where;
            // Compares order as well as content, so an extra write of an unchanged key fails the
            // cell.
            EXPECT_EQ(f.store->writes(), expected.writes) << where;
            // The three-finger-drag flag is asked for only where a paused takeover resumes.
            EXPECT_EQ(f.dragAsked, row == 3 && operation == start ? 1 : 0) << where;
        }
    }
}

TEST(GestureOwnership, RecordJSONForm) {
    // The pairs may come in any order; the record is written back compact, in key order.
    Fixture f;
    // The snapshot names two keys, so quitting touches just these and no other key.
    f.backing->record =
        R"({"active":{"_0":["expose",{"boolean":{"_0":true}},"vertical",{"integer":{"_0":1}}]}})";
    // Both keys hold their claimed values; if one did not, quit would store off instead of paused.
    f.backing->values = {{Key::vertical, Value::integer(0)}, {Key::expose, Value::boolean(false)}};
    ASSERT_TRUE(f.ownership.quit());
    // vertical now stands before expose although it was read after it.
    EXPECT_EQ(
        f.record(),
        R"({"paused":{"_0":["vertical",{"integer":{"_0":1}},"expose",{"boolean":{"_0":true}}]}})");
    EXPECT_EQ(f.backing->values, (std::map<Key, Value>{{Key::vertical, Value::integer(1)},
                                                       {Key::expose, Value::boolean(true)}}));

    // Readable variants: whole numbers written with a fraction, and the unit cases.
    for (
        const char* readable : {
            R"({"paused":{"_0":["vertical",{"integer":{"_0":1.0}}]}})",
            R"({"paused":{"_0":["bluetoothVertical",{"unset":{}},"vertical",{"unsupported":{}}]}})",
            R"({"off":{}})",
        }) {
        // The answer "false" proves that the record was decoded, because an undecodable one would
        // give an error text.
        Fixture g;
        g.backing->record = readable;
        EXPECT_EQ(resultText(g.ownership.enabled()), "false") << readable;
    }
}

TEST(GestureOwnership, AnUndecodableRecordFailsEveryOperationButRelease) {
    // Between them these break the outer object, the case name, the key list, the pairing and the
    // payload types.
    const char* malformed[] = {
        "{}",                                                        // no case member
        R"({"off":{},"active":{"_0":[]}})",                          // two
        R"({"resting":{}})",                                         // a case not listed
        R"({"active":{"_0":["fiveFinger",{"unset":{}}]}})",          // a key not listed
        R"({"active":{"_0":["vertical"]}})",                         // an odd array
        R"({"active":{"_0":["vertical",{"integer":{"_0":"0"}}]}})",  // wrong payload types
        R"({"active":{"_0":["vertical",{"integer":{"_0":1.5}}]}})",
        R"({"active":{"_0":["vertical",{"boolean":{"_0":0}}]}})",
        R"({"active":{"_0":["vertical",{"integer":{},"boolean":{"_0":true}}]}})",
        R"({"active":{"_0":{"vertical":{"unset":{}}}}})",
        R"({"active":{}})",
        R"({"off":[]})",
        R"({"active":{"_0":[7,{"unset":{}}]}})",
        "not json",
    };
    for (const char* text : malformed) {
        Fixture f;
        f.backing->record = text;
        // With the keys at their claimed values, treating the bad record as absent would make
        // enabled answer true, so the mistake would show.
        f.backing->values = claimed(userValues());
        // Both calls are made before the loop body runs for the first time.
        for (const auto& outcome : {f.ownership.enabled(), f.ownership.selected()}) {
            ASSERT_FALSE(outcome) << text;
            // The origin tells a record that cannot be decoded from a store that cannot be read.
            EXPECT_EQ(outcome.error().origin, Error::Origin::record) << text;
        }
        EXPECT_FALSE(f.ownership.claim(false)) << text;
        EXPECT_FALSE(f.ownership.quit()) << text;
        EXPECT_FALSE(f.start()) << text;
        // The text is left exactly as found, so a later release can still set it aside.
        EXPECT_EQ(f.record(), text);
        EXPECT_TRUE(f.store->writes().empty()) << text;
    }
}

TEST(GestureOwnership, ReleaseReplacesAnUndecodableRecord) {
    Fixture f;
    f.backing->record = R"({"active":{"_0":["vertical"]}})";
    // With no usable snapshot, only the current value tells a claimed key from one the user set: 0
    // is the claimed value of vertical, while the 3 on horizontal is not.
    f.backing->values = {{Key::vertical, Value::integer(0)},
                         {Key::horizontal, Value::integer(3)},  // the user's since
                         {Key::missionControl, Value::boolean(false)},
                         {Key::threeVertical, Value::integer(0)}};
    ASSERT_EQ(resultText(f.ownership.release()), "ok");
    // The old bytes are kept whole before off takes their place.
    EXPECT_EQ(f.backing->unreadable, R"({"active":{"_0":["vertical"]}})");
    EXPECT_EQ(f.record(), R"({"off":{}})");
    // Every key holding its claimed value is back to the system's default; the rest stays.
    EXPECT_EQ(f.backing->values, (std::map<Key, Value>{{Key::horizontal, Value::integer(3)}}));
    // threeVertical is checked as well, since the bad record cannot tell whether drag was part of
    // the takeover.
    EXPECT_EQ(f.store->writes(), (std::vector<std::string>{"vertical=unset", "threeVertical=unset",
                                                           "missionControl=unset"}));
    // From here the toggle works again.
    EXPECT_EQ(resultText(f.ownership.enabled()), "false");
    EXPECT_EQ(resultText(f.ownership.claim(false)), "ok");

    // A record the store cannot load is no undecodable record: nothing is guessed.
    Fixture g;
    g.backing->values = claimed(userValues());
    // A failed load is no proof that the record is bad, so even release must leave the claimed
    // keys alone.
    g.store->failingLoad = true;
    EXPECT_EQ(resultText(g.ownership.release()), "loadFailed");
    EXPECT_TRUE(g.store->writes().empty());
}

TEST(GestureOwnership, ThreeFingerDragAddsItsTwoKeys) {
    for (bool drag : {false, true}) {
        Fixture f;
        ASSERT_TRUE(f.ownership.claim(drag));
        // Nothing held a value: every concerned key is written its target, in table order.
        std::vector<std::string> expected;
        // The expected list is built from allKeys, so the test pins the write order to that table.
        for (Key key : GestureOwnership::allKeys()) {
            if (!drag && (key == Key::threeVertical || key == Key::threeHorizontal)) continue;
            expected.push_back(std::string(GestureOwnership::rawValue(key)) + "=" +
                               GestureOwnership::target(key).description());
        }
        EXPECT_EQ(f.store->writes(), expected) << drag;
        // Guards the loop above: leaving out the two three-finger keys must give eight, and
        // keeping them ten.
        EXPECT_EQ(expected.size(), drag ? 10u : 8u);
        // Given back, the keys are removed again.
        ASSERT_TRUE(f.ownership.release());
        // Both runs began with no values, so giving back means removing each key and not writing a
        // number.
        EXPECT_TRUE(f.backing->values.empty()) << drag;
    }
}

TEST(GestureOwnership, TakeoverOfClaimedKeysWritesNothing) {
    Fixture f;
    f.backing->values = claimed(userValues());
    ASSERT_TRUE(f.ownership.claim(false));
    // The snapshot holds the values as found, even where they equal the claimed ones.
    EXPECT_EQ(f.record(), recordText("active", claimed(userValues())));
    // Eight lines are the eight snapshot reads; a key already at its target is neither read again
    // nor written.
    EXPECT_TRUE(f.store->log.size() == 8 && f.store->writes().empty());
}

TEST(GestureOwnership, AFloatingPointValueRefusesTheTakeover) {
    // Run with no record and with off, to show that a refusal neither creates a record nor
    // rewrites one.
    for (std::optional<std::string> record :
         {std::optional<std::string>{}, std::optional<std::string>{R"({"off":{}})"}}) {
        Fixture f;
        f.backing->record = record;
        f.backing->values = withoutUnset(userValues());
        // The takeover must stop here, since this value could not be written back later.
        f.backing->values[Key::globalHorizontal] = Value::unsupported();
        EXPECT_EQ(resultText(f.ownership.claim(false)), "unsupported");
        EXPECT_EQ(f.backing->record, record);
        EXPECT_TRUE(f.store->writes().empty());
    }
}

TEST(GestureOwnership, AKeyChangedBeforeItsWriteUndoesTheKeysWrittenBefore) {
    Fixture f;
    f.backing->values = withoutUnset(userValues());
    // The snapshot sees 2; the check just before the write then sees 3 and stops the takeover with
    // "changed".
    f.store->changeAfterFirstRead = {{Key::globalVertical, Value::integer(3)}};
    EXPECT_EQ(resultText(f.ownership.claim(false)), "changed");
    // Four keys come before globalVertical in the order; they are claimed and then given back in
    // that same order, the two unset ones by removal.
    EXPECT_EQ(f.store->writes(),
              (std::vector<std::string>{
                  "vertical=integer(0)", "horizontal=integer(0)", "bluetoothVertical=integer(0)",
                  "bluetoothHorizontal=integer(0)", "vertical=integer(2)", "horizontal=integer(2)",
                  "bluetoothVertical=unset", "bluetoothHorizontal=unset"}));
    std::map<Key, Value> expected = withoutUnset(userValues());
    // The user's new value survives: the undo never writes a key that does not hold its claimed
    // value.
    expected[Key::globalVertical] = Value::integer(3);
    EXPECT_EQ(f.backing->values, expected);
    EXPECT_EQ(f.record(), R"({"off":{}})");
}

TEST(GestureOwnership, FailuresInTheMiddleOfATakeover) {
    // A write that fails is undone with the rest; its failure is the one reported.
    Fixture f;
    f.backing->values = withoutUnset(userValues());
    // vertical and horizontal are already claimed when this third key fails, so there is something
    // to undo.
    f.store->failingWrites = {Key::bluetoothVertical};
    EXPECT_EQ(resultText(f.ownership.claim(false)), "writeFailed");
    EXPECT_EQ(f.backing->values, withoutUnset(userValues()));
    EXPECT_EQ(f.record(), R"({"off":{}})");

    // When the undo cannot write a key either, that key stays to recover and the undo's
    // failure is the one reported.
    Fixture g;
    g.backing->values = withoutUnset(userValues());
    g.store->failingWrites = {Key::bluetoothVertical};
    // horizontal accepts the claim of 0 but refuses the way back to 2, so only the undo fails on
    // it.
    g.store->failingLines = {"horizontal=integer(2)"};
    EXPECT_EQ(resultText(g.ownership.claim(false)), "lineFailed");
    // Keys already restored leave the snapshot; the record keeps just the one still owed.
    EXPECT_EQ(g.record(), recordText("recovering", {{Key::horizontal, Value::integer(2)}}));
    EXPECT_EQ(g.backing->values.at(Key::vertical), Value::integer(2));

    // When not even the undo's record can be saved, the journal stays for the next start.
    Fixture h;
    h.backing->values = withoutUnset(userValues());
    h.store->failingWrites = {Key::bluetoothVertical};
    // One load, eight snapshot reads and the journal make 10; a read and a write for each of three
    // keys, the third write failing, make 16; the undo's first read is the 17th.
    h.store->operationsLeft = 17;  // up to the undo's first read
    EXPECT_EQ(resultText(h.ownership.claim(false)), "saveFailed");
    // The active record still lists all eight old values, more than need undoing; keys not at
    // their claimed value are skipped later.
    EXPECT_EQ(h.record(), recordText("active", userValues()));

    // A journal that cannot be saved stops the takeover before anything changed.
    Fixture j;
    j.backing->values = withoutUnset(userValues());
    // The journal has to be stored first: a key changed without it could not be given back after a
    // crash.
    j.store->failingSave = true;
    EXPECT_EQ(resultText(j.ownership.claim(false)), "saveFailed");
    EXPECT_TRUE(j.store->writes().empty());
}

TEST(GestureOwnership, TheNextStartGivesBackWhatACrashLeftClaimed) {
    // The store stops answering after the load, the journal and three reads and writes.
    auto backing = std::make_shared<Backing>();
    backing->values = withoutUnset(userValues());
    {
        auto crashing = std::make_shared<MemoryStore>(backing);
        // That is 14 operations, so the takeover stops at the third key's read, and neither the
        // undo nor its record gets through.
        crashing->operationsLeft = 1 + 8 + 1 + 4;  // load, snapshot, journal, two keys
        EXPECT_FALSE(GestureOwnership(crashing).claim(false));
    }
    // An assertion, because the recovery below means nothing unless the journal is in place.
    ASSERT_EQ(backing->record, recordText("active", userValues()));
    EXPECT_EQ(backing->values.at(Key::vertical), Value::integer(0));
    EXPECT_EQ(backing->values.at(Key::horizontal), Value::integer(0));

    // A new store over the same backing has no limit on its operations, like a process started
    // after the crash.
    auto fresh = std::make_shared<MemoryStore>(backing);
    ASSERT_TRUE(GestureOwnership(fresh).start([] { return Outcome<bool>{false}; }));
    // Two keys return to 2; the six that were never claimed keep what they held.
    EXPECT_EQ(backing->values, withoutUnset(userValues()));
    EXPECT_EQ(backing->record, R"({"off":{}})");
    EXPECT_EQ(resultText(GestureOwnership(fresh).enabled()), "false");
}

TEST(GestureOwnership, QuitPausesOnlyWhileEveryKeyIsStillClaimed) {
    // The user switched one key back on meanwhile: it keeps the user's value, and the next
    // launch does not take over again.
    Fixture f;
    f.backing->record = recordText("active", userValues());
    f.backing->values = claimed(userValues());
    // 1 is neither the claimed 0 nor the user's old 2, so it can only have been set since the
    // takeover.
    f.backing->values[Key::horizontal] = Value::integer(1);
    ASSERT_TRUE(f.ownership.quit());
    std::map<Key, Value> expected = withoutUnset(userValues());
    expected[Key::horizontal] = Value::integer(1);
    EXPECT_EQ(f.backing->values, expected);
    // Off and not paused, since pausing would make the next start claim the key the user had just
    // changed.
    EXPECT_EQ(f.record(), R"({"off":{}})");
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.backing->values, expected);

    // All still claimed: paused, and the next start takes over again when nothing changed...
    Fixture g;
    g.backing->record = recordText("active", userValues());
    g.backing->values = claimed(userValues());
    ASSERT_TRUE(g.ownership.quit());
    EXPECT_EQ(g.record(), recordText("paused", userValues()));
    ASSERT_TRUE(g.start());
    // The old values are recorded again on resuming, so a later release can still return to them.
    EXPECT_EQ(g.record(), recordText("active", userValues()));
    EXPECT_EQ(g.backing->values, claimed(userValues()));

    // ...and stores off when a value or the three-finger-drag setting did.
    for (bool drag : {false, true}) {
        Fixture h;
        h.backing->record = recordText("paused", userValues());
        h.backing->values = withoutUnset(userValues());
        if (!drag) h.backing->values[Key::expose] = Value::boolean(false);
        // Dropping the paused takeover counts as success; the user's changed settings simply win.
        ASSERT_TRUE(h.start(drag));
        EXPECT_EQ(h.record(), R"({"off":{}})") << drag;
        EXPECT_TRUE(h.store->writes().empty()) << drag;
    }

    // A drag flag that cannot be read leaves the paused record for the next launch.
    Fixture k;
    k.backing->record = recordText("paused", userValues());
    k.backing->values = withoutUnset(userValues());
    // Unlike a flag that reads as true, an unreadable one decides nothing, so its error is
    // returned and off is not stored.
    EXPECT_EQ(resultText(k.start(Failure{Error{Error::Origin::store, "synchronize"}})),
              "synchronize");
    EXPECT_EQ(k.record(), recordText("paused", userValues()));
}

TEST(GestureOwnership, AnUndoThatCannotWriteOneKeyRecoversThatKeyAlone) {
    Fixture f;
    f.backing->record = recordText("active", userValues());
    f.backing->values = claimed(userValues());
    // Three more keys follow globalVertical in the order, so the test also shows that the undo
    // goes on past a failure.
    f.store->failingWrites = {Key::globalVertical};
    EXPECT_EQ(resultText(f.ownership.release()), "writeFailed");
    EXPECT_EQ(f.record(), recordText("recovering", {{Key::globalVertical, Value::integer(2)}}));
    std::map<Key, Value> expected = withoutUnset(userValues());
    expected[Key::globalVertical] = Value::integer(0);
    EXPECT_EQ(f.backing->values, expected);
    // The recovering record still counts as selected, although seven of the eight keys are back.
    EXPECT_EQ(resultText(f.ownership.selected()), "true");

    // The next start recovers it.
    f.store->failingWrites.clear();
    // With the write allowed again, the single key left in the record is restored and the record
    // becomes off.
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.backing->values, withoutUnset(userValues()));
    EXPECT_EQ(f.record(), R"({"off":{}})");
}

TEST(GestureOwnership, EnabledReadsTheBuiltInKeysOnlyWhereItMust) {
    Fixture f;
    // No record is stored, so the answer has to come from the two keys themselves.
    f.backing->values = {{Key::vertical, Value::integer(0)}, {Key::horizontal, Value::integer(0)}};
    EXPECT_EQ(resultText(f.ownership.enabled()), "true");
    EXPECT_EQ(resultText(f.ownership.selected()), "true");
    // Two reads for each call: nothing is remembered from enabled to selected.
    EXPECT_EQ(f.store->log, (std::vector<std::string>{"read vertical", "read horizontal",
                                                      "read vertical", "read horizontal"}));

    f.store->log.clear();
    // One key away from 0 settles the answer, so horizontal need not be read.
    f.backing->values[Key::vertical] = Value::integer(2);
    EXPECT_EQ(resultText(f.ownership.enabled()), "false");
    EXPECT_EQ(f.store->log, std::vector<std::string>{"read vertical"});

    // Paused: false without reading, even with both keys at 0.
    f.store->log.clear();
    f.backing->values[Key::vertical] = Value::integer(0);
    // The record alone decides here, which keeps a paused takeover from being taken for an active
    // one.
    f.backing->record = recordText("paused", userValues());
    EXPECT_EQ(resultText(f.ownership.enabled()), "false");
    EXPECT_TRUE(f.store->log.empty());

    // A read that fails fails the call.
    f.backing->record.reset();
    // vertical is still 0, so the call goes on to horizontal and has to report the failure instead
    // of guessing false.
    f.store->failingReads = {Key::horizontal};
    EXPECT_EQ(resultText(f.ownership.enabled()), "readFailed");
}

}  // namespace
}  // namespace orvane
