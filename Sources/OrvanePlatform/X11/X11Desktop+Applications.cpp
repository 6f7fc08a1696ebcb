// The workspace's application side on X11: running processes named after their desktop
// entries, activation and unhiding through the windows, and launching through the entries.

#include "Posix/DesktopIcon.h"
#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

// Fills in the desktop-entry fields of `app` from the window's class and instance and from the
// executable path, which must already be set. Without a matching entry `app` stays as it was.
void X11Desktop::describeApplication(RunningApplication& app, const std::string& windowClass,
                                     const std::string& windowInstance) {
    auto found =
        applications_.applicationOfProcess(windowClass, windowInstance, app.executablePath);
    if (!found) return;
    app.bundleIdentifier = found->id;
    app.bundlePath = found->path;
    app.localizedName = found->entry.name;
}

// False means only that the process is not a running application. One that is not hidden counts as
// done and posts no event.
bool X11Desktop::unhide(Pid pid) {
    auto app = runningApplication(pid);
    if (!app) return false;
    if (!app->isHidden) return true;
    const auto hidden = x_->ewmh()._NET_WM_STATE_HIDDEN;
    // An unviewable window is restored only when it is iconic or marked hidden; a window
    // unviewable for another reason is left alone.
    for (const auto& f : clientWindows(false, pid))
        if (f.pid == pid && !f.viewable && (f.isIconic() || f.hasNetState(hidden)))
            setIconic(f, false);
    // Changed in the local copy before posting, so the note describes the application as visible.
    // The lock is taken only now, after the windows have been dealt with.
    app->isHidden = false;
    std::lock_guard lock(state_->mutex);
    state_->postNote(SystemEvent::didUnhideApplication, *app);
    return true;
}

// Unhides first, so the main window is picked after the windows were asked to return. False means
// there was no window to bring forward, which `setAttribute` reports as `cannotComplete`.
bool X11Desktop::activate(Pid pid) {
    if (auto app = runningApplication(pid); app && app->isHidden) unhide(pid);
    auto main = mainWindowOf(pid);
    if (!main) return false;
    raiseWindow(*main);
    focusWindow(*main);
    return true;
}

std::optional<std::string> X11Desktop::applicationPath(std::string_view bundleID) {
    return applications_.applicationPath(bundleID);
}

std::optional<std::string> X11Desktop::applicationPathToOpen(std::string_view url) {
    return applications_.applicationPathToOpen(url);
}

std::optional<std::string> X11Desktop::bundleIdentifierOfBundle(std::string_view path) {
    return applications_.bundleIdentifierOfBundle(path);
}

std::optional<std::string> X11Desktop::iconFileOfBundle(std::string_view path) {
    auto app = applications_.applicationAt(path);
    // Two cases give nothing here: no application at that path, or an entry that names no icon.
    if (!app || !app->entry.icon) return std::nullopt;
    return DesktopIcon::pngFile(*app->entry.icon, XdgDirectories::fromEnvironment());
}

std::optional<std::string> X11Desktop::applicationName(std::string_view path) {
    return applications_.menuName(path);
}

std::vector<std::string> X11Desktop::applicationFolders() {
    return applications_.applicationFolders();
}

std::string X11Desktop::bundleExtension() {
    return std::string(DesktopApplications::bundleExtension);
}

std::optional<std::vector<std::string>> X11Desktop::listDirectory(std::string_view folder) {
    return DesktopApplications::listDirectory(folder);
}

void X11Desktop::openApplication(std::string_view path, const OpenConfiguration& configuration,
                                 OpenCompletion completion) {
    // A running instance is brought forward instead, as the other platform's workspace does.
    if (!configuration.createsNewInstance)
        if (auto id = applications_.bundleIdentifierOfBundle(path))
            for (const auto& app : runningApplications(*id)) {
                // Only the first running instance is handled, since the return below ends the
                // loop. With `activates` unset nothing is raised, yet the request still counts as
                // done and no second instance starts.
                if (configuration.activates) activate(app.pid);
                // The completion is queued on the main queue and not called here, so it does not
                // run inside this call. An empty optional stands for success, a string for an
                // error text.
                if (completion)
                    runtime_.mainQueue().async([completion] { completion(std::nullopt); });
                return;
            }
    applications_.launch(path, {}, configuration, std::move(completion));
}

void X11Desktop::openURLs(const std::vector<std::string>& urls, std::string_view applicationPath,
                          const OpenConfiguration& configuration, OpenCompletion completion) {
    // An explicit application wins. Otherwise the first address alone picks the program, and all
    // the addresses go to it: a web page followed by a text file both open in the page's program.
    std::optional<std::string> path;
    if (!applicationPath.empty())
        path = std::string(applicationPath);
    else if (!urls.empty())
        path = applications_.applicationPathToOpen(urls.front());
    // Reached when no program handles the first address, or when both the application path and the
    // list are empty.
    if (!path) {
        if (completion)
            runtime_.mainQueue().async(
                [completion] { completion(std::string("No application opens this address")); });
        return;
    }
    applications_.launch(*path, urls, configuration, std::move(completion));
}

std::optional<std::string> X11Desktop::launchApplication(
    std::string_view path, const std::vector<std::string>& arguments) {
    OpenConfiguration configuration;
    // Set so that the request asks for a fresh process. Unlike `openApplication`, this returns the
    // outcome of `start` directly and takes no completion.
    configuration.createsNewInstance = true;
    configuration.arguments = arguments;
    return applications_.start(path, {}, configuration);
}

std::optional<TerminalProgram> X11Desktop::userTerminal() {
    return applications_.userTerminal();
}

void X11Desktop::launchNewInstance(const std::vector<std::string>& arguments,
                                   OpenCompletion completion) {
    applications_.launchNewInstance(arguments, std::move(completion));
}

void X11Desktop::revealInFileViewer(const std::vector<std::string>& paths) {
    applications_.revealInFileViewer(paths);
}

}  // namespace orvane::platform
