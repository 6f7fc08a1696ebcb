#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::platform {

struct PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistData = std::vector<std::uint8_t>;

/// A property-list dictionary: string keys in byte order, each once. Kept as one sorted
/// vector rather than a tree, because window-list rows are built and dropped by the
/// hundred on every query; the interface is the part of `std::map`'s that callers use.
class PlistDict {
  public:
    using value_type = std::pair<std::string, PlistValue>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    PlistDict() = default;
    PlistDict(std::initializer_list<value_type> entries);

    const_iterator begin() const;
    const_iterator end() const;
    iterator begin();
    iterator end();
    std::size_t size() const;
    bool empty() const;
    void reserve(std::size_t n);

    const_iterator find(std::string_view key) const;
    iterator find(std::string_view key);
    std::size_t count(std::string_view key) const;
    bool contains(std::string_view key) const;

    /// Adds the entry unless the key is there; the bool tells whether it was added.
    template <class Value>
    std::pair<iterator, bool> emplace(std::string_view key, Value&& value);
    template <class Value>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value&& value);
    /// The value under `key`, added empty (false) when missing.
    PlistValue& operator[](std::string_view key);
    std::size_t erase(std::string_view key);
    iterator erase(const_iterator position);

    bool operator==(const PlistDict& other) const;

  private:
    iterator lowerBound(std::string_view key);
    std::vector<value_type> entries_;
};

/// A value that crosses the layer as a property list: window-list rows, preferences, the
/// window-list helper's replies. Integers and reals are distinct cases, as the property-list
/// formats keep them; readers that want "a number" use `number()`.
struct PlistValue {
    std::variant<bool, std::int64_t, double, std::string, PlistData, PlistArray, PlistDict> value;

    PlistValue() : value(false) {}
    PlistValue(bool v) : value(v) {}
    PlistValue(std::int64_t v) : value(v) {}
    PlistValue(int v) : value(std::int64_t{v}) {}
    PlistValue(std::uint32_t v) : value(std::int64_t{v}) {}
    PlistValue(double v) : value(v) {}
    PlistValue(std::string v) : value(std::move(v)) {}
    PlistValue(const char* v) : value(std::string(v)) {}
    PlistValue(PlistData v) : value(std::move(v)) {}
    PlistValue(PlistArray v) : value(std::move(v)) {}
    PlistValue(PlistDict v) : value(std::move(v)) {}

    bool operator==(const PlistValue&) const = default;

    const bool* boolean() const { return std::get_if<bool>(&value); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value); }
    const double* real() const { return std::get_if<double>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const PlistData* data() const { return std::get_if<PlistData>(&value); }
    const PlistArray* array() const { return std::get_if<PlistArray>(&value); }
    const PlistDict* dict() const { return std::get_if<PlistDict>(&value); }

    /// An integer or a real as a double; none for every other case (booleans included).
    std::optional<double> number() const {
        if (auto i = integer()) return static_cast<double>(*i);
        if (auto r = real()) return *r;
        return std::nullopt;
    }

    /// The member `key` of a dictionary; null when this is no dictionary or has no such key.
    const PlistValue* find(std::string_view key) const {
        auto d = dict();
        if (!d) return nullptr;
        auto it = d->find(key);
        return it == d->end() ? nullptr : &it->second;
    }
};

inline PlistDict::const_iterator PlistDict::begin() const {
    return entries_.begin();
}
inline PlistDict::const_iterator PlistDict::end() const {
    return entries_.end();
}
inline PlistDict::iterator PlistDict::begin() {
    return entries_.begin();
}
inline PlistDict::iterator PlistDict::end() {
    return entries_.end();
}
inline std::size_t PlistDict::size() const {
    return entries_.size();
}
inline bool PlistDict::empty() const {
    return entries_.empty();
}
inline void PlistDict::reserve(std::size_t n) {
    entries_.reserve(n);
}
inline std::size_t PlistDict::count(std::string_view key) const {
    return find(key) != end() ? 1 : 0;
}
inline bool PlistDict::contains(std::string_view key) const {
    return find(key) != end();
}
inline PlistDict::iterator PlistDict::erase(const_iterator position) {
    return entries_.erase(position);
}

inline PlistDict::PlistDict(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const auto& entry : entries) insert_or_assign(entry.first, entry.second);
}

inline PlistDict::iterator PlistDict::lowerBound(std::string_view key) {
    return std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
}

inline PlistDict::const_iterator PlistDict::find(std::string_view key) const {
    auto it = std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
    return it != entries_.end() && it->first == key ? it : entries_.end();
}

inline PlistDict::iterator PlistDict::find(std::string_view key) {
    auto it = lowerBound(key);
    return it != entries_.end() && it->first == key ? it : entries_.end();
}

template <class Value>
std::pair<PlistDict::iterator, bool> PlistDict::emplace(std::string_view key, Value&& value) {
    // Entries added in key order (as rows are built) go to the end without a search.
    if (entries_.empty() || std::string_view(entries_.back().first) < key) {
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Value>(value)));
        return {entries_.end() - 1, true};
    }
    auto it = lowerBound(key);
    if (it != entries_.end() && it->first == key) return {it, false};
    return {entries_.emplace(it, std::string(key), PlistValue(std::forward<Value>(value))), true};
}

template <class Value>
std::pair<PlistDict::iterator, bool> PlistDict::insert_or_assign(std::string_view key,
                                                                 Value&& value) {
    auto it = lowerBound(key);
    if (it != entries_.end() && it->first == key) {
        it->second = PlistValue(std::forward<Value>(value));
        return {it, false};
    }
    return {entries_.emplace(it, std::string(key), PlistValue(std::forward<Value>(value))), true};
}

inline PlistValue& PlistDict::operator[](std::string_view key) {
    return emplace(key, PlistValue{}).first->second;
}

inline std::size_t PlistDict::erase(std::string_view key) {
    auto it = find(key);
    if (it == entries_.end()) return 0;
    entries_.erase(it);
    return 1;
}

inline bool PlistDict::operator==(const PlistDict& other) const {
    return entries_ == other.entries_;
}

}  // namespace orvane::platform
