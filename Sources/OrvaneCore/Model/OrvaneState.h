#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/AppWorkspacePin.h"
#include "Model/ClosedTabSlot.h"
#include "Model/DisplayInfo.h"
#include "Model/FloatExpectation.h"
#include "Model/FloatingApp.h"
#include "Model/SideTable.h"
#include "Model/TopologyKey.h"
#include "Model/VoiceWord.h"
#include "Model/WindowRecord.h"
#include "Model/WindowTable.h"
#include "Model/Workspace.h"

namespace orvane {

/// The whole desktop model. Replaced, never edited in place, by the reducer.
struct OrvaneState {
    std::string activeWorkspaceID;
    std::vector<Workspace> workspaces;
    std::vector<DisplayInfo> displays;
    std::set<std::string> pinnedDisplayUUIDs;  ///< frozen displays
    WindowTable windows;                       ///< keyed by the record's id
    bool checkpointFrozen = false;             ///< a change of displays is under way
    std::optional<std::vector<ClosedTabSlot>> closedSlots;
    std::optional<std::vector<AppWorkspacePin>> appPins;
    std::optional<std::vector<VoiceWord>> words;
    std::optional<std::vector<FloatingApp>> floaters;
    std::optional<std::vector<FloatExpectation>> floatOpens;
    std::optional<std::map<std::string, std::string>> frozenHomes;  ///< display UUID to workspace

    TopologyKey currentTopology() const { return TopologyKey::from(displays); }

    // Side-table views: absent reads as empty, an empty table is stored absent.
    const std::vector<ClosedTabSlot>& closedTabSlots() const { return sideTableView(closedSlots); }
    void setClosedTabSlots(std::vector<ClosedTabSlot> v) {
        storeSideTable(closedSlots, std::move(v));
    }
    const std::vector<AppWorkspacePin>& appWorkspacePins() const { return sideTableView(appPins); }
    void setAppWorkspacePins(std::vector<AppWorkspacePin> v) {
        storeSideTable(appPins, std::move(v));
    }
    const std::vector<VoiceWord>& voiceWords() const { return sideTableView(words); }
    void setVoiceWords(std::vector<VoiceWord> v) { storeSideTable(words, std::move(v)); }
    const std::vector<FloatingApp>& floatingApps() const { return sideTableView(floaters); }
    void setFloatingApps(std::vector<FloatingApp> v) { storeSideTable(floaters, std::move(v)); }
    const std::vector<FloatExpectation>& expectedCentrings() const {
        return sideTableView(floatOpens);
    }
    void setExpectedCentrings(std::vector<FloatExpectation> v) {
        storeSideTable(floatOpens, std::move(v));
    }
    const std::map<std::string, std::string>& frozenHomeWorkspaceIDs() const {
        return sideTableView(frozenHomes);
    }
    void setFrozenHomeWorkspaceIDs(std::map<std::string, std::string> v) {
        storeSideTable(frozenHomes, std::move(v));
    }

    /// The first workspace with that identifier, in list order.
    const Workspace* workspace(std::string_view id) const;
    Workspace* workspace(std::string_view id);
    const WindowRecord* window(uint32_t id) const;
    WindowRecord* window(uint32_t id);

    // The desktop on screen now. A frozen display keeps showing its home workspace; every
    // other display shows the active workspace. Only layouts under the current topology
    // key are read or written (OrvaneState+ShownLayouts.cpp).

    /// The workspace the display shows: a frozen display's existing home, else the active
    /// one. The reference lives as long as the state is not changed.
    const std::string& shownWorkspaceID(std::string_view displayUUID) const;
    /// The window is on screen as far as workspaces go: pinned to all workspaces, or on the
    /// workspace its display shows.
    bool isShownOnItsDisplay(const WindowRecord& window) const {
        return window.pinnedAllWorkspaces ||
               window.workspaceID == shownWorkspaceID(window.displayUUID);
    }
    /// The index of that workspace; absent when no workspace has that identifier.
    std::optional<int64_t> shownWorkspaceIndex(std::string_view displayUUID) const;
    /// Display UUID to the layout it shows now; absent when neither the active workspace
    /// nor a frozen display's home has anything under the current key.
    std::optional<DisplayLayouts> shownLayouts() const;
    /// Stores every entry into the workspace its display shows; a display the current view
    /// shows but `layouts` leaves out loses its layout there. Absent changes nothing.
    void setShownLayouts(const std::optional<DisplayLayouts>& layouts);
    /// Reads the view, lets `change` edit the copy and writes it back; nothing through an
    /// absent view.
    template <class Change>
    void updateShownLayouts(Change&& change) {
        std::optional<DisplayLayouts> layouts = shownLayouts();
        if (!layouts) return;
        change(*layouts);
        setShownLayouts(layouts);
    }
    /// The entry of `shownLayouts()` for one display, without building the others.
    std::optional<DisplayLayout> shownLayout(std::string_view displayUUID) const;
    /// `shownLayouts()`, absent read as empty.
    DisplayLayouts activeLayouts() const;
    /// Stores (or, absent, removes) one display's layout in the workspace it shows.
    void setShownLayout(const std::optional<DisplayLayout>& layout, std::string_view displayUUID);

    /// Calls `visit(workspace, topologyKey, displayUUID, layout)` for every stored layout:
    /// the workspaces in list order, each one's display sets and displays in key order.
    template <class Visit>
    void forEachLayout(Visit&& visit) const {
        visitLayouts(workspaces, visit);
    }
    template <class Visit>
    void forEachLayout(Visit&& visit) {
        visitLayouts(workspaces, visit);
    }

    bool operator==(const OrvaneState&) const = default;

    template <class Workspaces, class Visit>
    static void visitLayouts(Workspaces& all, Visit& visit) {
        for (auto& workspace : all) {
            for (auto& [key, layouts] : workspace.layoutsByTopology) {
                for (auto& [display, layout] : layouts) visit(workspace, key, display, layout);
            }
        }
    }

    static constexpr auto jsonFields() {
        using S = OrvaneState;
        return std::tuple{jsonField("activeWorkspaceID", &S::activeWorkspaceID),
                          jsonField("workspaces", &S::workspaces),
                          jsonField("displays", &S::displays),
                          jsonField("pinnedDisplayUUIDs", &S::pinnedDisplayUUIDs),
                          jsonField("windows", &S::windows),
                          jsonField("checkpointFrozen", &S::checkpointFrozen),
                          jsonField("closedSlots", &S::closedSlots),
                          jsonField("appPins", &S::appPins),
                          jsonField("words", &S::words),
                          jsonField("floaters", &S::floaters),
                          jsonField("floatOpens", &S::floatOpens),
                          jsonField("frozenHomes", &S::frozenHomes)};
    }
};

}  // namespace orvane
