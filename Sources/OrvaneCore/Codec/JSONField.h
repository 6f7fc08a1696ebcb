#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace orvane {

class JSONReader;
class JSONWriter;

/// How a type is written and read; see Codec/JSONCodec.h.
template <class T, class = void>
struct JSONCodec;

/// The largest magnitude of a coordinate or a length that a command may carry (observed
/// displays and windows included), in points: far beyond any desktop, and small enough that
/// no sum of frames the pane engine forms can overflow.
inline constexpr double maxGeometryMagnitude = 1e7;
/// The largest that reading JSON accepts. A hundred times the commands' bound, so that the
/// frames the model derives from sane commands (the far edge of a far display, a parked
/// window beyond it) are always read back from the files they were saved to.
inline constexpr double maxReadableGeometryMagnitude = 1e9;

/// One labelled field of a record's table (`static constexpr auto jsonFields()`).
template <class Owner, class Member>
struct JSONField {
    std::string_view name;
    Member Owner::*pointer;
    /// A coordinate or a length (a `double` or `std::optional<double>`): read only when
    /// within ±`maxReadableGeometryMagnitude`.
    bool geometry = false;
    /// A file-system path (a `std::string` or `std::optional<std::string>`): held to
    /// `maxPathTextBytes` rather than `maxTextCharacters`.
    bool path = false;
};

template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonField(std::string_view name, Member Owner::*pointer) {
    return {name, pointer};
}

/// A field holding a coordinate or a length, which must be sane to be read.
template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonGeometryField(std::string_view name,
                                                     Member Owner::*pointer) {
    static_assert(std::is_same_v<Member, double> || std::is_same_v<Member, std::optional<double>>,
                  "geometry is a double");
    return {name, pointer, true};
}

/// A field holding a file-system path, whose bound is the system's own rather than that of
/// a name.
template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonPathField(std::string_view name, Member Owner::*pointer) {
    static_assert(
        std::is_same_v<Member, std::string> || std::is_same_v<Member, std::optional<std::string>>,
        "a path is a text");
    return {name, pointer, false, true};
}

/// The longest text a command may carry, in characters (Unicode scalar values): beyond any
/// name, word or reason a person gives, and short enough that no number of them can swell
/// the model, its answers and the files it is saved in.
inline constexpr std::size_t maxTextCharacters = 1000;
/// The longest path a command may carry, in bytes: the longest the system opens.
inline constexpr std::size_t maxPathTextBytes = 4095;

/// Whether a command may carry the value as a coordinate or a length: finite and within
/// ±`maxGeometryMagnitude`.
constexpr bool isSaneGeometry(double value) {
    return value >= -maxGeometryMagnitude && value <= maxGeometryMagnitude;
}

/// Whether JSON may hold the value as a coordinate or a length.
constexpr bool isReadableGeometry(double value) {
    return value >= -maxReadableGeometryMagnitude && value <= maxReadableGeometryMagnitude;
}

}  // namespace orvane
