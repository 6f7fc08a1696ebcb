#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Codec/JSONField.h"

namespace orvane {

/// Any JSON value, held as a value: the arguments of an AI tool call, whose shape only the
/// tool knows. Integers keep their exact value (`int64_t`, or `uint64_t` above its range);
/// every other number is a double.
class JSONValue {
  public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;
    using Storage =
        std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object>;

    JSONValue() : value_(nullptr) {}
    JSONValue(std::nullptr_t) : value_(nullptr) {}
    JSONValue(bool flag) : value_(flag) {}
    JSONValue(int number) : value_(int64_t{number}) {}
    JSONValue(int64_t number) : value_(number) {}
    JSONValue(uint64_t number) : value_(number) {}
    JSONValue(double number) : value_(number) {}
    JSONValue(const char* text) : value_(std::string(text)) {}
    JSONValue(std::string text) : value_(std::move(text)) {}
    JSONValue(Array array) : value_(std::move(array)) {}
    JSONValue(Object object) : value_(std::move(object)) {}

    const Storage& storage() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&value_);
    }

    bool operator==(const JSONValue&) const = default;

  private:
    Storage value_;
};

template <>
struct JSONCodec<JSONValue> {
    static void write(JSONWriter& writer, const JSONValue& value);
    static JSONValue read(const JSONReader& reader);
};

}  // namespace orvane
