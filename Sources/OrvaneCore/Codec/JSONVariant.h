#pragma once

// One coder for every enumeration with payloads whose cases are structs of their own:
// commands, arranged nodes and the like. A case struct names itself and lists its labelled
// fields:
//
//   struct SwitchWorkspace {
//       std::string target;
//       static constexpr std::string_view caseName = "switchWorkspace";
//       static constexpr auto jsonFields() { return std::tuple{jsonField("target", ...)}; }
//       bool operator==(const SwitchWorkspace&) const = default;
//   };
//
// A value is written as an object with one member named after its case, whose value is the
// case's fields as an object ({} for a case without fields). Reading accepts exactly one
// recognised member (others are ignored) and fails otherwise with "Invalid number of keys
// found, expected one.".

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "Codec/JSONCodec.h"

namespace orvane {

template <class T>
concept JSONVariantCase = requires {
    { T::caseName } -> std::convertible_to<std::string_view>;
    T::jsonFields();
};

/// The case names of a variant, in case order.
template <class... Cases>
constexpr std::array<std::string_view, sizeof...(Cases)> variantCaseNames(
    const std::variant<Cases...>*) {
    return {Cases::caseName...};
}

/// The case name of the value held.
template <class... Cases>
std::string_view caseName(const std::variant<Cases...>& value) {
    return std::visit(
        [](const auto& held) { return std::string_view(std::decay_t<decltype(held)>::caseName); },
        value);
}

template <JSONVariantCase... Cases>
struct JSONCodec<std::variant<Cases...>> {
    using Variant = std::variant<Cases...>;
    static constexpr std::array<std::string_view, sizeof...(Cases)> caseNames{Cases::caseName...};

    static void write(JSONWriter& w, const Variant& value) {
        std::visit(
            [&](const auto& held) {
                using Case = std::decay_t<decltype(held)>;
                w.beginObject();
                w.key(Case::caseName);
                writeJSON(w, held);
                w.endObject();
            },
            value);
    }

    static Variant read(const JSONReader& r) {
        if (!r.isObject()) r.fail("expected an object");
        auto [index, payload] = readVariantCase(r, caseNames);
        return withDecodePath(caseNames[index], [&] { return readers()[index](payload); });
    }

  private:
    using Reader = Variant (*)(const JSONReader&);
    template <std::size_t... I>
    static constexpr std::array<Reader, sizeof...(Cases)> makeReaders(std::index_sequence<I...>) {
        return {+[](const JSONReader& payload) -> Variant {
            return Variant(std::in_place_index<I>,
                           readValue<std::variant_alternative_t<I, Variant>>(payload));
        }...};
    }
    static constexpr std::array<Reader, sizeof...(Cases)> readers() {
        return makeReaders(std::index_sequence_for<Cases...>{});
    }
};

}  // namespace orvane
