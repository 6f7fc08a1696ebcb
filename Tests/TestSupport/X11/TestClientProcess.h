#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace orvane::test {

/// One running `orvane-testclient`, driven over its standard input. Every wait is bounded
/// (10 s), so a test that goes wrong fails instead of hanging.
class TestClientProcess {
  public:
    static std::unique_ptr<TestClientProcess> start(const std::string& program,
                                                    const std::string& display);
    ~TestClientProcess();
    TestClientProcess(const TestClientProcess&) = delete;
    TestClientProcess& operator=(const TestClientProcess&) = delete;

    pid_t pid() const { return pid_; }
    /// Sends one command line and gives its answer; empty when none came in time. Notices
    /// ("deleted NAME") that arrive meanwhile are kept for `nextNotice`.
    std::string command(const std::string& line);
    /// Opens a window ("window NAME ..." without the word "window"); its XID, 0 on failure.
    std::uint32_t openWindow(const std::string& nameAndOptions);
    /// The next notice line, waiting for it.
    std::optional<std::string> nextNotice();
    /// Asks the client to exit and waits for it; its status, or -1.
    int exit(int status = 0);

  private:
    TestClientProcess() = default;
    std::optional<std::string> readLine();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::deque<std::string> notices_;
};

}  // namespace orvane::test
