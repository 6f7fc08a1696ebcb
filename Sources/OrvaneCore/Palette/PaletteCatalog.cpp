/*
 * Turns the state and the installed apps into the palette's main list: workspaces, then windows,
 * apps that have no window yet, and commands. Each group is built by its own method from the same
 * const state and joined in items(). Transient windows are left out of both the window rows and
 * the workspace counts, so the two agree. Item IDs begin with a prefix for their group, which
 * keeps a window and a workspace with the same number distinct.
 */
#include "Palette/PaletteCatalog.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// Without left-to-right and right-to-left marks and U+0020 spaces at either end, which app
/// names read from other programs may carry.
std::string trimmedAppName(std::string_view name) {
    // Both marks take three bytes in UTF-8, so the size of one serves for removing either.
    constexpr std::string_view ltr = "\u200E";
    constexpr std::string_view rtl = "\u200F";
    // Removes one space or mark per pass, so any mixture of them goes. A name made only of these
    // ends up empty, and windows() then falls back to the window number.
    while (true) {
        if (name.starts_with(' ')) {
            name.remove_prefix(1);
        } else if (name.starts_with(ltr) || name.starts_with(rtl)) {
            name.remove_prefix(ltr.size());
        } else {
            break;
        }
    }
    while (true) {
        if (name.ends_with(' ')) {
            name.remove_suffix(1);
        } else if (name.ends_with(ltr) || name.ends_with(rtl)) {
            name.remove_suffix(ltr.size());
        } else {
            break;
        }
    }
    return std::string(name);
}

bool isTransient(const WindowRecord& record) {
    return record.kind == WindowKind::transient;
}

}  // namespace

std::vector<PaletteItem> PaletteCatalog::items(const OrvaneState& state,
                                               const std::vector<App>& installedApps,
                                               std::optional<uint32_t> focusedWindowID) {
    std::vector<PaletteItem> all = workspaces(state);
    // Takes the list by value so that its items can be moved out, not copied.
    auto append = [&all](std::vector<PaletteItem> more) {
        std::move(more.begin(), more.end(), std::back_inserter(all));
    };
    append(windows(state));
    append(apps(state, installedApps));
    append(commands(state, focusedWindowID));
    return all;
}

std::string PaletteCatalog::windowCount(const std::string& workspaceID, const OrvaneState& state) {
    std::size_t count = 0;
    for (const auto& [id, record] : state.windows) {
        if (record.workspaceID == workspaceID && !isTransient(record)) ++count;
    }
    return count == 1 ? "1 window" : std::to_string(count) + " windows";
}

std::vector<PaletteItem> PaletteCatalog::workspaces(const OrvaneState& state) {
    std::vector<PaletteItem> items;
    items.reserve(state.workspaces.size());
    // Positions are shown from 1: index 0 gets "1.square.fill" and index 49 "50.square.fill". From
    // index 50 on, a plain grid symbol is used.
    for (std::size_t i = 0; i < state.workspaces.size(); ++i) {
        const Workspace& workspace = state.workspaces[i];
        // The current workspace shows a fixed subtitle in place of its window count, but keeps the
        // same switch action as the rest.
        const bool current = workspace.id == state.activeWorkspaceID;
        const std::string number = std::to_string(i + 1);
        items.push_back(
            {"ws:" + workspace.id,
             PaletteItem::Kind::workspace,
             workspace.name,
             current ? std::string("Current workspace") : windowCount(workspace.id, state),
             {number, "workspace " + number},
             current ? "Current" : "Switch",
             PaletteItem::Icon::symbol(i < 50 ? number + ".square.fill" : "square.grid.2x2.fill"),
             PaletteItem::Action::run(commands::SwitchWorkspace{workspace.id})});
    }
    return items;
}

std::vector<PaletteItem> PaletteCatalog::windows(const OrvaneState& state) {
    std::map<std::string, std::string> names;
    for (const Workspace& workspace : state.workspaces) names.emplace(workspace.id, workspace.name);

    // Pointers into state.windows, valid because the state is const and outlives this call;
    // sorting them avoids copying records.
    std::vector<const WindowRecord*> records;
    for (const auto& [id, record] : state.windows) {
        if (!isTransient(record)) records.push_back(&record);
    }
    // UTF-8 byte order is scalar order; the table iterates by window number already.
    std::stable_sort(
        records.begin(), records.end(),
        [](const WindowRecord* a, const WindowRecord* b) { return a->appName < b->appName; });

    std::vector<PaletteItem> items;
    items.reserve(records.size());
    for (const WindowRecord* record : records) {
        const std::string app = trimmedAppName(record->appName);
        std::string windowTitle = UnicodeText::trimmingWhitespace(record->title);
        // A title that only repeats the app's name adds nothing. Both sides are trimmed first, so
        // stray spaces do not defeat the comparison.
        if (windowTitle == app) windowTitle.clear();
        auto name = names.find(record->workspaceID);
        // A window may name a workspace that is not in the list; its raw ID then stands in for the
        // name.
        const std::string place =
            name != names.end() ? name->second : "Workspace " + record->workspaceID;
        const std::string number = std::to_string(record->id);

        // A minimised window titled "Inbox" in the workspace "Work" reads "Inbox · minimized ·
        // Work". Empty parts are skipped, so no separator is left dangling.
        std::string subtitle;
        for (const std::string& part :
             {windowTitle, std::string(record->isMinimized() ? "minimized" : ""), place}) {
            if (part.empty()) continue;
            if (!subtitle.empty()) subtitle += " \u00B7 ";
            subtitle += part;
        }
        items.push_back({"win:" + number,
                         PaletteItem::Kind::window,
                         app.empty() ? "Window " + number : app,
                         std::move(subtitle),
                         {},
                         record->workspaceID == state.activeWorkspaceID ? "Show" : "Go to",
                         PaletteItem::Icon::runningApp(record->pid),
                         {PaletteItem::Action::FocusWindow{record->id}}});
    }
    return items;
}

std::vector<PaletteItem> PaletteCatalog::apps(const OrvaneState& state,
                                              const std::vector<App>& installedApps) {
    // An app counts as running when some window record carries its name, and here transient
    // windows count too. Both sides are lowercased, so "mail" in a record hides the installed
    // "Mail".
    std::set<std::string> running;
    for (const auto& [id, record] : state.windows)
        running.insert(UnicodeText::lowercased(record.appName));
    std::vector<PaletteItem> items;
    for (const App& app : installedApps) {
        // Running apps are left out because their windows already have rows, except where an app
        // has only transient ones.
        if (running.contains(UnicodeText::lowercased(app.name))) continue;
        items.push_back({"app:" + app.name,
                         PaletteItem::Kind::app,
                         app.name,
                         "Application",
                         {},
                         "Open",
                         PaletteItem::Icon::appBundle(app.path),
                         PaletteItem::Action::run(commands::LaunchApp{app.name})});
    }
    return items;
}

}  // namespace orvane
