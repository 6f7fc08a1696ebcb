#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// What the settings window shows of the live state, fetched from the controller; compared
/// field by field so that an unchanged state is not published again.
struct SettingsSnapshot {
    struct DisplayRow {
        std::string id;  ///< the display UUID
        std::string name;
        bool tiled = false;   ///< the active workspace's mode on the display
        bool pinned = false;  ///< the display is frozen
        bool operator==(const DisplayRow&) const = default;
    };
    struct MicrophoneRow {
        std::string id;  ///< the stored microphone choice; empty: automatic
        std::string title;
        bool operator==(const MicrophoneRow&) const = default;
    };
    struct AssistantRow {
        std::string id;  ///< an `AIClientTool`'s
        std::string name;
        bool connected = false;
        bool operator==(const AssistantRow&) const = default;
    };
    struct FloatingAppRow {
        std::string id;  ///< the bundle identifier
        std::string name;
        std::optional<std::string> path;
        bool operator==(const FloatingAppRow&) const = default;
    };

    bool accessibility = false;
    bool shortcutsReady = false;
    bool screenRecording = false;
    std::vector<DisplayRow> displays;
    std::string parakeetStatus;
    std::vector<MicrophoneRow> microphones;
    std::string microphoneInUse;
    std::vector<AssistantRow> assistants;
    std::vector<FloatingAppRow> floatingApps;

    bool operator==(const SettingsSnapshot&) const = default;
};

}  // namespace orvane
