#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Codec/DecodeError.h"
#include "Support/Result.h"

namespace orvane {

/// How a JSON text is laid out. The content is the same whichever is chosen.
struct JSONStyle {
    bool pretty = false;      ///< indented by two spaces, one member a line
    bool sortedKeys = false;  ///< members in ascending byte order of their names
    /// Strings that are not UTF-8: fail the encoding (stores), or replace the bad bytes
    /// with U+FFFD (the socket, which must always answer).
    bool replaceInvalidUTF8 = false;

    static JSONStyle compact() { return {}; }
    static JSONStyle compactSorted() { return {false, true, false}; }
    static JSONStyle prettySorted() { return {true, true, false}; }
};

/// Builds one JSON value through nested begin/end calls, then renders it as text.
/// Non-finite numbers throw an `EncodeFailure`; the codec's entry points report it.
class JSONWriter {
  public:
    explicit JSONWriter(bool sortedKeys = false);
    ~JSONWriter();
    JSONWriter(const JSONWriter&) = delete;
    JSONWriter& operator=(const JSONWriter&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// Names the next value inside an object.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(double number);
    void value(int64_t number);
    void value(uint64_t number);
    void null();

    /// The finished text. Fails for text that is not UTF-8 unless the style replaces it.
    Result<std::string, EncodeError> render(const JSONStyle& style) const;

  private:
    struct Storage;
    std::unique_ptr<Storage> storage_;
};

}  // namespace orvane
