#include "Codec/JSONReader.h"

#include <simdjson.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "Codec/DecodeFailure.h"

// Two parsers stand under the reader. simdjson reads nearly every text, onto a flat tape that
// the reader walks by index. nlohmann's tree reads the texts simdjson refuses, so every text
// reads as it did before simdjson: it alone says why a text is not JSON, and it keeps the
// rules simdjson does not (integers beyond 64 bits are numbers, a leading byte order mark is
// skipped, nesting is bounded by the reader alone). The later of two equal keys wins on both:
// the tape's lookups take the last match, as the tree keeps the last value.

namespace orvane {

using nlohmann::json;
using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;
using Tape = simdjson::dom::document;

namespace {

const json& treeNode(const void* pointer) {
    return *static_cast<const json*>(pointer);
}

[[noreturn]] void failHere(std::string message) {
    throw DecodeFailure::at(std::move(message));
}

[[noreturn, gnu::noinline]] void failTooDeep() {
    failHere("nesting is deeper than " + std::to_string(JSONReader::maxDepth) + " levels");
}

constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

// ---- The tape --------------------------------------------------------------------------
// Containers hold their members or elements between the opening entry and the closing one
// at matching_brace_index() - 1; an object's entries alternate key and value.

uint32_t afterEntry(const Tape& tape, uint32_t index) {
    return static_cast<uint32_t>(tape_ref(&tape, index).after_element());
}

uint32_t closingEntry(const Tape& tape, uint32_t index) {
    return tape_ref(&tape, index).matching_brace_index() - 1;
}

bool keyEquals(const Tape& tape, uint32_t index, std::string_view key) {
    tape_ref entry(&tape, index);
    return entry.get_string_length() == key.size() &&
           std::memcmp(entry.get_c_str(), key.data(), key.size()) == 0;
}

/// Drops every member whose key comes again later, as the tree keeps a repeated key's later
/// value.
void keepLaterOfEqualKeys(std::vector<std::pair<std::string_view, JSONReader>>& members) {
    const std::size_t count = members.size();
    if (count < 2) return;
    std::vector<bool> dropped(count, false);
    bool any = false;
    if (count <= 16) {
        for (std::size_t i = 0; i + 1 < count; ++i)
            for (std::size_t j = i + 1; j < count && !dropped[i]; ++j)
                if (members[i].first == members[j].first) dropped[i] = any = true;
    } else {
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return members[a].first < members[b].first;
        });
        for (std::size_t k = 1; k < count; ++k)
            if (members[order[k - 1]].first == members[order[k]].first)
                dropped[order[k - 1]] = any = true;
    }
    if (!any) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!dropped[i]) members[kept++] = std::move(members[i]);
    members.resize(kept, members.front());
}

bool parseOntoTape(std::string_view text, Tape& tape) {
    // One parser per thread keeps its buffers for the next text; a large text gets a parser
    // of its own, so no thread holds on to its buffers.
    constexpr std::size_t reusedCapacity = std::size_t(1) << 20;
    if (text.size() <= reusedCapacity) {
        thread_local simdjson::dom::parser parser;
        return !parser.parse_into_document(tape, text.data(), text.size()).error();
    }
    simdjson::dom::parser parser;
    return !parser.parse_into_document(tape, text.data(), text.size()).error();
}

}  // namespace

std::string DecodeError::description() const {
    return path.empty() ? message : path + ": " + message;
}

/// A JSON number as the parser holds it.
struct JSONReader::Number {
    enum class Type { none, signedWhole, unsignedWhole, fraction } type = Type::none;
    int64_t signedWhole = 0;
    uint64_t unsignedWhole = 0;
    double fraction = 0;
};

JSONReader::Kind JSONReader::kind() const {
    if (tape_) {
        switch (tape_ref(static_cast<const Tape*>(tape_), index_).tape_ref_type()) {
            case tape_type::TRUE_VALUE:
            case tape_type::FALSE_VALUE:
                return Kind::boolean;
            case tape_type::INT64:
            case tape_type::UINT64:
                return Kind::integer;
            case tape_type::DOUBLE:
                return Kind::number;
            case tape_type::STRING:
                return Kind::string;
            case tape_type::START_ARRAY:
                return Kind::array;
            case tape_type::START_OBJECT:
                return Kind::object;
            default:
                return Kind::null;
        }
    }
    const json& value = treeNode(node_);
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return Kind::null;
        case json::value_t::boolean:
            return Kind::boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return Kind::integer;
        case json::value_t::number_float:
            return Kind::number;
        case json::value_t::string:
            return Kind::string;
        case json::value_t::array:
        case json::value_t::binary:
            return Kind::array;
        case json::value_t::object:
            return Kind::object;
    }
    return Kind::null;
}

