// The arrange language: a layout as an assistant sends it, decoded and written back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AI/ArrangeSpec.h"
#include "Codec/JSONCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto spec = decodeJSON<ArrangeSpec>(text);
    if (spec) (void)encodeJSON(*spec);
    return 0;
}
