#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"
#include "RunningApplication.h"
#include "Subscription.h"

namespace orvane::platform {

struct Screen;

/// The system notifications programs observe through the workspace and the application.
enum class SystemEvent {
    didLaunchApplication,
    didActivateApplication,
    didHideApplication,
    didUnhideApplication,
    didTerminateApplication,
    activeSpaceDidChange,
    didWake,
    screensDidWake,
    willPowerOff,
    /// The screen list changed (the application's screen-parameters notification).
    screenParametersDidChange,
    /// This application is about to terminate.
    willTerminate,
};

/// One delivered notification. `application` is set for the five application events and
/// absent when the notification came without one; `object` is the text object of a
/// distributed notification, when it had one.
struct WorkspaceNote {
    std::optional<SystemEvent> event;  ///< none for a distributed notification
    std::string name;                  ///< the distributed notification's name, else empty
    std::optional<RunningApplication> application;
    std::optional<std::string> object;
};

/// How an application is opened.
struct OpenConfiguration {
    bool activates = true;
    /// A new instance even when the application runs already.
    bool createsNewInstance = false;
    std::vector<std::string> arguments;
};

/// Completion of an open: none on success, else the error's description.
using OpenCompletion = std::function<void(std::optional<std::string> error)>;

/// The program that opens a terminal window for the user, and the application it belongs to.
struct TerminalProgram {
    std::string program;                         ///< an executable file
    std::optional<std::string> applicationPath;  ///< its application's bundle, when known
    bool operator==(const TerminalProgram&) const = default;
};

/// Running applications, activation, application bundles and the system's notifications.
/// Any thread; notification handlers run on the main queue.
class Workspace {
  public:
    using NoteHandler = std::function<void(const WorkspaceNote&)>;

    virtual ~Workspace() = default;

    virtual Pid ownPid() = 0;
    /// In the system's order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> runningApplication(Pid pid) = 0;
    /// Whether the process runs as an application whose windows are all hidden, as
    /// `runningApplication` says it; a backend may tell it for less than a whole scan.
    virtual bool isHidden(Pid pid) {
        const auto app = runningApplication(pid);
        return app && app->isHidden;
    }
    virtual std::vector<RunningApplication> runningApplications(std::string_view bundleID) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    /// False when the process is unknown or refused.
    virtual bool unhide(Pid pid) = 0;
    /// Activates the application with no activation options.
    virtual bool activate(Pid pid) = 0;

    /// The location of the application with this bundle identifier, if one is installed.
    virtual std::optional<std::string> applicationPath(std::string_view bundleID) = 0;
    /// The application that would open this URL.
    virtual std::optional<std::string> applicationPathToOpen(std::string_view url) = 0;
    /// The bundle identifier of the bundle at `path`; none when it cannot be read or has none.
    virtual std::optional<std::string> bundleIdentifierOfBundle(std::string_view path) = 0;
    /// The PNG file of the icon of the bundle at `path`; none when it has no icon that can
    /// be drawn here (callers show a stand-in). Backends without icon files keep this one.
    virtual std::optional<std::string> iconFileOfBundle(std::string_view path) {
        (void)path;
        return std::nullopt;
    }
    /// The name the desktop shows for the application bundle at `path`; none when the
    /// desktop would not list it. Bundle layouts answer the file name without its extension.
    virtual std::optional<std::string> applicationName(std::string_view path) {
        std::string_view name = path.substr(path.rfind('/') + 1);
        const std::string extension = "." + bundleExtension();
        if (name.size() > extension.size() &&
            name.substr(name.size() - extension.size()) == extension)
            name.remove_suffix(extension.size());
        return std::string(name);
    }
    /// The folders searched for application bundles, in search order.
    virtual std::vector<std::string> applicationFolders() = 0;
    /// The path extension of an application bundle ("app").
    virtual std::string bundleExtension() = 0;
    /// The full paths of a folder's entries, unsorted, shallow; none when it cannot be listed.
    virtual std::optional<std::vector<std::string>> listDirectory(std::string_view folder) = 0;
    /// The current user's home folder.
    virtual std::string homeDirectory() = 0;

    /// Opens (launches or brings forward) the application at `path`; `completion` (may be
    /// empty) runs on any thread.
    virtual void openApplication(std::string_view path, const OpenConfiguration& configuration,
                                 OpenCompletion completion) = 0;
    /// Opens the URLs with the application at `applicationPath`.
    virtual void openURLs(const std::vector<std::string>& urls, std::string_view applicationPath,
                          const OpenConfiguration& configuration, OpenCompletion completion) = 0;
    /// Launches a new, not activated instance of this program's own application with these
    /// arguments (program path not included); `completion` runs on any thread.
    virtual void launchNewInstance(const std::vector<std::string>& arguments,
                                   OpenCompletion completion) = 0;
    /// Starts a new instance of the application at `path` with `arguments` where it takes
    /// options (after its own, before any address) and returns once it was started: none,
    /// else why. Any thread.
    virtual std::optional<std::string> launchApplication(
        std::string_view path, const std::vector<std::string>& arguments) = 0;
    /// The user's terminal emulator; none when the desktop names none.
    virtual std::optional<TerminalProgram> userTerminal() = 0;
    virtual void revealInFileViewer(const std::vector<std::string>& paths) = 0;
    /// The file URL of the picture the desktop shows on `screen`; none when the system
    /// does not say.
    virtual std::optional<std::string> desktopPictureURL(const Screen& screen) {
        (void)screen;
        return std::nullopt;
    }

    /// Observes one system event; the handler runs on the main queue.
    virtual Subscription observe(SystemEvent event, NoteHandler handler) = 0;
    /// Observes a distributed notification by name; the handler runs on the main queue.
    virtual Subscription observeDistributed(std::string name, NoteHandler handler) = 0;
};

}  // namespace orvane::platform
