#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Opening/OpenError.h"
#include "Platform.h"
#include "Support/Result.h"
#include "Windows/WindowListRows.h"

namespace orvane {

/// Turns what a user typed or said into an installed application, and makes applications
/// show something new: a new window or document from their menus, a web page in a new
/// browser window, a terminal window in a folder running a command. It keeps no state; the
/// references must outlive it. Any thread; every operation is synchronous, and those that
/// run an outside program block until it ends (at most `OpenerScripts::runTimeLimitSeconds`).
class WindowOpener {
  public:
    /// An application that was found: both fields are always set.
    struct App {
        std::string bundleID;
        std::string url;  ///< the bundle's location
        bool operator==(const App&) const = default;
    };
    using OpenError = orvane::OpenError;

    WindowOpener(platform::Platform& platform, WindowListRows windowListRows);

    // Finding applications.

    /// A bundle identifier typed in full (with the installed bundle's own spelling), else a
    /// running application of that exact name, else an installed bundle whose name equals,
    /// begins with or contains the name, in folder order. Lower-casing is the only folding.
    std::optional<App> app(std::string_view name);
    /// The application that opens secure web pages.
    std::optional<App> defaultBrowser();
    /// A terminal by alias (none: the default terminal), else any application by name.
    std::optional<App> terminal(const std::optional<std::string>& name);

    // Windows and menus.

    /// Window number → on screen, for every layer-0 window of the application's processes.
    std::map<uint32_t, bool> windowVisibility(const App& app);
    /// Presses the menu item "New Window" (or "New … Window", never a private one).
    bool pressNewWindowMenuItem(const App& app);
    /// Presses the first menu item "New" or "New Document".
    bool pressNewDocumentMenuItem(const App& app);

    // Outside programs.

    /// Runs the program to its end; a start failure, a non-zero exit or a run past the time
    /// limit (the program is then ended) is an error.
    Result<void, OpenError> run(const std::string& path, const std::vector<std::string>& arguments);
    /// Starts a new instance of `app` with `arguments` through the workspace (its desktop
    /// entry); the workspace's text when it cannot be started.
    Result<void, OpenError> launch(const App& app, const std::vector<std::string>& arguments);
    /// Shows `address` in a new window of `browser`: Firefox and the Chromium browsers by
    /// their new-window options, the others by opening the page with them. The caller has
    /// checked that it is an http(s) address.
    Result<void, OpenError> open(const std::string& address, const App& browser);
    /// Opens a new terminal window in `folder` (an existing folder, tilde expanded), running
    /// `command` when given; a note for the user when the terminal could not run it. Ghostty
    /// and Warp get their own options; Terminal, iTerm and the user's terminal emulator are
    /// the user's terminal emulator started in the folder, the command after "-e".
    Result<std::optional<std::string>, OpenError> openTerminal(
        const App& terminal, const std::optional<std::string>& command, const std::string& folder);

  private:
    std::optional<platform::TerminalProgram> userTerminal();
    /// Items of the menus after the system's own, with a text title and enabled, as
    /// (element, normalised title), in menu order.
    std::vector<std::pair<platform::AXElement, std::string>> menuItems(const App& app);
    bool press(const platform::AXElement& item);

    platform::Platform& platform_;
    WindowListRows windowListRows_;
};

}  // namespace orvane
