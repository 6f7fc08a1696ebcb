/*
 * Asks the daemon for a report by signal, waits until its captured output holds one more than
 * before, and reads the counts from the last one.
 */
#include "TestSupport/X11/DaemonX11Counts.h"

#include <csignal>
#include <string>

#include "TestSupport/SocketTestSupport.h"

namespace orvane::test {

std::optional<X11Counts> x11CountsSoFar(DaemonProcess& daemon) {
    auto reports = [&] {
        const std::string out = daemon.output();
        std::size_t count = 0;
        for (auto at = out.find("x11_replies="); at != std::string::npos;
             at = out.find("x11_replies=", at + 1))
            ++count;
        return count;
    };
    // Counted before the signal: a quick report counted afterwards would make the wait run out.
    const std::size_t before = reports();
    daemon.signal(SIGUSR1);
    if (!testing::waitUntil([&] { return reports() > before; }, std::chrono::seconds(5)))
        return std::nullopt;
    const std::string out = daemon.output();
    const std::string line = out.substr(out.rfind("x11_replies="));
    auto field = [&](const std::string& name) {
        // Skips the name and its "="; stoull then stops at the first non-digit.
        return std::stoull(line.substr(line.find(name + "=") + name.size() + 1));
    };
    return X11Counts{field("x11_replies"), field("x11_writes"), field("x11_fences"),
                     field("x11_flushes")};
}

}  // namespace orvane::test
