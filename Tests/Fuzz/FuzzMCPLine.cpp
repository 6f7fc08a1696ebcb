// A line of the MCP server's standard input, served with no daemon behind its socket, and a
// daemon's answer as the server's fast path for get_state reads it: what that path passes on
// must be exactly what reading the answer and writing it sorted gives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "AI/JSONValue.h"
#include "Codec/JSONCodec.h"
#include "OrvaneMCPServer.h"
#include "SortedJSONText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static OrvaneMCPServer server("/nonexistent/orvane-fuzz.sock");
    if (auto reply = server.handleLine(text)) {
        if (!decodeJSON<JSONValue>(*reply)) std::abort();
    }
    if (auto sorted = SortedJSONText::sort(text)) {
        auto value = decodeJSON<JSONValue>(text);
        if (!value) std::abort();
        auto written = encodeJSON(*value, JSONStyle::compactSorted());
        if (!written || *written != sorted->text) std::abort();
    }
    return 0;
}
