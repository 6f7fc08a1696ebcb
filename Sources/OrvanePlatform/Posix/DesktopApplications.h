#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Posix/DesktopEntry.h"
#include "Posix/XdgDirectories.h"
#include "Processes.h"
#include "Runtime.h"
#include "Workspace.h"

namespace orvane::platform {

/// The installed applications of a freedesktop.org desktop: the desktop entries of the XDG
/// "applications" folders, standing where application bundles stand elsewhere. A bundle is
/// an entry file (extension "desktop"); its bundle identifier is its desktop file id without
/// the ".desktop" ending ("org.gnome.Terminal", "kde4-kate" for "kde4/kate.desktop"). Where
/// several folders hold the same id, the earlier folder's entry counts; a hidden one there
/// removes the application.
///
/// The folders are read again whenever one of them has changed (by their modification
/// times), so finding running applications' entries stays cheap. Entries that cannot be
/// read are skipped with one line on standard error each. Any thread; completions run on the
/// runtime's main queue. Programs are started directly, never through a shell.
class DesktopApplications {
  public:
    DesktopApplications(Runtime& runtime, Processes& processes);

    struct Application {
        std::string id;
        std::string path;
        DesktopEntry entry;
    };

    /// The applications folders, each followed by its subfolders, in search order.
    std::vector<std::string> applicationFolders();
    static constexpr std::string_view bundleExtension = "desktop";
    /// The full paths of a folder's entries, shallow; none when it cannot be listed.
    static std::optional<std::vector<std::string>> listDirectory(std::string_view folder);

    std::optional<std::string> applicationPath(std::string_view bundleID);
    /// The id of the application entry at `path`; none for a file that is no usable entry.
    std::optional<std::string> bundleIdentifierOfBundle(std::string_view path);
    /// The entry that handles the URL's scheme ("x-scheme-handler/https" for a web page):
    /// the first installed default of the "mimeapps.list" files, else the first added
    /// association not removed, else the first entry that declares the type.
    std::optional<std::string> applicationPathToOpen(std::string_view url);
    std::optional<std::string> defaultApplicationID(std::string_view mimeType);

    /// The translated name a menu shows for the entry at `path`: none for an entry that is
    /// hidden, not shown in menus, no application, unreadable or shadowed by an earlier
    /// folder's entry of the same id.
    std::optional<std::string> menuName(std::string_view path);
    std::optional<Application> application(std::string_view bundleID);
    std::optional<Application> applicationAt(std::string_view path);
    /// The application a running process belongs to: the entry whose "StartupWMClass" is
    /// the window's class (or instance), else one whose program is the process's executable.
    std::optional<Application> applicationOfProcess(std::string_view windowClass,
                                                    std::string_view windowInstance,
                                                    const std::optional<std::string>& executable);

    /// Starts the application of the entry at `path` with `targets` for its field codes and
    /// the configuration's arguments after them; does not look for a running instance.
    void launch(std::string_view path, const std::vector<std::string>& targets,
                const OpenConfiguration& configuration, OpenCompletion completion);
    /// `launch`, answering on the calling thread: none once started, else why not.
    std::optional<std::string> start(std::string_view path, const std::vector<std::string>& targets,
                                     const OpenConfiguration& configuration);
    /// "x-terminal-emulator" on the search path, else the program of the first application
    /// of the "TerminalEmulator" category; with the entry its program belongs to.
    std::optional<TerminalProgram> userTerminal();
    /// Starts this program's own executable with `arguments`.
    void launchNewInstance(const std::vector<std::string>& arguments, OpenCompletion completion);
    /// Opens the folder holding each path with "xdg-open", each folder once.
    void revealInFileViewer(const std::vector<std::string>& paths);

  private:
    struct Indexed {
        Application app;
        /// The program's resolved, canonical path, when it could be found.
        std::optional<std::string> program;
    };
    struct Index {
        std::vector<std::string> roots;
        std::vector<std::pair<std::string, std::int64_t>> folderStamps;
        std::vector<std::string> folders;
        std::map<std::string, Indexed, std::less<>> byID;
        std::vector<std::string> order;
    };

    /// The index, read again when a folder changed. With `mutex_` held.
    const Index& index();
    Index build(const XdgDirectories& directories);
    std::optional<DesktopEntry> readEntry(const std::string& path);
    std::string idOfPath(const std::string& path, const std::vector<std::string>& roots) const;
    /// `program` found through $PATH when it names no folder; none when not executable.
    std::optional<std::string> resolveProgram(const std::string& program);
    void report(const std::string& path, const std::string& reason);
    void complete(OpenCompletion completion, std::optional<std::string> error);

    Runtime& runtime_;
    Processes& processes_;
    std::mutex mutex_;
    std::optional<Index> index_;
    /// Entries already reported, by path and modification time.
    std::set<std::pair<std::string, std::int64_t>> reported_;
};

}  // namespace orvane::platform
