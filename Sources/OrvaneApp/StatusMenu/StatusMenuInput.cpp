/*
 * Turns lines on standard input into menu choices when an environment variable is set to stdin.
 * The start is posted to the main queue, a detached thread then blocks on the descriptor, and
 * complete lines go back to the main queue.
 */
#include "StatusMenu/StatusMenuInput.h"

#include <unistd.h>
#include <cerrno>
#include <thread>

namespace orvane {

bool StatusMenuInput::requested(platform::Processes& processes) {
    return processes.environment("ORVANE_STATUS_MENU_INPUT") == "stdin";
}

void StatusMenuInput::readFromStandardInput(platform::Runtime& runtime,
                                            std::function<void(const std::string& path)> choose) {
    // The detached thread keeps only a reference to the runtime, so the runtime has to outlive it.
    std::thread([&runtime, choose = std::move(choose)] {
        std::string pending;
        char buffer[256];
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(count));
            // A read can end inside a line: "ab\ncd" hands over "ab" and keeps "cd" until its
            // newline comes.
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string title = pending.substr(0, end);
                pending.erase(0, end + 1);
                runtime.mainQueue().async([choose, title] { choose(title); });
            }
        }
    }).detach();
}

void StatusMenuInput::postIfRequested(platform::Processes& processes, platform::Runtime& runtime,
                                      std::function<void(const std::string& path)> choose) {
    if (!requested(processes)) return;
    runtime.mainQueue().async(
        [&runtime, choose = std::move(choose)] { readFromStandardInput(runtime, choose); });
}

}  // namespace orvane
