#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

/// One run of a daemon program, its standard output and error in files of a folder. The
/// caller's environment is passed on, with DISPLAY only when `display` is given and with a
/// configuration folder of its own ("<name>.config" in the folder, where its preferences
/// go). A process that is still running when this object goes is killed.
class DaemonProcess {
  public:
    /// A run with its interface on a "--data-dir" starts as a later run does: the folder is
    /// given the onboarding marker first (`startAsALaterRun`), unless `firstRun` is set.
    DaemonProcess(const std::string& program, const std::string& folder, const std::string& name,
                  std::vector<std::string> arguments,
                  std::optional<std::string> display = std::nullopt, bool firstRun = false);
    /// Writes the marker of a completed first run into `dataDir` (made when missing).
    static void markOnboarded(const std::string& dataDir);
    /// Marks the "--data-dir" of a run with its interface (neither "--headless" nor the null
    /// backend) as onboarded, so that these arguments start it as a later run.
    static void startAsALaterRun(const std::vector<std::string>& arguments);
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    /// $XDG_CONFIG_HOME of the process; the preferences are in its "orvane" folder.
    const std::string& configHome() const { return configHome_; }
    /// The process's id; -1 when it could not start.
    pid_t pid() const { return pid_; }
    std::string output() const;
    std::string errors() const;
    /// Whether standard output holds `text` within 20 s.
    bool waitForOutput(const std::string& text);
    void signal(int signo);
    /// The exit status, or none when the process did not end by itself within the limit.
    std::optional<int> waitForExit(std::chrono::seconds limit = std::chrono::seconds(20));

  private:
    std::string out_;
    std::string err_;
    std::string configHome_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace orvane::test
