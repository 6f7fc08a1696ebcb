/*
 * Compares two desktop states by running the reducer's restore on them and measuring what comes
 * out. The restored state comes first, because the pin conflicts and the third diagram of each row
 * are read from it. The counts then follow from window numbers looked up across the saved and
 * current states, and the rows from one diagram per state for each pairing of workspace and
 * display. The undo check later relies on the copies and counts stored here, comparing them with
 * the live state and the stored entry before it archives anything.
 */
#include "History/LayoutHistoryPreview.h"

#include <algorithm>
#include <map>
#include <set>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

// The set has already dropped byte-identical names, but its byte order is not the reading order,
// hence the second sort. Erasing works on neighbours only, so it has to follow that sort.
std::vector<std::string> sortedNames(const std::set<std::string>& names) {
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return UnicodeText::precedes(a, b);
    });
    // Canonically equivalent spellings sort together; the first one stands for them.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const std::string& a, const std::string& b) {
                                 return UnicodeText::composed(a) == UnicodeText::composed(b);
                             }),
                 sorted.end());
    return sorted;
}

const Workspace* firstWorkspace(const OrvaneState& state, const std::string& id) {
    return state.workspace(id);
}

// The pointer leads into the state's own display list, so it is good only while that state lives
// unchanged. Null means the display is not part of that state.
const DisplayInfo* firstDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const auto& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

// Both lookups go to the same state, so a diagram never mixes a workspace of one state with a
// display of another. If either is absent the result is empty, which is how a row shows a gap.
std::optional<LayoutHistoryPreview::Diagram> diagramIn(const OrvaneState& state,
                                                       const std::string& workspaceID,
                                                       const std::string& displayUUID) {
    const Workspace* workspace = firstWorkspace(state, workspaceID);
    const DisplayInfo* display = firstDisplay(state, displayUUID);
    if (!workspace || !display) return std::nullopt;
    return LayoutHistoryPreview::Diagram::make(state, *workspace, *display);
}

}  // namespace

LayoutHistoryPreview::Diagram LayoutHistoryPreview::Diagram::make(const OrvaneState& state,
                                                                  const Workspace& workspace,
                                                                  const DisplayInfo& display) {
    Diagram diagram;
    diagram.name = workspace.name;
    diagram.bounds = display.visibleFrame;
    diagram.shown = state.shownWorkspaceID(display.uuid) == workspace.id;

    // The floating default stands when either lookup misses: no layouts for this set of displays,
    // or none for this display within the set. The key comes from the state's own displays, so a
    // saved state is looked up under the arrangement it was saved with.
    DisplayLayout layout;
    layout.mode = DisplayMode::floating;
    if (auto set = workspace.layoutsByTopology.find(TopologyKey::from(state.displays).rawValue);
        set != workspace.layoutsByTopology.end()) {
        if (auto stored = set->second.find(display.uuid); stored != set->second.end())
            layout = stored->second;
    }

    std::optional<ResolvedPaneLayout> resolved =
        PaneLayoutEngine::computeLayout(layout, display.visibleFrame);
    std::map<uint32_t, Rect> frames;
    std::set<uint32_t> hidden;
    if (resolved) {
        frames = resolved->visibleWindowFrames;
        hidden.insert(resolved->hiddenTabWindowIDs.begin(), resolved->hiddenTabWindowIDs.end());
    }

    // Stays empty when no pane is staged or the staged pane is not in the layout; the tiles then
    // keep plain number order.
    std::optional<uint32_t> staged;
    if (auto paneID = layout.stagedPaneID()) {
        if (const PaneNode* pane = layout.leaf(*paneID)) staged = pane->shownWindowID();
    }

    for (const auto& [id, window] : state.windows) {
        if (window.workspaceID != workspace.id || window.displayUUID != display.uuid) continue;
        if (!window.isDocument() || window.isMinimized() || window.isInUserFullScreen()) continue;
        // A window the layout places keeps its computed frame, and an inactive tab gets no tile.
        // Only the remaining windows fall back to their recorded frame.
        if (frames.contains(id) || hidden.contains(id)) continue;
        frames[id] = window.frame;
    }

    diagram.hidden.assign(hidden.begin(), hidden.end());

    std::vector<uint32_t> order;
    for (const auto& [id, frame] : frames) order.push_back(id);
    // The staged window compares as greater than every other and never less than itself, which
    // keeps the ordering valid for the sort. With windows 4, 7 and 9 and 7 staged, the result is
    // 4, 9, 7.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (staged && a == *staged) return false;
        if (staged && b == *staged) return true;
        return a < b;
    });

    for (uint32_t id : order) {
        // A layout can name a window the state has no record of; without an application name it
        // gets no tile.
        const WindowRecord* record = state.windows.record(id);
        if (!record) continue;
        Tile tile{id, record->appName, frames.at(id), {id}};
        if (resolved) {
            for (const auto& bar : resolved->tabBars) {
                if (std::find(bar.windowIDs.begin(), bar.windowIDs.end(), id) !=
                    bar.windowIDs.end()) {
                    tile.tabs = bar.windowIDs;
                    break;
                }
            }
        }
        diagram.tiles.push_back(std::move(tile));
    }
    return diagram;
}

