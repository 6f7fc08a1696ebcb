#pragma once

#include <string>
#include <vector>

namespace orvane {

/// The command line `orvane-mcp [--socket <path>]`.
struct MCPCommandLine {
    /// The argument after the first "--socket" (the program path counts as an argument), or
    /// `fallback` when there is none or "--socket" comes last. Every other argument is ignored.
    static std::string socketPath(const std::vector<std::string>& arguments, std::string fallback);
};

}  // namespace orvane
