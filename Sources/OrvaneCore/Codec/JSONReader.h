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
/// A reader remembers where its last lookup ended (reads in document order cost one step
/// each), so a reader and its document belong to one thread at a time.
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
    /// The values of the members named `keys` (`count` distinct names), found in one walk
    /// over the object: `found[i]` becomes the value of `keys[i]` as `member` gives it. A
    /// record's reader asks for all its fields at once, so a missing one costs no search.
    /// Fails if not an object.
    void members(const std::string_view* keys, std::size_t count,
                 std::optional<JSONReader>* found) const;
    /// The failure of a required member that is missing or null.
    [[noreturn]] static void failMissing(std::string_view key);
    /// Every member, each key once (a repeated key holds its last value); the order carries
    /// no meaning. Keys are only valid while the document lives.
    std::vector<std::pair<std::string_view, JSONReader>> members() const;

    // Arrays.
    std::size_t size() const;
    JSONReader element(std::size_t index) const;

    // Scalars.
    std::string string() const;
    /// The same without a copy; valid while the document lives.
    std::string_view stringView() const;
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
    struct Number;
    JSONReader(const void* tape, const void* node, uint32_t index, int depth)
        : tape_(tape), node_(node), index_(index), depth_(depth) {}
    JSONReader child(const void* node, uint32_t index) const;
    Number numberValue() const;

    const void* tape_;  // the fast parser's document, or null when the tree parser read the text
    const void* node_;  // the tree parser's node (null on a tape)
    uint32_t index_;    // the node's place on the tape
    int depth_;
    // Where the last member or element lookup ended: the element number after it and the
    // place of that member or element on the tape (0 before any lookup).
    mutable uint32_t cursor_ = 0;
    mutable uint32_t cursorIndex_ = 0;
};

/// An owned, parsed JSON text.
class JSONDocument {
  public:
    /// Parses with the fast parser; a text it refuses (not JSON, an integer beyond 64 bits, a
    /// byte order mark, nesting beyond its depth) goes to the tree parser,
    /// which reads it as every text was read before the fast one, or says why it is not JSON.
    /// Both refuse a text holding a NUL byte, wherever it is.
    static Result<JSONDocument, DecodeError> parse(std::string_view text);
    /// Parses with the tree parser alone: the reference the fast parser is checked against.
    static Result<JSONDocument, DecodeError> parseAsTree(std::string_view text);
    JSONReader root() const;
    /// Whether the tree parser read the text.
    bool readAsTree() const;

    JSONDocument(JSONDocument&&) noexcept;
    JSONDocument& operator=(JSONDocument&&) noexcept;
    ~JSONDocument();

  private:
    struct Storage;
    explicit JSONDocument(std::unique_ptr<Storage> storage);
    std::unique_ptr<Storage> storage_;
};

}  // namespace orvane
