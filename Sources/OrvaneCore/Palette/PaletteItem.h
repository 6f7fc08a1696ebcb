#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// Item id to the bonus its past use earns in ranking; a missing id has none.
using PaletteBoosts = std::map<std::string, int64_t>;

/// One row the palette can show: a workspace, a window, an app or a command. `id` is also the
/// key of the item's usage in the user's preferences, so its schemes ("ws:", "win:", "app:",
/// "tab:", "here:", "centred:", "pick:", "cmd:", "ask", "new-workspace") must never change.
struct PaletteItem {
    /// The group the item belongs to; the raw values are stable.
    enum class Kind : int64_t { workspace = 0, window = 1, app = 2, command = 3 };
    static constexpr std::array<Kind, 4> allKinds{Kind::workspace, Kind::window, Kind::app,
                                                  Kind::command};
    /// Absent for raw values outside 0 to 3.
    static std::optional<Kind> kindFromRawValue(int64_t rawValue);
    static int64_t rawValue(Kind kind) { return static_cast<int64_t>(kind); }
    /// "Workspaces", "Windows", "Apps", "Commands".
    static std::string_view sectionTitle(Kind kind);

    /// The image drawn with the row.
    struct Icon {
        /// A system symbol by name.
        struct Symbol {
            std::string name;
            bool operator==(const Symbol&) const = default;
        };
        /// The icon of the running application with that process.
        struct RunningApp {
            int32_t pid = 0;
            bool operator==(const RunningApp&) const = default;
        };
        /// The icon of the application bundle at that path.
        struct AppBundle {
            std::string path;
            bool operator==(const AppBundle&) const = default;
        };
        std::variant<Symbol, RunningApp, AppBundle> value;

        static Icon symbol(std::string name) { return {Symbol{std::move(name)}}; }
        static Icon runningApp(int32_t pid) { return {RunningApp{pid}}; }
        static Icon appBundle(std::string path) { return {AppBundle{std::move(path)}}; }
        bool operator==(const Icon&) const = default;
    };

    /// What choosing the item does. The palette's actions carry all of them out except
    /// `Pick`, which goes back to the app picker that listed the item.
    struct Action {
        /// Send the command to the daemon.
        struct Run {
            OrvaneCommand command;
            bool operator==(const Run&) const = default;
        };
        struct FocusWindow {
            uint32_t windowID = 0;
            bool operator==(const FocusWindow&) const = default;
        };
        /// Create a workspace of that name and switch to it.
        struct CreateWorkspace {
            std::string name;
            bool operator==(const CreateWorkspace&) const = default;
        };
        /// Open the app and make its new window a tab beside that window.
        struct OpenAsTab {
            std::string app;
            uint32_t beside = 0;
            bool operator==(const OpenAsTab&) const = default;
        };
        /// Interpret the text as a spoken command.
        struct Ask {
            std::string text;
            bool operator==(const Ask&) const = default;
        };
        /// Report an application path to the picker.
        struct Pick {
            std::string path;
            bool operator==(const Pick&) const = default;
        };
        struct ListenHandsFree {
            bool operator==(const ListenHandsFree&) const = default;
        };
        /// Show the list of apps to open centred.
        struct PickOpenCentred {
            bool operator==(const PickOpenCentred&) const = default;
        };
        std::variant<Run, FocusWindow, CreateWorkspace, OpenAsTab, Ask, Pick, ListenHandsFree,
                     PickOpenCentred>
            value;

        static Action run(OrvaneCommand command) { return {Run{std::move(command)}}; }
        bool operator==(const Action&) const = default;
    };

    std::string id;
    Kind kind = Kind::command;
    std::string title;
    std::string subtitle;               ///< may be empty
    std::vector<std::string> keywords;  ///< matched, never shown
    std::string hint;                   ///< names what choosing does: "Switch", "Run", "Open", ...
    Icon icon;
    Action action;

    bool operator==(const PaletteItem&) const = default;
};

}  // namespace orvane
