/*
 * Reads the clipboard by running xclip through a shell and collecting its standard output, so the
 * selection is fetched by a separate process.
 */
#include "TestSupport/X11/ClipboardReader.h"

#include <cstdio>

#include "TestSupport/X11/XvfbServer.h"

namespace orvane::test {

std::optional<std::string> readClipboard(const std::string& display, const std::string& target) {
    const std::string command = "DISPLAY=" + display +
                                " timeout 10 xclip -selection clipboard -o -t " + target +
                                " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // When the 10 s run out, timeout makes the status non-zero, and partial output is dropped.
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

bool hasXclip() {
    return runProgram({"sh", "-c", "command -v xclip"}) == 0;
}

}  // namespace orvane::test
