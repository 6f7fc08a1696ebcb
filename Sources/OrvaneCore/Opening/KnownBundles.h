#pragma once

#include <set>
#include <string>

namespace orvane {

/// Bundle identifiers of the applications the window opener drives in ways of their own.
struct KnownBundles {
    static constexpr const char* terminal = "com.apple.Terminal";
    static constexpr const char* iTerm = "com.googlecode.iterm2";
    static constexpr const char* ghostty = "com.mitchellh.ghostty";
    static constexpr const char* warp = "dev.warp.Warp-Stable";
    static constexpr const char* safari = "com.apple.Safari";
    static constexpr const char* firefox = "org.mozilla.firefox";

    /// Browsers that take Chromium's command-line switches.
    static const std::set<std::string>& chromiumBrowsers() {
        static const std::set<std::string> browsers{
            "com.brave.Browser",     "com.google.Chrome",   "org.chromium.Chromium",
            "com.microsoft.edgemac", "com.vivaldi.Vivaldi", "com.operasoftware.Opera"};
        return browsers;
    }
};

}  // namespace orvane
