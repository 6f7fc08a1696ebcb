#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/AppWorkspacePin.h"
#include "Model/OrvaneState.h"
#include "Model/VoiceWord.h"

namespace orvane {

/// The compact view of the desktop that AI clients read: per workspace its displays with
/// their containers (leaf panes) and tabs, and the windows in no container; one list of all
/// split dividers; app pins, voice words and frozen displays. Identifiers are the model's
/// own, so a client can pass them straight back in commands. Only layouts of the current
/// display set are described.
struct DesktopSummary {
    struct Window {
        uint32_t windowID = 0;
        std::string app;
        std::string bundleID;
        std::string title;
        bool isMinimized = false;

        bool operator==(const Window&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{
                jsonField("windowID", &Window::windowID), jsonField("app", &Window::app),
                jsonField("bundleID", &Window::bundleID), jsonField("title", &Window::title),
                jsonField("isMinimized", &Window::isMinimized)};
        }
    };
    struct Container {
        std::string paneID;
        std::vector<Window> tabs;
        int64_t activeTabIndex = 0;  ///< as stored: not clamped, not shifted for unknown tabs

        bool operator==(const Container&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{jsonField("paneID", &Container::paneID),
                              jsonField("tabs", &Container::tabs),
                              jsonField("activeTabIndex", &Container::activeTabIndex)};
        }
    };
    struct Display {
        std::string uuid;
        std::string name;
        std::string mode;  ///< "tiled" or "floating"
        std::vector<Container> containers;
        std::optional<std::string> zoomedPaneID;

        bool operator==(const Display&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{jsonField("uuid", &Display::uuid), jsonField("name", &Display::name),
                              jsonField("mode", &Display::mode),
                              jsonField("containers", &Display::containers),
                              jsonField("zoomedPaneID", &Display::zoomedPaneID)};
        }
    };
    struct Workspace {
        std::string id;
        std::string name;
        bool isActive = false;
        std::vector<Display> displays;
        std::vector<Window> otherWindows;  ///< by window number

        bool operator==(const Workspace&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{jsonField("id", &Workspace::id), jsonField("name", &Workspace::name),
                              jsonField("isActive", &Workspace::isActive),
                              jsonField("displays", &Workspace::displays),
                              jsonField("otherWindows", &Workspace::otherWindows)};
        }
    };
    struct Split {
        std::string splitID;
        std::string axis;  ///< "horizontal" or "vertical"
        double ratio = 0.5;
        std::string displayUUID;
        std::string workspaceID;

        bool operator==(const Split&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{jsonField("splitID", &Split::splitID),
                              jsonField("axis", &Split::axis), jsonField("ratio", &Split::ratio),
                              jsonField("displayUUID", &Split::displayUUID),
                              jsonField("workspaceID", &Split::workspaceID)};
        }
    };

    std::string activeWorkspaceID;
    std::vector<Workspace> workspaces;
    std::vector<Split> splits;  ///< workspaces, then displays, in state order; trees in pre-order
    std::vector<AppWorkspacePin> appPins;
    std::vector<VoiceWord> voiceWords;
    std::vector<std::string> pinnedDisplayUUIDs;  ///< ascending

    DesktopSummary() = default;
    /// Pure and total.
    explicit DesktopSummary(const OrvaneState& state);

    bool operator==(const DesktopSummary&) const = default;
    static constexpr auto jsonFields() {
        using S = DesktopSummary;
        return std::tuple{jsonField("activeWorkspaceID", &S::activeWorkspaceID),
                          jsonField("workspaces", &S::workspaces),
                          jsonField("splits", &S::splits),
                          jsonField("appPins", &S::appPins),
                          jsonField("voiceWords", &S::voiceWords),
                          jsonField("pinnedDisplayUUIDs", &S::pinnedDisplayUUIDs)};
    }
};

}  // namespace orvane
