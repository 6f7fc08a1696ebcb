#pragma once

#include <string>
#include <vector>

namespace orvane::platform {

/// Where a freedesktop.org desktop keeps data and configuration, read from the XDG base
/// directory variables with their documented defaults. A variable that is empty or holds a
/// relative path counts as unset, and relative entries of the lists are dropped, so no
/// lookup depends on the working directory.
struct XdgDirectories {
    std::string home;
    std::string dataHome;                 ///< $XDG_DATA_HOME, else ~/.local/share
    std::vector<std::string> dataDirs;    ///< $XDG_DATA_DIRS, else /usr/local/share:/usr/share
    std::string configHome;               ///< $XDG_CONFIG_HOME, else ~/.config
    std::vector<std::string> configDirs;  ///< $XDG_CONFIG_DIRS, else /etc/xdg
    /// $XDG_CURRENT_DESKTOP in lower case, most specific first.
    std::vector<std::string> currentDesktops;

    static XdgDirectories fromEnvironment();

    /// The "applications" folder of the data home, then of each data folder, each once.
    std::vector<std::string> applicationRoots() const;
};

/// The current user's home folder: $HOME, else the password database's entry.
std::string userHomeDirectory();

}  // namespace orvane::platform
