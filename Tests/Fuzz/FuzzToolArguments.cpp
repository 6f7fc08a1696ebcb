// The arguments of an AI tool call: the first byte picks the tool of the catalogue, the rest
// is the arguments' JSON, turned into the tool's action as a call from a client is.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AI/JSONValue.h"
#include "AITools/AIToolCatalog.h"
#include "Codec/JSONCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    if (size == 0) return 0;
    const auto& tools = AIToolCatalog::all();
    const AITool& tool = tools[data[0] % tools.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto arguments = decodeJSON<JSONValue>(text);
    if (!arguments) return 0;
    static const JSONValue::Object none;
    const auto* object = arguments->getIf<JSONValue::Object>();
    (void)tool.action(object ? *object : none);
    return 0;
}
