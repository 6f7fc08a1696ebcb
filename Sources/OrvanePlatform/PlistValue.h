#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::platform {

struct PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue, std::less<>>;
using PlistData = std::vector<std::uint8_t>;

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

}  // namespace orvane::platform
