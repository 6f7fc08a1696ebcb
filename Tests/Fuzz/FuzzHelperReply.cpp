// A reply of the window-list helper: the property list of its body, as the window-list
// service reads it, and a decoded value written again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Plist/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform;
    auto value = PropertyList::decode(std::span<const std::uint8_t>(data, size));
    if (value) (void)PropertyList::encodeBinary(*value);
    return 0;
}