inline JSONReader JSONReader::child(const void* node, uint32_t index) const {
    if (depth_ + 1 > maxDepth) [[unlikely]]
        failTooDeep();
    return JSONReader(tape_, node, index, depth_ + 1);
}

std::optional<JSONReader> JSONReader::member(std::string_view key) const {
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_object()) failHere("expected an object");
        auto found = value.find(key);
        if (found == value.end() || found->is_null()) return std::nullopt;
        return child(&*found, 0);
    }
    const Tape& tape = *static_cast<const Tape*>(tape_);
    if (tape_ref(&tape, index_).tape_ref_type() != tape_type::START_OBJECT)
        failHere("expected an object");
    // The search starts where the last one ended, since codecs mostly ask for members in the
    // order they are written.
    const uint32_t first = index_ + 1;
    const uint32_t end = closingEntry(tape, index_);
    const uint32_t start = cursorIndex_ != 0 && cursorIndex_ < end ? cursorIndex_ : first;
    auto search = [&](uint32_t from, uint32_t to) -> uint32_t {
        for (uint32_t at = from; at < to; at = afterEntry(tape, at + 1)) {
            if (keyEquals(tape, at, key)) return at;
        }
        return 0;
    };
    uint32_t found = search(start, end);
    uint32_t limit = end;
    if (found == 0) {
        found = search(first, start);
        limit = start;  // nothing from `start` on matched
    }
    if (found == 0) return std::nullopt;
    // A repeated key holds its later value, as in the tree.
    for (uint32_t later = search(afterEntry(tape, found + 1), limit); later != 0;
         later = search(afterEntry(tape, later + 1), limit))
        found = later;
    cursorIndex_ = afterEntry(tape, found + 1);
    if (tape_ref(&tape, found + 1).is_null_on_tape()) return std::nullopt;
    return child(nullptr, found + 1);
}

JSONReader JSONReader::required(std::string_view key) const {
    if (auto value = member(key)) return *value;
    failMissing(key);
}

void JSONReader::failMissing(std::string_view key) {
    DecodeFailure failure = DecodeFailure::at("required key is missing or null");
    failure.reversedPath.emplace_back(key);
    throw failure;
}

void JSONReader::members(const std::string_view* keys, std::size_t count,
                         std::optional<JSONReader>* found) const {
    for (std::size_t i = 0; i < count; ++i) found[i].reset();
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_object()) failHere("expected an object");
        for (std::size_t i = 0; i < count; ++i) {
            auto member = value.find(keys[i]);
            if (member != value.end() && !member->is_null()) found[i] = child(&*member, 0);
        }
        return;
    }
    const Tape& tape = *static_cast<const Tape*>(tape_);
    if (tape_ref(&tape, index_).tape_ref_type() != tape_type::START_OBJECT)
        failHere("expected an object");
    if (count == 0) return;
    // Members mostly come in the order of `keys`: each key is first compared with the name
    // after the last one matched. A repeated name holds its later value, as in the tree.
    std::size_t next = 0;
    const uint32_t end = closingEntry(tape, index_);
    for (uint32_t at = index_ + 1; at < end; at = afterEntry(tape, at + 1)) {
        tape_ref entry(&tape, at);
        const std::size_t length = entry.get_string_length();
        const char* text = entry.get_c_str();
        for (std::size_t tried = 0, k = next; tried < count;
             ++tried, k = k + 1 == count ? 0 : k + 1) {
            if (keys[k].size() != length || std::memcmp(keys[k].data(), text, length) != 0)
                continue;
            if (tape_ref(&tape, at + 1).is_null_on_tape())
                found[k].reset();
            else
                found[k] = child(nullptr, at + 1);
            next = k + 1 == count ? 0 : k + 1;
            break;
        }
    }
}

std::vector<std::pair<std::string_view, JSONReader>> JSONReader::members() const {
    std::vector<std::pair<std::string_view, JSONReader>> result;
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_object()) failHere("expected an object");
        result.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            result.emplace_back(std::string_view(it.key()), child(&it.value(), 0));
        }
        return result;
    }
    const Tape& tape = *static_cast<const Tape*>(tape_);
    tape_ref object(&tape, index_);
    if (object.tape_ref_type() != tape_type::START_OBJECT) failHere("expected an object");
    result.reserve(std::min<std::size_t>(object.scope_count(), 64));
    const uint32_t end = closingEntry(tape, index_);
    for (uint32_t key = index_ + 1; key < end; key = afterEntry(tape, key + 1)) {
        result.emplace_back(tape_ref(&tape, key).get_string_view(), child(nullptr, key + 1));
    }
    keepLaterOfEqualKeys(result);
    return result;
}

