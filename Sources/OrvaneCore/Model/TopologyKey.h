#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/DisplayInfo.h"

namespace orvane {

/// The name of one set of connected displays: the displays' UUIDs in ascending code order
/// joined by "+". Duplicates stay; no displays give the empty string.
struct TopologyKey {
    std::string rawValue;

    static TopologyKey from(const std::vector<DisplayInfo>& displays);

    bool operator==(const TopologyKey&) const = default;
    auto operator<=>(const TopologyKey&) const = default;
};

template <>
struct JSONCodec<TopologyKey> {
    static void write(JSONWriter& writer, const TopologyKey& key);
    static TopologyKey read(const JSONReader& reader);
};

}  // namespace orvane

template <>
struct std::hash<orvane::TopologyKey> {
    std::size_t operator()(const orvane::TopologyKey& key) const noexcept {
        return std::hash<std::string>{}(key.rawValue);
    }
};