LayoutHistoryPreview LayoutHistoryPreview::make(const OrvaneState& current,
                                                const OrvaneState& saved) {
    LayoutHistoryPreview preview;
    Reduction restoring = StateReducer::restoringLayouts(saved, current);
    preview.restored = std::move(restoring.state);
    preview.effects = std::move(restoring.effects);

    std::map<std::string, std::string> pinnedWorkspace;
    // The first pin listed for an application wins; later duplicates are ignored.
    for (const auto& pin : current.appWorkspacePins())
        pinnedWorkspace.try_emplace(pin.bundleID, pin.workspaceID);

    std::set<std::string> conflicts;
    for (const auto& [id, window] : current.windows) {
        if (!window.isDocument() || window.pinnedAllWorkspaces) continue;
        auto pin = pinnedWorkspace.find(window.bundleID);
        // Only a window now on its pinned workspace can leave it, so one that already sits
        // elsewhere is no conflict.
        if (pin == pinnedWorkspace.end() || window.workspaceID != pin->second) continue;
        const WindowRecord* after = preview.restored.windows.record(id);
        if (after && after->workspaceID != window.workspaceID) conflicts.insert(window.appName);
    }
    preview.pinConflicts = sortedNames(conflicts);

    std::set<std::string> savedWorkspaceIDs;
    for (const auto& workspace : saved.workspaces) savedWorkspaceIDs.insert(workspace.id);
    std::set<std::string> matching;
    for (const auto& workspace : current.workspaces) {
        if (savedWorkspaceIDs.contains(workspace.id)) {
            ++preview.matchingWorkspaceCount;
            matching.insert(workspace.id);
        }
    }

    std::set<uint32_t> reused;
    for (const auto& [id, window] : saved.windows) {
        const WindowRecord* now = current.windows.record(id);
        // A closed window is not a reuse. If saved window 12 belonged to process 300 and window 12
        // now belongs to process 410, the number counts as reused. This covers all saved windows,
        // not just documents of matching workspaces, so it can exceed the document tally below.
        if (now && (now->pid != window.pid || now->bundleID != window.bundleID)) reused.insert(id);
    }
    preview.reusedCount = static_cast<int64_t>(reused.size());

    int64_t savedDocuments = 0;
    int64_t reusedDocuments = 0;
    std::set<std::string> missingApps;
    for (const auto& [id, window] : saved.windows) {
        if (!window.isDocument() || !matching.contains(window.workspaceID)) continue;
        ++savedDocuments;
        if (!current.windows.contains(id)) {
            ++preview.missingCount;
            missingApps.insert(window.appName);
        } else if (reused.contains(id)) {
            ++reusedDocuments;
        }
    }
    preview.missingApps = sortedNames(missingApps);
    // A document is either missing or reused, never both, so the result cannot go negative: 10
    // saved documents with 3 missing and 2 reused leave 5.
    preview.matchingWindowCount = savedDocuments - preview.missingCount - reusedDocuments;

    for (const auto& display : saved.displays) {
        if (!firstDisplay(current, display.uuid)) preview.offlineDisplays.push_back(display.name);
    }

    std::vector<std::string> workspaceOrder;
    std::set<std::string> seenWorkspaces;
    for (const auto& workspace : current.workspaces) {
        workspaceOrder.push_back(workspace.id);
        seenWorkspaces.insert(workspace.id);
    }
    for (const auto& workspace : saved.workspaces) {
        if (!seenWorkspaces.contains(workspace.id)) workspaceOrder.push_back(workspace.id);
    }
    // These point into the two arguments, which outlive the loop below. Current displays come
    // first, so a display known to both states gives the row its current name.
    std::vector<const DisplayInfo*> displayOrder;
    std::set<std::string> currentUUIDs;
    for (const auto& display : current.displays) {
        displayOrder.push_back(&display);
        currentUUIDs.insert(display.uuid);
    }
    for (const auto& display : saved.displays) {
        if (!currentUUIDs.contains(display.uuid)) displayOrder.push_back(&display);
    }

    for (const auto& workspaceID : workspaceOrder) {
        for (const DisplayInfo* display : displayOrder) {
            Row row{workspaceID, display->name, diagramIn(current, workspaceID, display->uuid),
                    diagramIn(saved, workspaceID, display->uuid),
                    diagramIn(preview.restored, workspaceID, display->uuid)};
            // Pairings can exist in no state, such as a workspace deleted since the save with a
            // display connected since.
            if (!row.current && !row.saved && !row.restored) continue;
            preview.rows.push_back(std::move(row));
        }
    }

    preview.current = current;
    preview.saved = saved;
    return preview;
}

std::optional<std::string> LayoutHistoryPreview::prepareUndo(
    LayoutHistory& history, std::string_view entry, const OrvaneState& state,
    std::chrono::system_clock::time_point now) const {
    // A single reused number refuses the restore, since the saved layout would then move a window
    // it was not saved for.
    if (!(state == current) || state.displays.empty() || matchingWorkspaceCount < 1 ||
        reusedCount != 0) {
        return std::string(desktopChanged);
    }
    std::optional<OrvaneState> stored = history.load(entry);
    if (!stored || !(*stored == saved)) return std::string(entryChanged);
    // Archiving comes last, so a refusal by the earlier checks adds no undo point to the history.
    if (!history.archive(state, "before restore", now)) return std::string(undoPointFailed);
    return std::nullopt;
}

}  // namespace orvane
