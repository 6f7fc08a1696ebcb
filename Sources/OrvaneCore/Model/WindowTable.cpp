#include "Model/WindowTable.h"

#include <stdexcept>

#include "Codec/JSONCodec.h"

namespace orvane {

WindowTable::WindowTable(std::initializer_list<std::pair<const uint32_t, WindowRecord>> records) {
    for (const auto& [id, record] : records) insert_or_assign(id, record);
}

const WindowRecord* WindowTable::record(uint32_t id) const {
    auto found = records_.find(id);
    return found == records_.end() ? nullptr : found->second.get();
}

WindowRecord* WindowTable::mutableRecord(uint32_t id) {
    auto found = records_.find(id);
    return found == records_.end() ? nullptr : &owned(found->second);
}

const WindowRecord& WindowTable::at(uint32_t id) const {
    auto found = records_.find(id);
    if (found == records_.end()) throw std::out_of_range("no record of that window");
    return *found->second;
}

WindowRecord& WindowTable::at(uint32_t id) {
    auto found = records_.find(id);
    if (found == records_.end()) throw std::out_of_range("no record of that window");
    return owned(found->second);
}

WindowRecord& WindowTable::operator[](uint32_t id) {
    std::shared_ptr<WindowRecord>& slot = records_[id];
    if (!slot) slot = std::make_shared<WindowRecord>();
    return owned(slot);
}

void WindowTable::insert_or_assign(uint32_t id, WindowRecord record) {
    records_.insert_or_assign(id, std::make_shared<WindowRecord>(std::move(record)));
}

bool WindowTable::operator==(const WindowTable& other) const {
    if (records_.size() != other.records_.size()) return false;
    for (auto a = records_.begin(), b = other.records_.begin(); a != records_.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        if (a->second != b->second && !(*a->second == *b->second)) return false;
    }
    return true;
}

WindowRecord& WindowTable::owned(std::shared_ptr<WindowRecord>& slot) {
    // A record is shared only between tables; a table that holds the only reference may
    // change it in place.
    if (slot.use_count() > 1) slot = std::make_shared<WindowRecord>(*slot);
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
    WindowTable table;
    for (auto& [id, record] : readValue<std::map<uint32_t, WindowRecord>>(reader)) {
        table.insert_or_assign(id, std::move(record));
    }
    return table;
}

}  // namespace orvane
