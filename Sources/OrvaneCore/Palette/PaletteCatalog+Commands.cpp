/*
 * Lists the commands the palette offers for the current state. A fixed set comes first, followed
 * by entries that depend on the floating group, on the apps set to float and on the focused
 * window. Every entry is built by one helper, so they share a kind and a hint and differ in text,
 * symbol and action. Entries made per app or per workspace end their ID with the bundle or
 * workspace ID, which keeps them apart.
 */
#include <algorithm>

#include "Palette/PaletteCatalog.h"

namespace orvane {

namespace {

// The braces fill the item by position, so the order of these values matters. The strings are
// taken by value and moved in.
PaletteItem command(std::string id, std::string title, std::string subtitle,
                    std::vector<std::string> keywords, std::string symbol,
                    PaletteItem::Action action) {
    return {std::move(id),
            PaletteItem::Kind::command,
            std::move(title),
            std::move(subtitle),
            std::move(keywords),
            "Run",
            PaletteItem::Icon::symbol(std::move(symbol)),
            std::move(action)};
}

PaletteItem::Action run(OrvaneCommand value) {
    return PaletteItem::Action::run(std::move(value));
}

/// The fixed commands, in the order the palette lists them.
std::vector<PaletteItem> fixedCommands() {
    using Action = PaletteItem::Action;
    // Most entries wrap an OrvaneCommand through run(); hands-free listening and the Open Centred
    // picker are palette actions of their own and are passed directly.
    return {
        command("cmd:overview", "Show Overview", "Every workspace and window at a glance",
                {"mission control", "expose"}, "rectangle.3.group",
                run(commands::ToggleOverview{})),
        command("cmd:next", "Next Workspace", "Slide to the workspace on the right", {},
                "arrow.right.square", run(commands::SwipeWorkspace{true, false})),
        command("cmd:previous", "Previous Workspace", "Slide to the workspace on the left", {},
                "arrow.left.square", run(commands::SwipeWorkspace{false, false})),
        command("cmd:tidy", "Tidy & Arrange All Windows", "Put every window back into a container",
                {"clean", "arrange"}, "wand.and.stars", run(commands::TidyAllDisplays{})),
        command("cmd:undo-layout", "Undo Last Layout Change",
                "Put the layouts back as they were before it", {"restore", "history"},
                "arrow.uturn.backward", run(commands::RestoreLayoutHistory{"0"})),
        command("cmd:undo-voice", "Undo Last Voice Command",
                "Reverse what the last spoken command did", {}, "arrow.uturn.backward.circle",
                run(commands::VoiceUndo{})),
        command("cmd:listen", "Listen Hands-Free", "Speak a command without holding the key",
                {"voice", "dictate"}, "mic.fill", {Action::ListenHandsFree{}}),
        command("cmd:pins", "App Pins\u2026", "Choose the workspace each app opens on", {},
                "pin.fill", run(commands::ShowAppPins{})),
        command("cmd:words", "Voice Words\u2026", "Teach voice commands your names", {},
                "character.bubble", run(commands::ShowVoiceWords{})),
        command("cmd:settings", "Settings\u2026",
                "Centre Stage, Floating Apps, gestures, voice, displays and more",
                {"preferences", "options"}, "gearshape", run(commands::ShowSettings{})),
        command("cmd:open-centred", "Open Centred\u2026",
                "Open an app at the centre of the screen for a while",
                {"centered", "float", "floating", "popup"}, "macwindow",
                {Action::PickOpenCentred{}}),
    };
}

}  // namespace

// The member function's name does not hide the `commands` namespace used below, because a name
// before `::` is looked up only among namespaces, types and templates.
std::vector<PaletteItem> PaletteCatalog::commands(const OrvaneState& state,
                                                  std::optional<uint32_t> focusedWindowID) {
    std::vector<PaletteItem> items = fixedCommands();

    // Which display's floating group decides, when several show one, is the first display
    // in UUID order.
    if (std::optional<DisplayLayouts> shown = state.shownLayouts()) {
        for (const auto& [display, layout] : *shown) {
            // Displays without a floating pane have no say. If none has one, or no layouts are
            // shown, neither floating command is listed.
            if (!layout.floatingPane) continue;
            // A centred pane counts like a group that was put away: in both cases the useful offer
            // is to bring the group back.
            if (layout.isFloatingPutAway() || layout.centeredPaneID) {
                items.push_back(command("cmd:floating-show", "Show Floating Apps",
                                        "Bring the Floating group back to the centre", {"floating"},
                                        "macwindow.on.rectangle",
                                        run(commands::SetFloatingPutAway{false})));
            } else {
                items.push_back(command("cmd:floating-away", "Put Away Floating Apps",
                                        "Let the Floating group step away until you need it",
                                        {"hide"}, "eye.slash",
                                        run(commands::SetFloatingPutAway{true})));
            }
            // Stops at the first display that has a floating pane, so Show and Put Away never
            // appear together even if two displays differ.
            break;
        }
    }

    std::vector<FloatingApp> floaters = state.floatingApps();
    // Names compare by bytes, so "Zoom" comes before "iTerm"; apps with equal names keep the order
    // floatingApps() gave them.
    std::stable_sort(
        floaters.begin(), floaters.end(),
        [](const FloatingApp& a, const FloatingApp& b) { return a.appName < b.appName; });
    for (const FloatingApp& app : floaters) {
        // These entries need no focused window, so an app can be made to tile again while none of
        // its windows is in front.
        items.push_back(command("cmd:unfloat:" + app.bundleID, "Stop Floating " + app.appName,
                                "Its windows are tiled again", {"tile", "unfloat"},
                                "rectangle.split.2x1",
                                run(commands::SetAppFloating{app.bundleID, app.appName, false})));
    }

    // Everything from here on acts on the focused window. Without one, or with an ID the state has
    // no record of, the list ends with the entries above.
    if (!focusedWindowID) return items;
    const WindowRecord* record = state.window(*focusedWindowID);
    if (record == nullptr) return items;
    // Compared by bundle ID, the same key the floating commands carry, so an app listed under Stop
    // Floating is not offered Always Float as well.
    const bool floats = std::any_of(floaters.begin(), floaters.end(), [&](const FloatingApp& app) {
        return app.bundleID == record->bundleID;
    });
    // Only document windows lead to this offer. The move entries below have no such condition and
    // are listed for a focused window of any kind.
    if (record->kind == WindowKind::document && !floats) {
        items.push_back(
            command("cmd:float:" + record->bundleID, "Always Float " + record->appName,
                    "Its windows open centred, never tiled", {"centered", "centred", "floating"},
                    "macwindow.on.rectangle",
                    run(commands::SetAppFloating{record->bundleID, record->appName, true})));
    }
    for (const Workspace& workspace : state.workspaces) {
        // The window's own workspace is left out: with three workspaces and the window in the
        // second, moves to the first and third are offered. With a single workspace that holds the
        // window there are none.
        if (workspace.id == record->workspaceID) continue;
        items.push_back(command("cmd:move:" + workspace.id, "Move Window to " + workspace.name,
                                record->appName, {"send"},
                                "arrow.up.and.down.and.arrow.left.and.right",
                                run(commands::MoveWindow{*focusedWindowID, workspace.id})));
    }
    return items;
}

}  // namespace orvane
