/*
 * Picks the socket path out of the program's arguments, taking the one after the flag as it
 * stands, even another flag.
 */
#include "MCPCommandLine.h"

#include <algorithm>

namespace orvane {

std::string MCPCommandLine::socketPath(const std::vector<std::string>& arguments,
                                       std::string fallback) {
    auto flag = std::find(arguments.begin(), arguments.end(), "--socket");
    if (flag == arguments.end() || std::next(flag) == arguments.end()) return fallback;
    return *std::next(flag);
}

}  // namespace orvane
