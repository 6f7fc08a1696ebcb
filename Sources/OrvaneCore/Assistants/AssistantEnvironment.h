#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace orvane {

/// Where the assistant integration looks: the user's folders, the program search path, the
/// installed desktop entries and our own program's folder. Tests put all of it under a
/// temporary folder.
struct AssistantEnvironment {
    std::filesystem::path home;
    std::filesystem::path configHome;        ///< $XDG_CONFIG_HOME
    std::filesystem::path dataHome;          ///< $XDG_DATA_HOME; our backups live in it
    std::filesystem::path executableFolder;  ///< the folder of the running program
    /// The folders of $PATH, searched for the catalogue's programs.
    std::vector<std::filesystem::path> programFolders;
    /// Whether a desktop entry of this desktop file id is installed; none: entries are not
    /// consulted. The program passes its workspace's application list.
    std::function<bool(std::string_view desktopFileID)> hasDesktopEntry;
    /// Absolute catalogue paths are looked up under this folder.
    std::filesystem::path systemRoot = "/";

    /// The user's folders as `OrvanePaths` computes them, the absolute folders of $PATH, the
    /// folder of /proc/self/exe, the real root and `hasDesktopEntry`.
    static AssistantEnvironment current(
        std::function<bool(std::string_view)> hasDesktopEntry = nullptr);

    /// A catalogue path made concrete: a leading "~" becomes `home`, a leading
    /// "$XDG_CONFIG_HOME" becomes `configHome`, an absolute path is put under `systemRoot`.
    std::filesystem::path resolve(std::string_view path) const;
};

}  // namespace orvane
