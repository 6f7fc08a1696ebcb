/*
 * Implements a copy-on-write map from window number to record, kept as a sorted vector. Lookups go
 * through a binary search, and callers then check whether the slot found really has the wanted
 * number. Accessors that allow changes pass the slot through `owned`, which detaches a record
 * still shared with another table. Reading from JSON inserts pair by pair, so the input need not
 * be sorted.
 */
#include "Model/WindowTable.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "Codec/JSONCodec.h"

namespace orvane {

// A number repeated in the list keeps the last record, whereas std::map would keep the first.
WindowTable::WindowTable(std::initializer_list<std::pair<const uint32_t, WindowRecord>> records) {
    for (const auto& [id, record] : records) insert_or_assign(id, record);
}

// Gives the first slot whose number is not below `id`: the match, or the place to insert. With 3,
// 7 and 9 stored, 5 gives the slot of 7 and 10 gives the end.
std::vector<WindowTable::Slot>::iterator WindowTable::lowerBound(uint32_t id) {
    return std::lower_bound(records_.begin(), records_.end(), id,
                            [](const Slot& slot, uint32_t wanted) { return slot.first < wanted; });
}

std::vector<WindowTable::Slot>::const_iterator WindowTable::lowerBound(uint32_t id) const {
    return std::lower_bound(records_.begin(), records_.end(), id,
                            [](const Slot& slot, uint32_t wanted) { return slot.first < wanted; });
}

WindowTable::const_iterator WindowTable::find(uint32_t id) const {
    auto found = lowerBound(id);
    return const_iterator(found != records_.end() && found->first == id ? found : records_.end());
}

const WindowRecord* WindowTable::record(uint32_t id) const {
    auto found = lowerBound(id);
    return found != records_.end() && found->first == id ? found->second.get() : nullptr;
}

WindowRecord* WindowTable::mutableRecord(uint32_t id) {
    auto found = lowerBound(id);
    // `owned` may replace the record by a copy, so a pointer taken earlier through `record` can be
    // left showing the old, shared one.
    return found != records_.end() && found->first == id ? &owned(found->second) : nullptr;
}

const WindowRecord& WindowTable::at(uint32_t id) const {
    const WindowRecord* found = record(id);
    if (found == nullptr) throw std::out_of_range("no record of that window");
    return *found;
}

// Chosen whenever the table is not const, even for a mere read, and may then copy a shared record.
// Read through a const reference or `record` to avoid that.
WindowRecord& WindowTable::at(uint32_t id) {
    WindowRecord* found = mutableRecord(id);
    if (found == nullptr) throw std::out_of_range("no record of that window");
    return *found;
}

WindowRecord& WindowTable::operator[](uint32_t id) {
    auto found = lowerBound(id);
    if (found == records_.end() || found->first != id) {
        // Inserting can move the vector's storage, so `found` must take the returned position. The
        // new record's own `id` field is 0, not the key.
        found = records_.insert(found, Slot{id, std::make_shared<WindowRecord>()});
    }
    return owned(found->second);
}

void WindowTable::insert_or_assign(uint32_t id, WindowRecord record) {
    auto found = lowerBound(id);
    // A replacement gets a new allocation instead of being written into the old record, so other
    // tables sharing the old one do not see the change.
    auto stored = std::make_shared<WindowRecord>(std::move(record));
    if (found != records_.end() && found->first == id)
        found->second = std::move(stored);
    else
        records_.insert(found, Slot{id, std::move(stored)});
}

std::size_t WindowTable::erase(uint32_t id) {
    auto found = lowerBound(id);
    if (found == records_.end() || found->first != id) return 0;
    // This drops only this table's reference; the record lives on while another table holds it.
    records_.erase(found);
    return 1;
}

bool WindowTable::operator==(const WindowTable& other) const {
    if (records_.size() != other.records_.size()) return false;
    // Both vectors are sorted without repeated numbers, so equal tables must match slot by slot.
    for (auto a = records_.begin(), b = other.records_.begin(); a != records_.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        if (a->second != b->second && !(*a->second == *b->second)) return false;
    }
    return true;
}

WindowRecord& WindowTable::owned(std::shared_ptr<WindowRecord>& slot) {
    // A record is shared only between tables; a table that holds the only reference may
    // change it in place. The fence orders this change after everything the last other
    // owner (perhaps on another thread) did with the record before letting it go.
    if (slot.use_count() > 1)
        slot = std::make_shared<WindowRecord>(*slot);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *slot;
}

void JSONCodec<WindowTable>::write(JSONWriter& writer, const WindowTable& table) {
    writer.beginArray();
    for (const auto& [id, record] : table) {
        writeJSON(writer, id);
        writeJSON(writer, record);
    }
    writer.endArray();
}

WindowTable JSONCodec<WindowTable>::read(const JSONReader& reader) {
    // As a map of window numbers reads: key, record, key, record; a repeated key keeps the
    // later record.
    const std::size_t count = reader.size();
    if (count % 2 != 0) reader.fail("a map of window numbers needs an even number of elements");
    WindowTable table;
    for (std::size_t index = 0; index < count; index += 2) {
        const JSONReader key = reader.element(index);
        const JSONReader value = reader.element(index + 1);
        // The index passed along is that of the flat array: the third pair has its key at 4 and
        // its record at 5.
        const auto id = withDecodeIndex(index, [&] { return readValue<uint32_t>(key); });
        table.insert_or_assign(
            id, withDecodeIndex(index + 1, [&] { return readValue<WindowRecord>(value); }));
    }
    return table;
}

}  // namespace orvane
