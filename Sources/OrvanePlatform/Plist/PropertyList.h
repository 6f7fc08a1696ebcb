#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PlistValue.h"
#include "Support/Result.h"

namespace orvane::platform {

/// Why a value could not be written as a property list, or bytes not read as one.
struct PropertyListError {
    std::string message;

    bool operator==(const PropertyListError&) const = default;
};

/// Property-list files and messages (the window-list helper's replies): our `PlistValue`
/// to and from the binary format ("bplist00", version 1.0), and reading the XML form too.
/// The one place that knows the library underneath.
///
/// Integers are signed 64-bit both ways. The binary format keeps unsigned values above the
/// signed range as 16-byte integers, which `PlistValue` cannot hold: reading one fails
/// rather than giving a wrapped number. Texts must be UTF-8 without NUL characters to be
/// written (the format keeps Unicode text, and keys end at NUL underneath).
struct PropertyList {
    /// Values nested deeper than this are refused both ways, so no input can exhaust the stack.
    static constexpr int maximumDepth = 256;

    static Result<std::vector<std::uint8_t>, PropertyListError> encodeBinary(
        const PlistValue& value);
    /// Binary or XML, told apart by the bytes; empty bytes are no property list.
    static Result<PlistValue, PropertyListError> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace orvane::platform
