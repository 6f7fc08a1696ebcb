/*
 * Builds one sample of each alternative of `OrvaneCommand`, in index order. `sampleCommands` pairs
 * a default-made command with a filler that walks it by recursion: structs through their
 * `jsonFields`, containers and optionals through their elements, down to scalars made from a
 * running counter. A few model types, pane trees among them, get values written out by hand
 * instead.
 */
#include "TestSupport/SampleCommands.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Codec/JSONCodec.h"
#include "TestSupport/SampleStates.h"

namespace orvane::testing {

namespace {

/// Fills every field of a case with a value of its own, so that two fields sharing a label
/// or swapped on reading come back different.
struct SampleFiller {
    int counter = 0;

    template <class T>
    void fill(T& value) {
        // Wrappers use up numbers too: with the counter at 30, the command takes 31 and its first
        // field 32; if that field is an optional, its inner value gets 33.
        ++counter;
        if constexpr (std::is_same_v<T, std::string>) {
            value = "text" + std::to_string(counter);
        } else if constexpr (std::is_same_v<T, bool>) {
            // Tested ahead of the integers because `bool` is integral as well; flags next to each
            // other alternate.
            value = counter % 2 == 1;
        } else if constexpr (std::is_integral_v<T>) {
            value = static_cast<T>(std::is_signed_v<T> ? -counter : counter);
        } else if constexpr (std::is_same_v<T, double>) {
            value = counter + 0.1;
        } else if constexpr (std::is_enum_v<T>) {
            // Takes the last listed value, which relies on enumerators numbered from 0 without
            // gaps.
            value = static_cast<T>(jsonRawValues(T{}).size() - 1);
        } else if constexpr (IsOptional<T>::value) {
            // Has to come before the `value_type` branch, which an optional would also match.
            typename T::value_type inner{};
            fill(inner);
            value = std::move(inner);
        } else if constexpr (std::is_same_v<T, WindowRecord>) {
            value = sampleWindow(static_cast<uint32_t>(counter), "U", "W");
        } else if constexpr (std::is_same_v<T, ArrangeSpec>) {
            value = ArrangeSpec{
                "Dev", "D1",
                ArrangeNode::split(
                    SplitAxis::vertical, 0.3,
                    ArrangeNode::tabs({ArrangeItem{ArrangeItem::App{"Mail", false}},
                                       ArrangeItem{ArrangeItem::URL{"https://a.b"}}}),
                    ArrangeNode::tabs(
                        {ArrangeItem{ArrangeItem::Terminal{"make", "/tmp", std::nullopt}},
                         ArrangeItem{ArrangeItem::Window{77}}}))};
        } else if constexpr (std::is_same_v<T, ArrangeItem>) {
            // This terminal leaves its second field empty and the one in the spec above its third,
            // so both are seen set and unset.
            value = ArrangeItem{ArrangeItem::Terminal{"claude", std::nullopt, "iTerm"}};
        } else if constexpr (std::is_same_v<T, Arrangement>) {
            value = Arrangement{
                "W", "D",
                ArrangedNode::split(SplitAxis::horizontal, 0.6, ArrangedNode::tabs({11, 13}),
                                    ArrangedNode::tabs({15})),
                13};
        } else if constexpr (requires { typename T::value_type; }) {
            typename T::value_type first{}, second{};
            fill(first);
            fill(second);
            value = {first, second};
        } else {
            // The comma fold runs left to right, so the numbers follow the order of `jsonFields`.
            std::apply([&](const auto&... fields) { (fill(value.*(fields.pointer)), ...); },
                       T::jsonFields());
        }
    }
};

}  // namespace

std::vector<OrvaneCommand> sampleCommands() {
    std::vector<OrvaneCommand> commands;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                std::variant_alternative_t<I, OrvaneCommand> command{};
                SampleFiller filler;
                filler.counter = static_cast<int>(I) * 10;
                filler.fill(command);
                // Constructing by index stays unambiguous even if two alternatives share a type.
                commands.emplace_back(std::in_place_index<I>, std::move(command));
            }(),
            ...);
    }
    (std::make_index_sequence<std::variant_size_v<OrvaneCommand>>{});
    return commands;
}

}  // namespace orvane::testing
