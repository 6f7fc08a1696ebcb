/*
 * Caches one JSON rendering behind a mutex, and remembers a failed encoding too, so later calls
 * return null without trying again.
 */
#include "Protocol/RenderedState.h"

#include "Codec/JSONCodec.h"

namespace orvane {

const std::string* RenderedState::text(const OrvaneState& state) {
    std::lock_guard guard(lock_);
    if (!rendered_) {
        JSONStyle style;
        style.replaceInvalidUTF8 = true;
        if (auto rendered = encodeJSON(state, style)) text_ = std::move(rendered).value();
        rendered_ = true;
    }
    // The pointer stays good after the lock is released, since text_ is not written again once
    // rendered_ is set.
    return text_ ? &*text_ : nullptr;
}

}  // namespace orvane
