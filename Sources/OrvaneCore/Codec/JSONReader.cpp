#include "Codec/JSONReader.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Codec/DecodeFailure.h"

namespace orvane {

using nlohmann::json;

namespace {

const json& node(const void* pointer) {
    return *static_cast<const json*>(pointer);
}

[[noreturn]] void failHere(std::string message) {
    throw DecodeFailure::at(std::move(message));
}

constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

}  // namespace

std::string DecodeError::description() const {
    return path.empty() ? message : path + ": " + message;
}

JSONReader::Kind JSONReader::kind() const {
    const json& value = node(node_);
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded: return Kind::null;
        case json::value_t::boolean: return Kind::boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return Kind::integer;
        case json::value_t::number_float: return Kind::number;
        case json::value_t::string: return Kind::string;
        case json::value_t::array:
        case json::value_t::binary: return Kind::array;
        case json::value_t::object: return Kind::object;
    }
    return Kind::null;
}

JSONReader JSONReader::child(const void* pointer) const {
    if (depth_ + 1 > maxDepth) failHere("nesting is deeper than " + std::to_string(maxDepth) + " levels");
    return JSONReader(pointer, depth_ + 1);
}

std::optional<JSONReader> JSONReader::member(std::string_view key) const {
    const json& value = node(node_);
    if (!value.is_object()) failHere("expected an object");
    auto found = value.find(key);
    if (found == value.end() || found->is_null()) return std::nullopt;
    return child(&*found);
}

JSONReader JSONReader::required(std::string_view key) const {
    if (auto value = member(key)) return *value;
    DecodeFailure failure = DecodeFailure::at("required key is missing or null");
    failure.reversedPath.emplace_back(key);
    throw failure;
}

std::vector<std::pair<std::string_view, JSONReader>> JSONReader::members() const {
    const json& value = node(node_);
    if (!value.is_object()) failHere("expected an object");
    std::vector<std::pair<std::string_view, JSONReader>> result;
    result.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) {
        result.emplace_back(std::string_view(it.key()), child(&it.value()));
    }
    return result;
}

std::size_t JSONReader::size() const {
    const json& value = node(node_);
    if (!value.is_array()) failHere("expected an array");
    return value.size();
}

JSONReader JSONReader::element(std::size_t index) const {
    const json& value = node(node_);
    if (!value.is_array()) failHere("expected an array");
    if (index >= value.size()) failHere("array index out of range");
    return child(&value[index]);
}

std::string JSONReader::string() const {
    const json& value = node(node_);
    if (!value.is_string()) failHere("expected a string");
    return value.get_ref<const std::string&>();
}

bool JSONReader::boolean() const {
    const json& value = node(node_);
    if (!value.is_boolean()) failHere("expected a boolean");
    return value.get<bool>();
}

double JSONReader::number() const {
    const json& value = node(node_);
    if (value.is_number_float()) return value.get<double>();
    if (value.is_number_unsigned()) return static_cast<double>(value.get<uint64_t>());
    if (value.is_number_integer()) return static_cast<double>(value.get<int64_t>());
    failHere("expected a number");
}

int64_t JSONReader::integer(int64_t min, int64_t max) const {
    const json& value = node(node_);
    auto outOfRange = [&]() -> int64_t {
        failHere("number is outside " + std::to_string(min) + "..." + std::to_string(max));
    };
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        if (max < 0 || number > static_cast<uint64_t>(max)) return outOfRange();
        int64_t signedNumber = static_cast<int64_t>(number);
        return signedNumber < min ? outOfRange() : signedNumber;
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        return number < min || number > max ? outOfRange() : number;
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number) failHere("expected an integer");
        if (number < -twoTo63 || number >= twoTo63) return outOfRange();
        int64_t whole = static_cast<int64_t>(number);
        return whole < min || whole > max ? outOfRange() : whole;
    }
    failHere("expected an integer");
}

uint64_t JSONReader::unsignedInteger(uint64_t max) const {
    const json& value = node(node_);
    auto outOfRange = [&]() -> uint64_t { failHere("number is outside 0..." + std::to_string(max)); };
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        return number > max ? outOfRange() : number;
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        return number < 0 || static_cast<uint64_t>(number) > max ? outOfRange()
                                                                   : static_cast<uint64_t>(number);
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number) failHere("expected an integer");
        if (number < 0 || number >= twoTo64) return outOfRange();
        uint64_t whole = static_cast<uint64_t>(number);
        return whole > max ? outOfRange() : whole;
    }
    failHere("expected an integer");
}

void JSONReader::fail(std::string message) const {
    failHere(std::move(message));
}

struct JSONDocument::Storage {
    json root;
};

JSONDocument::JSONDocument(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

Result<JSONDocument, DecodeError> JSONDocument::parse(std::string_view text) {
    auto storage = std::make_unique<Storage>();
    try {
        storage->root = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        std::string message = error.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = message.find("] "); message.rfind("[json.exception.", 0) == 0 &&
                                             close != std::string::npos) {
            message.erase(0, close + 2);
        }
        return Failure{DecodeError{"", "not valid JSON: " + message}};
    }
    return JSONDocument(std::move(storage));
}

JSONReader JSONDocument::root() const {
    return JSONReader(&storage_->root, 0);
}

}  // namespace orvane
