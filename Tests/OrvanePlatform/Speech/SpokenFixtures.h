#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "TestSupport/StateBuilder.h"

namespace orvane::testing {

/// An espeak-ng voice the speech fixtures are spoken in.
struct FixtureVoice {
    const char* name;
    int speed;
    int pitch;
};

inline const std::vector<FixtureVoice>& fixtureVoices() {
    static const std::vector<FixtureVoice> voices{
        {"en-us", 150, 50}, {"en-us+f3", 140, 50}, {"en-us+m3", 165, 40}};
    return voices;
}

/// Speaks `text` into a WAV file (22.05 kHz) with espeak-ng; false when it could not.
/// espeak-ng writes identical files for identical input, so fixtures are made at test time.
inline bool speakFixture(const std::string& text, const FixtureVoice& voice,
                         const std::filesystem::path& path) {
    const std::string command = "espeak-ng -v " + std::string(voice.name) + " -s " +
                                std::to_string(voice.speed) + " -p " + std::to_string(voice.pitch) +
                                " -w '" + path.string() + "' '" + text + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

/// The desktop the speech fixtures speak to: workspaces Main, Dev, Comms, Work, Trading and
/// Research, and a window each of Firefox, Slack, Terminal, Mail, Notes, Brave, Discord,
/// Telegram and Notion.
inline OrvaneState spokenDesktop() {
    StateBuilder builder;
    builder.display("D");
    const std::vector<std::string> workspaces{"Main", "Dev",     "Comms",
                                              "Work", "Trading", "Research"};
    for (std::size_t i = 0; i < workspaces.size(); ++i)
        builder.workspace(std::to_string(i + 1), workspaces[i]);
    std::uint32_t id = 10;
    for (const char* app : {"Firefox", "Slack", "Terminal", "Mail", "Notes", "Brave", "Discord",
                            "Telegram", "Notion"})
        builder.window(id++, "1", "D", [&](WindowRecord& window) {
            window.appName = app;
            window.bundleID = std::string("com.example.") + app;
        });
    return builder.build();
}

inline std::vector<std::string> spokenDesktopNames() {
    return {"Main",     "Dev",  "Comms", "Work",  "Trading", "Research", "Firefox", "Slack",
            "Terminal", "Mail", "Notes", "Brave", "Discord", "Telegram", "Notion"};
}

}  // namespace orvane::testing
