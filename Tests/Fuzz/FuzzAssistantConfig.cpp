// An assistant's configuration file, JSON or TOML by the first byte, through the editor's
// connect and disconnect edits; an edit that connects, applied, must leave nothing to do.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Assistants/AssistantConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    if (size == 0) return 0;
    AssistantConfig config;
    config.key = (data[0] & 1) ? "mcp_servers" : "mcpServers";
    config.binary = "/usr/bin/orvane-mcp";
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto edit = [&](std::string_view text, bool connect) {
        return config.isTOML() ? config.editTOML(text, connect) : config.editJSON(text, connect);
    };
    auto connected = edit(bytes, true);
    if (connected && *connected) {
        auto again = edit(**connected, true);
        if (!again || *again) std::abort();
    }
    (void)edit(bytes, false);
    return 0;
}
