/*
 * Builds the key of a display set and keeps it in JSON as a bare string.
 */
#include "Model/TopologyKey.h"

#include <algorithm>

#include "Codec/JSONReader.h"
#include "Codec/JSONWriter.h"

namespace orvane {

TopologyKey TopologyKey::from(const std::vector<DisplayInfo>& displays) {
    // The views point into `displays`, which outlives them.
    std::vector<std::string_view> uuids;
    uuids.reserve(displays.size());
    for (const auto& display : displays) uuids.push_back(display.uuid);
    // Sorting makes the key independent of the order of the list: B, A and A, B both give "A+B".
    std::sort(uuids.begin(), uuids.end());
    TopologyKey key;
    for (std::size_t index = 0; index < uuids.size(); ++index) {
        if (index > 0) key.rawValue += '+';
        key.rawValue += uuids[index];
    }
    return key;
}

void JSONCodec<TopologyKey>::write(JSONWriter& writer, const TopologyKey& key) {
    writer.value(std::string_view(key.rawValue));
}

TopologyKey JSONCodec<TopologyKey>::read(const JSONReader& reader) {
    return TopologyKey{reader.string()};
}

}  // namespace orvane
