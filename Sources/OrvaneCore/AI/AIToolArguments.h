#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AI/AIToolError.h"
#include "AI/JSONValue.h"
#include "Codec/JSONCodec.h"
#include "Support/Result.h"

namespace orvane {

/// The JSON argument object of one AI tool call, read through typed accessors whose
/// failures are the texts the AI client sees ("<name> must be a window id"). Clients send
/// booleans where numbers belong and numbers where text belongs, so the accessors read
/// `true`/`false` as 1/0 wherever they take numbers, and numbers as their decimal text
/// where they take text. A number is never cast into an integer it does not fit.
struct AIToolArguments {
    JSONValue::Object raw;

    Result<std::string, AIToolError> string(std::string_view name) const;
    /// Absent or null: none; a value `string` refuses: none as well.
    std::optional<std::string> optionalString(std::string_view name) const;
    /// A number truncated toward zero, or decimal digits with an optional sign (a minus sign
    /// only before zero); 0...4294967295.
    Result<uint32_t, AIToolError> windowID(std::string_view name) const;
    /// A number truncated toward zero within the signed 64-bit range; text is refused.
    Result<int64_t, AIToolError> integer(std::string_view name) const;
    /// Absent, null or anything `integer` refuses: none.
    std::optional<int64_t> optionalInteger(std::string_view name) const;
    Result<double, AIToolError> number(std::string_view name) const;
    /// A boolean, or a number (true when not zero); anything else gives `fallback`.
    bool boolean(std::string_view name, bool fallback) const;

    /// The whole argument object decoded as a `T`. A top-level string that begins with "{"
    /// and reads as JSON stands for that JSON (clients send the layout object as text).
    /// Reading failures become "invalid layout: <path>: <what>", the path in dotted form
    /// with array positions as numbers ("layout.panes.1").
    template <class T>
    Result<T, AIToolError> decoded() const {
        auto text = decodableText();
        if (!text) return Failure{text.error()};
        auto value = decodeJSON<T>(*text);
        if (!value) return Failure{describeFailure(value.error())};
        return std::move(*value);
    }

  private:
    const JSONValue* value(std::string_view name) const;
    Result<std::string, AIToolError> decodableText() const;
    static AIToolError describeFailure(const DecodeError& error);
};

}  // namespace orvane
