#pragma once

// Visits the texts and the geometry numbers of a value through the same field tables that
// its JSON form uses, so that values built inside the process can be held to the rules that
// reading JSON enforces (well-formed UTF-8, sane geometry).

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "Codec/JSONField.h"

namespace orvane {

namespace jsonFieldWalk {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <class T, class = void>
struct HasFields : std::false_type {};
template <class T>
struct HasFields<T, std::void_t<decltype(T::jsonFields())>> : std::true_type {};

}  // namespace jsonFieldWalk

template <class Visitor, class T>
void walkJSONFields(Visitor& visitor, T& value);

namespace jsonFieldWalk {

template <class Visitor, class Record, class Field>
void walkField(Visitor& visitor, Record& record, const Field& field) {
    auto& held = record.*(field.pointer);
    using M = std::remove_cvref_t<decltype(held)>;
    if constexpr (requires { visitor.field(field.name, field.path); })
        visitor.field(field.name, field.path);
    if constexpr (std::is_same_v<M, double>) {
        if (field.geometry) visitor.geometry(held);
    } else if constexpr (std::is_same_v<M, std::optional<double>>) {
        if (field.geometry && held) visitor.geometry(*held);
    } else {
        walkJSONFields(visitor, held);
    }
}

}  // namespace jsonFieldWalk

/// Calls `visitor.text(string)` for every string and `visitor.geometry(number)` for every
/// field marked as geometry, through records with field tables, optionals, vectors and
/// variants. A visitor with `field(name, isPath)` hears of every field before its value, so
/// a text is always preceded by the field that holds it. `T` may be const (the strings are then
/// const). Members of other types (maps, sets, values with a hand-written codec) are not entered.
template <class Visitor, class T>
void walkJSONFields(Visitor& visitor, T& value) {
    using namespace jsonFieldWalk;
    using U = std::remove_const_t<T>;
    if constexpr (std::is_same_v<U, std::string>) {
        visitor.text(value);
    } else if constexpr (jsonFieldWalk::IsOptional<U>::value) {
        if (value) walkJSONFields(visitor, *value);
    } else if constexpr (IsVector<U>::value) {
        for (auto& element : value) walkJSONFields(visitor, element);
    } else if constexpr (IsVariant<U>::value) {
        std::visit([&](auto& alternative) { walkJSONFields(visitor, alternative); }, value);
    } else if constexpr (HasFields<U>::value) {
        std::apply([&](const auto&... fields) { (walkField(visitor, value, fields), ...); },
                   U::jsonFields());
    }
}

}  // namespace orvane
