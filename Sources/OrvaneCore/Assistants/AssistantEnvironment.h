#pragma once

#include <filesystem>
#include <string_view>

namespace orvane {

/// Where the assistant integration looks: the user's folders and our own program's folder.
/// Tests put all of it under a temporary folder.
struct AssistantEnvironment {
    std::filesystem::path home;
    std::filesystem::path applicationSupport;  ///< the user's Application Support folder
    std::filesystem::path executableFolder;    ///< the folder of the running program
    /// Absolute catalogue paths ("/Applications/...", "/usr/local/bin/...") are looked up
    /// under this folder.
    std::filesystem::path systemRoot = "/";

    /// $HOME (else the password database), its "Library/Application Support", the folder of
    /// /proc/self/exe and the real root.
    static AssistantEnvironment current();

    /// A catalogue path made concrete: a leading "~" becomes `home`, an absolute path is put
    /// under `systemRoot`.
    std::filesystem::path resolve(std::string_view path) const;
};

}  // namespace orvane
