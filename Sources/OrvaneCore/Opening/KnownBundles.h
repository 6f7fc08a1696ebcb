#pragma once

#include <set>
#include <string>

namespace orvane {

/// Bundle identifiers of the applications the window opener drives in ways of their own.
/// Where the application's desktop file id on Linux differs from its other platform's
/// identifier, both are listed.
struct KnownBundles {
    static constexpr const char* terminal = "com.apple.Terminal";
    static constexpr const char* iTerm = "com.googlecode.iterm2";
    static constexpr const char* ghostty = "com.mitchellh.ghostty";
    static constexpr const char* warp = "dev.warp.Warp-Stable";
    static constexpr const char* warpOnLinux = "dev.warp.Warp";
    static constexpr const char* safari = "com.apple.Safari";
    static constexpr const char* firefox = "org.mozilla.firefox";

    /// Browsers that take Chromium's command-line switches.
    static const std::set<std::string>& chromiumBrowsers() {
        static const std::set<std::string> browsers{"com.brave.Browser",
                                                    "com.google.Chrome",
                                                    "org.chromium.Chromium",
                                                    "com.microsoft.edgemac",
                                                    "com.vivaldi.Vivaldi",
                                                    "com.operasoftware.Opera",
                                                    "brave-browser",
                                                    "google-chrome",
                                                    "chromium",
                                                    "chromium-browser",
                                                    "microsoft-edge",
                                                    "vivaldi-stable",
                                                    "opera",
                                                    "com.microsoft.Edge",
                                                    "com.opera.Opera"};
        return browsers;
    }
    /// Firefox under the names its builds install.
    static const std::set<std::string>& firefoxBrowsers() {
        static const std::set<std::string> browsers{firefox, "firefox", "firefox-esr"};
        return browsers;
    }
};

}  // namespace orvane
