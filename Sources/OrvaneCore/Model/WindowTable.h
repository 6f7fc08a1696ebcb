#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// The window records of a state by window number: a map, kept as a vector sorted by window
/// number, whose records are shared between copies of the table and copied only when one
/// copy changes them. States are replaced, not edited, so copying a state must not copy
/// every record. References to records stay valid when other windows are added or removed;
/// iterators do not.
///
/// Reading goes through the const members and iteration (`for (const auto& [id, window] :
/// table)`); every non-const accessor hands out a record that this table alone owns.
class WindowTable {
  public:
    using key_type = uint32_t;
    using mapped_type = WindowRecord;
    using value_type = std::pair<const uint32_t&, const WindowRecord&>;

    /// Iterates in ascending window number; dereferencing gives a pair of references.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WindowTable::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        struct Arrow {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };

        const_iterator() = default;
        value_type operator*() const { return {position_->first, *position_->second}; }
        Arrow operator->() const { return Arrow{**this}; }
        const_iterator& operator++() {
            ++position_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        friend class WindowTable;
        using Base =
            std::vector<std::pair<uint32_t, std::shared_ptr<WindowRecord>>>::const_iterator;
        explicit const_iterator(Base position) : position_(position) {}
        Base position_;
    };
    using iterator = const_iterator;

    WindowTable() = default;
    WindowTable(std::initializer_list<std::pair<const uint32_t, WindowRecord>> records);

    const_iterator begin() const { return const_iterator(records_.begin()); }
    const_iterator end() const { return const_iterator(records_.end()); }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    std::size_t count(uint32_t id) const { return record(id) != nullptr ? 1 : 0; }
    bool contains(uint32_t id) const { return record(id) != nullptr; }
    const_iterator find(uint32_t id) const;

    /// The record, or null.
    const WindowRecord* record(uint32_t id) const;
    /// The record for changing (this table's own copy), or null.
    WindowRecord* mutableRecord(uint32_t id);
    /// Throws std::out_of_range when there is no record, like std::map::at.
    const WindowRecord& at(uint32_t id) const;
    WindowRecord& at(uint32_t id);
    /// The record for changing, a default record inserted when there is none.
    WindowRecord& operator[](uint32_t id);

    void insert_or_assign(uint32_t id, WindowRecord record);
    std::size_t erase(uint32_t id);
    void clear() { records_.clear(); }

    /// Record by record; shared records compare without being looked at.
    bool operator==(const WindowTable& other) const;

  private:
    using Slot = std::pair<uint32_t, std::shared_ptr<WindowRecord>>;
    std::vector<Slot>::iterator lowerBound(uint32_t id);
    std::vector<Slot>::const_iterator lowerBound(uint32_t id) const;
    WindowRecord& owned(std::shared_ptr<WindowRecord>& slot);

    // Ascending by window number. Records are never changed while shared: `owned` copies a
    // shared one first.
    std::vector<Slot> records_;
};

/// Written like every map keyed by window number: a flat array of key, value, key, value.
template <>
struct JSONCodec<WindowTable> {
    static void write(JSONWriter& writer, const WindowTable& table);
    static WindowTable read(const JSONReader& reader);
};

}  // namespace orvane
