#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "AI/AIToolError.h"
#include "AI/ArrangeSpec.h"
#include "Codec/JSONField.h"
#include "Model/AppWorkspacePin.h"
#include "Model/FloatingApp.h"
#include "Model/OrvaneState.h"
#include "Model/WindowRecord.h"
#include "Protocol/OrvaneCommand.h"
#include "Support/Result.h"

namespace orvane {

/// One interpreted voice request, whether the grammar or a language model made it: what the
/// speaker wants and the details as they were said. A plan holds spoken texts, never
/// identifiers; they are resolved against a state only when the plan becomes commands
/// (`steps`), so a plan stays meaningful while the desktop changes under it.
///
/// The matchers below are the one normal form every comparison of spoken names goes through.
struct VoicePlan {
    /// What is asked for. Raw values are the case names, in this order.
    enum class Action {
        arrange,
        switchWorkspace,
        nextWorkspace,
        previousWorkspace,
        createWorkspace,
        moveApp,
        pinApp,
        focusApp,
        showOverview,
        tidy,
        saveLayout,
        loadLayout,
        openCentred,
        floatApp,
        unfloatApp,
        unknown,
    };
    static constexpr std::array<Action, 16> allActions{
        Action::arrange,         Action::switchWorkspace,
        Action::nextWorkspace,   Action::previousWorkspace,
        Action::createWorkspace, Action::moveApp,
        Action::pinApp,          Action::focusApp,
        Action::showOverview,    Action::tidy,
        Action::saveLayout,      Action::loadLayout,
        Action::openCentred,     Action::floatApp,
        Action::unfloatApp,      Action::unknown,
    };

    /// One thing to open or place in a pane.
    struct Item {
        enum class Kind { app, url, terminal };

        Kind kind = Kind::app;
        /// The app name, the web address, or a free label of a terminal (not used to open it).
        std::string value;
        std::optional<std::string> command;      ///< terminal: the command line to run
        std::optional<std::string> folder;       ///< terminal: the working folder
        std::optional<std::string> terminalApp;  ///< terminal: which terminal application

        bool operator==(const Item&) const = default;

        static constexpr auto jsonFields() {
            return std::tuple{jsonField("kind", &Item::kind), jsonField("value", &Item::value),
                              jsonField("command", &Item::command),
                              jsonField("folder", &Item::folder),
                              jsonField("terminalApp", &Item::terminalApp)};
        }
    };

    /// One pane of an arranged layout: its tabs and where the speaker put it.
    struct Pane {
        enum class Position { none, left, right, top, bottom };

        /// Percent of its split; only 1 to 99 counts, any other value is no size.
        std::optional<int64_t> size;
        std::vector<Item> items;
        Position position = Position::none;

        bool operator==(const Pane&) const = default;

        static constexpr auto jsonFields() {
            return std::tuple{jsonField("size", &Pane::size), jsonField("items", &Pane::items),
                              jsonField("position", &Pane::position)};
        }
    };

    /// Why a plan cannot be carried out, in words shown to the user exactly as they are.
    struct PlanError {
        std::string message;

        const std::string& description() const { return message; }
        bool operator==(const PlanError&) const = default;
    };

    /// The failure of turning a plan into commands: one of the plan's own errors, or the
    /// arrange language's refusal of the layout with that language's message unchanged.
    struct StepsError {
        std::variant<PlanError, AIToolError> reason;

        StepsError(PlanError error) : reason(std::move(error)) {}
        StepsError(AIToolError error) : reason(std::move(error)) {}
        const std::string& description() const;
        bool operator==(const StepsError&) const = default;
    };

    Action action = Action::unknown;
    std::optional<std::string> workspace;  ///< as spoken: "dev", "workspace two", "3"
    std::optional<std::string> app;        ///< as spoken
    std::optional<std::string> name;       ///< of a new workspace, or a layout to save or load
    std::vector<Pane> panes;               ///< for `arrange`
    bool vertical = false;                 ///< for `arrange`: panes stacked top to bottom

    VoicePlan() = default;
    explicit VoicePlan(Action action, std::optional<std::string> workspace = std::nullopt,
                       std::optional<std::string> app = std::nullopt,
                       std::optional<std::string> name = std::nullopt, std::vector<Pane> panes = {},
                       bool vertical = false)
        : action(action),
          workspace(std::move(workspace)),
          app(std::move(app)),
          name(std::move(name)),
          panes(std::move(panes)),
          vertical(vertical) {}

    bool operator==(const VoicePlan&) const = default;

    static constexpr auto jsonFields() {
        using P = VoicePlan;
        return std::tuple{jsonField("action", &P::action), jsonField("workspace", &P::workspace),
                          jsonField("app", &P::app),       jsonField("name", &P::name),
                          jsonField("panes", &P::panes),   jsonField("vertical", &P::vertical)};
    }