std::size_t JSONReader::size() const {
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_array()) failHere("expected an array");
        return value.size();
    }
    const Tape& tape = *static_cast<const Tape*>(tape_);
    tape_ref array(&tape, index_);
    if (array.tape_ref_type() != tape_type::START_ARRAY) failHere("expected an array");
    std::size_t count = array.scope_count();
    if (count < simdjson::internal::JSON_COUNT_MASK) return count;
    // The tape's count saturates: count the elements.
    count = 0;
    const uint32_t end = closingEntry(tape, index_);
    for (uint32_t at = index_ + 1; at < end; at = afterEntry(tape, at)) ++count;
    return count;
}

JSONReader JSONReader::element(std::size_t index) const {
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_array()) failHere("expected an array");
        if (index >= value.size()) failHere("array index out of range");
        return child(&value[index], 0);
    }
    const Tape& tape = *static_cast<const Tape*>(tape_);
    if (tape_ref(&tape, index_).tape_ref_type() != tape_type::START_ARRAY)
        failHere("expected an array");
    // Elements sit at no fixed stride: step from the last one read when reading onwards.
    const uint32_t end = closingEntry(tape, index_);
    std::size_t number = 0;
    uint32_t at = index_ + 1;
    if (cursorIndex_ != 0 && cursor_ <= index) {
        number = cursor_;
        at = cursorIndex_;
    }
    for (; number < index && at < end; ++number) at = afterEntry(tape, at);
    if (at >= end) failHere("array index out of range");
    cursor_ = static_cast<uint32_t>(index + 1);
    cursorIndex_ = afterEntry(tape, at);
    return child(nullptr, at);
}

std::string JSONReader::string() const {
    return std::string(stringView());
}

std::string_view JSONReader::stringView() const {
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_string()) failHere("expected a string");
        return value.get_ref<const std::string&>();
    }
    tape_ref entry(static_cast<const Tape*>(tape_), index_);
    if (entry.tape_ref_type() != tape_type::STRING) failHere("expected a string");
    return entry.get_string_view();
}

bool JSONReader::boolean() const {
    if (!tape_) {
        const json& value = treeNode(node_);
        if (!value.is_boolean()) failHere("expected a boolean");
        return value.get<bool>();
    }
    tape_ref entry(static_cast<const Tape*>(tape_), index_);
    if (entry.is_true()) return true;
    if (entry.is_false()) return false;
    failHere("expected a boolean");
}

JSONReader::Number JSONReader::numberValue() const {
    using Type = Number::Type;
    Number number;
    if (!tape_) {
        const json& value = treeNode(node_);
        if (value.is_number_unsigned()) {
            number.type = Type::unsignedWhole;
            number.unsignedWhole = value.get<uint64_t>();
        } else if (value.is_number_integer()) {
            number.type = Type::signedWhole;
            number.signedWhole = value.get<int64_t>();
        } else if (value.is_number_float()) {
            number.type = Type::fraction;
            number.fraction = value.get<double>();
        }
        return number;
    }
    tape_ref entry(static_cast<const Tape*>(tape_), index_);
    switch (entry.tape_ref_type()) {
        case tape_type::UINT64:
            number.type = Type::unsignedWhole;
            number.unsignedWhole = entry.next_tape_value<uint64_t>();
            break;
        case tape_type::INT64:
            number.type = Type::signedWhole;
            number.signedWhole = entry.next_tape_value<int64_t>();
            break;
        case tape_type::DOUBLE:
            number.type = Type::fraction;
            number.fraction = entry.next_tape_value<double>();
            break;
        default:
            break;
    }
    return number;
}

double JSONReader::number() const {
    Number value = numberValue();
    switch (value.type) {
        case Number::Type::fraction:
            return value.fraction;
        case Number::Type::unsignedWhole:
            return static_cast<double>(value.unsignedWhole);
        case Number::Type::signedWhole:
            return static_cast<double>(value.signedWhole);
        case Number::Type::none:
            break;
    }
    failHere("expected a number");
}

