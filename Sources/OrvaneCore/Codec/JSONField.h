#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

namespace orvane {

class JSONReader;
class JSONWriter;

/// How a type is written and read; see Codec/JSONCodec.h.
template <class T, class = void>
struct JSONCodec;

/// The largest magnitude of a coordinate or a length that is read from outside, in points.
/// Far beyond any desktop, and small enough that no sum of frames the pane engine forms
/// can overflow.
inline constexpr double maxGeometryMagnitude = 1e7;

/// One labelled field of a record's table (`static constexpr auto jsonFields()`).
template <class Owner, class Member>
struct JSONField {
    std::string_view name;
    Member Owner::*pointer;
    /// A coordinate or a length (a `double` or `std::optional<double>`): read only when
    /// within ±`maxGeometryMagnitude`.
    bool geometry = false;
};

template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonField(std::string_view name, Member Owner::*pointer) {
    return {name, pointer};
}

/// A field holding a coordinate or a length, which must be sane to be read.
template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonGeometryField(std::string_view name, Member Owner::*pointer) {
    static_assert(std::is_same_v<Member, double> || std::is_same_v<Member, std::optional<double>>,
                  "geometry is a double");
    return {name, pointer, true};
}

/// Whether a value can be a coordinate or a length: finite and within ±`maxGeometryMagnitude`.
constexpr bool isSaneGeometry(double value) {
    return value >= -maxGeometryMagnitude && value <= maxGeometryMagnitude;
}

}  // namespace orvane
