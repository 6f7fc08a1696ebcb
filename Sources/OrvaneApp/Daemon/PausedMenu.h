#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AccessibleElement.h"
#include "Platform.h"

namespace orvane {

/// The whole paused process: while management is paused the program runs as this small
/// process, which shows a status item saying so and offers to resume. It has no controller,
/// no socket, no taps and never touches the data directory; resuming launches a new
/// managing instance with "--resume-management" and ends this one. Main thread, except the
/// launcher's completion.
class PausedMenu : public std::enable_shared_from_this<PausedMenu> {
  public:
    static constexpr const char* toolTip = "Tindra is leaving your windows alone";
    static constexpr const char* resumeMessage =
        "Tindra is leaving your windows alone. Resume to apply your saved layout to the "
        "windows still open.";
    /// Runs the paused process on the main thread until it ends (status 0); never returns.
    /// The status item is installed by the first task of the main loop, so work the caller
    /// posted before runs first.
    [[noreturn]] static void waitForResume(platform::Platform& platform);
    /// The menu, installed by nobody yet (tests install it themselves).
    static std::shared_ptr<PausedMenu> make(platform::Platform& platform);

    PausedMenu(const PausedMenu&) = delete;
    PausedMenu& operator=(const PausedMenu&) = delete;

    /// The status item with its menu, and the accessible resume entry unless the application
    /// has an extras menu bar already.
    void install();
    /// "Resume Tindra": needs Accessibility; launches one managing instance at a time.
    void resumeManagement();
    /// The user opened the program again while it is paused: the resume panel.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void showResumePanel();

    bool isResuming() const { return resuming_; }
    /// The extras menu bar this menu installed; null when the application had one already.
    std::shared_ptr<platform::AccessibleElement> accessibleBar() const { return accessibleBar_; }

    /// The managing instance's arguments: "--resume-management", then `arguments` after the
    /// program path less every "--paused" and "--resume-management".
    static std::vector<std::string> resumeArguments(const std::vector<std::string>& arguments);

  private:
    struct Token {};

  public:
    PausedMenu(Token, platform::Platform& platform) : platform_(platform) {}

  private:
    platform::Platform platform_;
    bool resuming_ = false;
    std::shared_ptr<platform::AccessibleElement> accessibleBar_;
};

}  // namespace orvane