int64_t JSONReader::integer(int64_t min, int64_t max) const {
    Number value = numberValue();
    auto outOfRange = [&]() -> int64_t {
        failHere("number is outside " + std::to_string(min) + "..." + std::to_string(max));
    };
    switch (value.type) {
        case Number::Type::unsignedWhole: {
            if (max < 0 || value.unsignedWhole > static_cast<uint64_t>(max)) return outOfRange();
            int64_t signedNumber = static_cast<int64_t>(value.unsignedWhole);
            return signedNumber < min ? outOfRange() : signedNumber;
        }
        case Number::Type::signedWhole:
            return value.signedWhole < min || value.signedWhole > max ? outOfRange()
                                                                      : value.signedWhole;
        case Number::Type::fraction: {
            double number = value.fraction;
            if (!std::isfinite(number) || std::trunc(number) != number)
                failHere("expected an integer");
            if (number < -twoTo63 || number >= twoTo63) return outOfRange();
            int64_t whole = static_cast<int64_t>(number);
            return whole < min || whole > max ? outOfRange() : whole;
        }
        case Number::Type::none:
            break;
    }
    failHere("expected an integer");
}

uint64_t JSONReader::unsignedInteger(uint64_t max) const {
    Number value = numberValue();
    auto outOfRange = [&]() -> uint64_t {
        failHere("number is outside 0..." + std::to_string(max));
    };
    switch (value.type) {
        case Number::Type::unsignedWhole:
            return value.unsignedWhole > max ? outOfRange() : value.unsignedWhole;
        case Number::Type::signedWhole:
            return value.signedWhole < 0 || static_cast<uint64_t>(value.signedWhole) > max
                       ? outOfRange()
                       : static_cast<uint64_t>(value.signedWhole);
        case Number::Type::fraction: {
            double number = value.fraction;
            if (!std::isfinite(number) || std::trunc(number) != number)
                failHere("expected an integer");
            if (number < 0 || number >= twoTo64) return outOfRange();
            uint64_t whole = static_cast<uint64_t>(number);
            return whole > max ? outOfRange() : whole;
        }
        case Number::Type::none:
            break;
    }
    failHere("expected an integer");
}

void JSONReader::fail(std::string message) const {
    failHere(std::move(message));
}

namespace {

// A tape holds about ten bytes per byte of its text, and taking that memory from the system
// anew for each text (and faulting it in) costs more than the parse: each thread keeps the
// tape of its last document of up to this size for its next one.
constexpr std::size_t keptTapeCapacity = std::size_t(128) << 10;

Tape& keptTape() {
    thread_local Tape kept;
    return kept;
}

/// Moves a tape's buffers out, leaving it empty. (A moved-from tape keeps its capacity.)
Tape takeTape(Tape& from) {
    Tape taken = std::move(from);
    [[maybe_unused]] const auto emptied = from.allocate(0);  // frees nothing: cannot fail
    return taken;
}

}  // namespace

struct JSONDocument::Storage {
    Tape tape = takeTape(keptTape());
    json tree;
    bool onTape = false;

    ~Storage() {
        Tape& kept = keptTape();
        if (kept.capacity() == 0 && tape.capacity() <= keptTapeCapacity) kept = takeTape(tape);
    }
};

JSONDocument::JSONDocument(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

namespace {

// The tree parser takes a NUL byte for the end of the text, so anything after one would be
// ignored rather than refused. JSON has no place for the byte (in a string it is written
// \u0000), so a text holding one is no JSON at all.
std::optional<DecodeError> nulByteError(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) return std::nullopt;
    return DecodeError{"", "not valid JSON: a NUL byte at offset " + std::to_string(at)};
}

}  // namespace

Result<JSONDocument, DecodeError> JSONDocument::parse(std::string_view text) {
    if (auto error = nulByteError(text)) return Failure{std::move(*error)};
    auto storage = std::make_unique<Storage>();
    if (parseOntoTape(text, storage->tape)) {
        storage->onTape = true;
        return JSONDocument(std::move(storage));
    }
    return parseAsTree(text);
}

Result<JSONDocument, DecodeError> JSONDocument::parseAsTree(std::string_view text) {
    if (auto error = nulByteError(text)) return Failure{std::move(*error)};
    auto storage = std::make_unique<Storage>();
    try {
        storage->tree = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        std::string message = error.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = message.find("] ");
            message.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
            message.erase(0, close + 2);
        }
        return Failure{DecodeError{"", "not valid JSON: " + message}};
    }
    return JSONDocument(std::move(storage));
}

bool JSONDocument::readAsTree() const {
    return !storage_->onTape;
}

JSONReader JSONDocument::root() const {
    // The tape's entry 0 marks the root; the value starts at 1.
    if (storage_->onTape) return JSONReader(&storage_->tape, nullptr, 1, 0);
    return JSONReader(nullptr, &storage_->tree, 0, 0);
}

}  // namespace orvane
