// The files the daemon reads its model from: the checkpoint and a layout history entry (the
// whole model, validated as the checkpoint store does), and a saved workspace.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Codec/JSONCodec.h"
#include "Model/OrvaneState.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/SavedWorkspaceSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto state = decodeJSON<OrvaneState>(text)) {
        if (CheckpointStore::isValid(*state)) (void)encodeJSON(*state, JSONStyle::prettySorted());
    }
    if (auto snapshot = decodeJSON<SavedWorkspaceSnapshot>(text)) (void)encodeJSON(*snapshot);
    return 0;
}
