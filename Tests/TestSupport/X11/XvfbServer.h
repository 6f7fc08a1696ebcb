#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

/// A private X server for one test: Xvfb on a display it picks itself (-displayfd), kept
/// from resetting when its last client leaves, stopped when this object goes.
class XvfbServer {
  public:
    /// None when Xvfb cannot be started or names no display within 10 s; `error` says why.
    static std::unique_ptr<XvfbServer> start(int width = 1920, int height = 1080,
                                             std::string* error = nullptr);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// ":N"
    const std::string& display() const { return display_; }
    /// Runs `xrandr` on this display; its exit status (-1 when it could not run).
    int xrandr(const std::vector<std::string>& arguments) const;
    /// Splits the screen into two side-by-side monitors "Left" (primary) and "Right".
    bool splitIntoTwoMonitors() const;

  private:
    XvfbServer() = default;
    pid_t pid_ = -1;
    std::string display_;
};

/// Runs a program to its end with a bounded wait; its exit status, or -1.
int runProgram(const std::vector<std::string>& argv,
               const std::vector<std::string>& environment = {}, double timeoutSeconds = 20);

}  // namespace orvane::test
