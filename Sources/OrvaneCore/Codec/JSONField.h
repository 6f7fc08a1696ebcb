#pragma once

#include <string_view>

namespace orvane {

class JSONReader;
class JSONWriter;

/// How a type is written and read; see Codec/JSONCodec.h.
template <class T, class = void>
struct JSONCodec;

/// One labelled field of a record's table (`static constexpr auto jsonFields()`).
template <class Owner, class Member>
struct JSONField {
    std::string_view name;
    Member Owner::*pointer;
};

template <class Owner, class Member>
constexpr JSONField<Owner, Member> jsonField(std::string_view name, Member Owner::*pointer) {
    return {name, pointer};
}

}  // namespace orvane