    /// "one" to "nine" and their values; no "zero", no "ten".
    static const std::map<std::string, int, std::less<>>& numberWords();

    // Name matching (VoicePlan+Matching.cpp). Pure; any thread.

    /// The comparison form of spoken text: lower case, only letters, marks, numbers, spaces
    /// and tabs kept, words joined by single spaces ("Don't  open Safari!" -> "dont open
    /// safari").
    static std::string normalized(std::string_view text);
    /// The comparison key of an app name: `normalized` without a leading "the" and, when two
    /// words or more remain, without a last "app", "window" or "browser".
    static std::string appKey(std::string_view name);
    /// Trimmed of white space and line breaks, or absent when nothing remains.
    static std::optional<std::string> nonEmpty(std::string_view text);
    /// The identifier of the workspace a spoken reference names: by identifier (digits or a
    /// number word), by name, then by a name that begins the reference or that it begins. A
    /// name that normalises to nothing is never matched by name, and a reference that
    /// normalises to nothing matches by identifier only.
    static std::optional<std::string> matchWorkspace(std::string_view spoken,
                                                     const OrvaneState& state);
    /// The unminimised document windows of the app a spoken name denotes, ascending by window
    /// number: equal app keys, else (for keys of 3 characters or more) containment.
    static std::vector<WindowRecord> matchAppWindows(std::string_view spoken,
                                                     const OrvaneState& state);
    /// The first app pin whose app name has the same app key.
    static std::optional<AppWorkspacePin> matchPinnedApp(std::string_view spoken,
                                                         const OrvaneState& state);
    /// The first always-floating app whose app name has the same app key.
    static std::optional<FloatingApp> matchFloatingApp(std::string_view spoken,
                                                       const OrvaneState& state);
    /// The proper app name for a command: of the first matching window, else of the pin,
    /// else of the floating entry, else the spoken text unchanged.
    static std::string appName(std::string_view spoken, const OrvaneState& state);

    // Checking a model's plan against its transcript (VoicePlan+Check.cpp). Pure; any thread.

    /// A copy that keeps only what the transcript's words support: sizes, workspace, apps,
    /// stacking, splits and terminal commands, with two confusions between actions repaired.
    /// Never fails, never adds an action, never reads the desktop. A terminal command stays
    /// only when every one of its words was said.
    VoicePlan checked(std::string_view transcript) const;
    /// Whether some word of the normalised value is one of `words` or begins one.
    static bool wasSaid(std::string_view value, const std::set<std::string, std::less<>>& words);

    // Plan to commands (VoicePlan+Steps.cpp). Pure; any thread, on a state copy.

    /// The ordinary commands that carry the plan out on the state, in sending order.
    Result<std::vector<OrvaneCommand>, StepsError> steps(const OrvaneState& state) const;
    /// The identifier of the workspace the plan's `workspace` names.
    Result<std::string, PlanError> existingWorkspace(const OrvaneState& state) const;
    /// The commands that bring an app forward: focus its best window (on the active
    /// workspace, then a front tab, then the lowest number), else launch it by its pin's
    /// name or as spoken.
    static std::vector<OrvaneCommand> showApp(std::string_view spoken, const OrvaneState& state);
    /// The panes that hold an item, left and top first, then unplaced, then right and bottom;
    /// plan order within each.
    std::vector<Pane> orderedPanes() const;
    /// The plan's panes in the arrange language, validated.
    Result<ArrangeSpec, StepsError> arrangeSpec() const;

  private:
    Result<std::vector<WindowRecord>, PlanError> appWindows(const OrvaneState& state) const;
};

inline constexpr std::array<std::string_view, 16> voicePlanActionRawValues{
    "arrange",    "switchWorkspace", "nextWorkspace", "previousWorkspace", "createWorkspace",
    "moveApp",    "pinApp",          "focusApp",      "showOverview",      "tidy",
    "saveLayout", "loadLayout",      "openCentred",   "floatApp",          "unfloatApp",
    "unknown"};
inline constexpr std::array<std::string_view, 3> voicePlanItemKindRawValues{"app", "url",
                                                                            "terminal"};
inline constexpr std::array<std::string_view, 5> voicePlanPanePositionRawValues{
    "none", "left", "right", "top", "bottom"};

constexpr const std::array<std::string_view, 16>& jsonRawValues(VoicePlan::Action) {
    return voicePlanActionRawValues;
}
constexpr const std::array<std::string_view, 3>& jsonRawValues(VoicePlan::Item::Kind) {
    return voicePlanItemKindRawValues;
}
constexpr const std::array<std::string_view, 5>& jsonRawValues(VoicePlan::Pane::Position) {
    return voicePlanPanePositionRawValues;
}

}  // namespace orvane
