#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/DecodeError.h"
#include "Support/Result.h"

namespace orvane {

/// A read-only view of one node of a parsed JSON document. The failing reads throw a
/// `DecodeFailure`, which the codec's entry points turn into a `DecodeError`; use them
/// inside `JSONCodec<T>::read` and through `decodeJSON`/`readJSON`, never elsewhere.
class JSONReader {
public:
    enum class Kind { null, boolean, integer, number, string, array, object };

    /// Deepest nesting of objects and arrays that a read descends into.
    static constexpr int maxDepth = 256;

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }

    // Objects.
    /// The member's value; absent when the member is missing or null. Fails if not an object.
    std::optional<JSONReader> member(std::string_view key) const;
    /// The member's value; fails when it is missing or null.
    JSONReader required(std::string_view key) const;
    /// Every member in document order (keys are only valid while the document lives).
    std::vector<std::pair<std::string_view, JSONReader>> members() const;

    // Arrays.
    std::size_t size() const;
    JSONReader element(std::size_t index) const;

    // Scalars.
    std::string string() const;
    bool boolean() const;
    /// Any JSON number.
    double number() const;
    /// A JSON number with no fraction in [min, max]: 42.0 reads as 42; 12.5, "12" and true fail.
    int64_t integer(int64_t min, int64_t max) const;
    uint64_t unsignedInteger(uint64_t max) const;

    [[noreturn]] void fail(std::string message) const;
    int depth() const { return depth_; }

private:
    friend class JSONDocument;
    JSONReader(const void* node, int depth) : node_(node), depth_(depth) {}
    JSONReader child(const void* node) const;

    const void* node_;
    int depth_;
};

/// An owned, parsed JSON text.
class JSONDocument {
public:
    static Result<JSONDocument, DecodeError> parse(std::string_view text);
    JSONReader root() const;

    JSONDocument(JSONDocument&&) noexcept;
    JSONDocument& operator=(JSONDocument&&) noexcept;
    ~JSONDocument();

private:
    struct Storage;
    explicit JSONDocument(std::unique_ptr<Storage> storage);
    std::unique_ptr<Storage> storage_;
};

}  // namespace orvane
