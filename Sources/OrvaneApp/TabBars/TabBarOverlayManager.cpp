/*
 * Keeps one floating panel per tab bar, plus a tray panel behind each bar that is not auto-hidden,
 * in step with a list of bar specs. Each render first retires panels whose pane is no longer
 * listed, to the shelf or to a pool, then takes the listed bars one by one: restore from the
 * shelf, fix the frame, and pick the cheapest update that still gives the right picture. That
 * choice rests on maps keyed by pane ID, holding the last spec, drawn titles, tab edges and scroll
 * offset, so these must change together with the panels.
 */
#include "TabBars/TabBarOverlayManager.h"

#include <cmath>

#include "TabBars/AutoHideController.h"
#include "TabBars/ClickThroughPanel.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/ContainerTrayView.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

// Given to both pools, so bar panels and trays are limited separately.
constexpr std::size_t poolLimit = 48;

platform::ScreenRect toScreenRect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

// The pools' lambdas capture this and reach services_ through makePanel, so services_ has to stay
// declared ahead of the pools in the class: members are initialised in declaration order.
TabBarOverlayManager::TabBarOverlayManager(Token, OverlayServices& services, SelectTab select,
                                           ReorderTab reorder, MoveTabToPane moveToPane,
                                           MoveTabToDisplay moveToDisplay, SplitPane split,
                                           CloseTab close)
    : onSelectTab(std::move(select)),
      onReorderTab(std::move(reorder)),
      onMoveTabToPane(std::move(moveToPane)),
      onMoveTabToDisplay(std::move(moveToDisplay)),
      onSplitPane(std::move(split)),
      onCloseTab(std::move(close)),
      services_(services),
      panelPool_(
          poolLimit, [this] { return makePanel(platform::WindowLevel::floating); },
          [](const Panel& panel) { panel->setLevel(platform::WindowLevel::floating); }),
      trayPool_(
          poolLimit, [this] { return makePanel(trayLevel()); },
          [this](const Panel& panel) {
              // Trays sit at trayLevel() and bars at the floating level, which is why they have
              // separate pools and a panel must go back to the one it came from.
              panel->setLevel(trayLevel());
              panel->setIgnoresMouse(false);
          }),
      contextMenu_(std::make_shared<TabContextMenu>()) {}

TabBarOverlayManager::~TabBarOverlayManager() = default;

std::shared_ptr<TabBarOverlayManager> TabBarOverlayManager::create(
    OverlayServices& services, SelectTab onSelectTab, ReorderTab onReorderTab,
    MoveTabToPane onMoveTabToPane, MoveTabToDisplay onMoveTabToDisplay, SplitPane onSplitPane,
    CloseTab onCloseTab, TransientOverlays* transients) {
    // make_shared needs a public constructor; the private Token keeps other code from calling it,
    // so every manager is owned by a shared_ptr and weak_from_this() works in rebuild.
    auto manager = std::make_shared<TabBarOverlayManager>(
        Token{}, services, std::move(onSelectTab), std::move(onReorderTab),
        std::move(onMoveTabToPane), std::move(onMoveTabToDisplay), std::move(onSplitPane),
        std::move(onCloseTab));
    if (transients) {
        // The transients list may outlive the manager, so its closure holds a weak pointer: it
        // neither keeps the manager alive nor does anything once the manager is gone.
        std::weak_ptr<TabBarOverlayManager> weak = manager;
        transients->add([weak] {
            if (auto self = weak.lock()) self->endDragVisuals();
        });
    }
    return manager;
}

// The panel starts with an empty frame, so whoever takes one must place it before showing it.
TabBarOverlayManager::Panel TabBarOverlayManager::makePanel(std::int32_t level) {
    return ClickThroughPanel::make(services_.windowHost, {0, 0, 0, 0}, level);
}

ui::View* TabBarOverlayManager::rootView(const Panel& panel) {
    if (!panel) return nullptr;
    // The cast gives null both for a panel without content and for content of another kind, and
    // callers treat the two alike.
    auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(panel->content());
    return content ? &content->root() : nullptr;
}

void TabBarOverlayManager::setPanelFrame(const Panel& panel, const Rect& screenFrame) {
    panel->setFrame(toScreenRect(screenFrame));
    if (ui::View* root = rootView(panel)) {
        const ui::ViewRect f = root->frame();
        // A pure move leaves the root view alone: a panel going from x 0 to x 100 at 800 × 30
        // keeps its root frame, while a change to 900 × 30 resizes it.
        if (f.width != screenFrame.width || f.height != screenFrame.height)
            root->setFrame({0, 0, screenFrame.width, screenFrame.height});
    }
}

bool TabBarOverlayManager::same(const platform::ScreenRect& a, const Rect& b) {
    return TabBarLayout::same({a.x, a.y, a.width, a.height}, b);
}

// Compares against the panel's real frame, not the previous spec, because the same spec can give
// another frame once mainHeight changes. Panels of auto-hidden bars are left where they are, since
// moving them here would override the place the auto-hide code gave them.
void TabBarOverlayManager::placeWhereSpecSays(const TabBarSpec& bar, double mainHeight) {
    if (auto it = panels_.find(bar.paneID); it != panels_.end() && !bar.autoHide) {
        const Rect frame = TabBarLayout::barPanelFrame(bar, mainHeight);
        if (!same(it->second->frame(), frame)) setPanelFrame(it->second, frame);
    }
    if (auto it = framePanels_.find(bar.paneID); it != framePanels_.end()) {
        if (bar.autoHide) return;
        const Rect frame = TabBarLayout::trayFrame(bar, mainHeight);
        if (!same(it->second->frame(), frame)) setPanelFrame(it->second, frame);
    }
}

// Moves a shelved pane's panels back into the live maps and returns the spec they were last drawn
// from, which render then uses as the previous one. Returns nothing, and changes nothing, when the
// pane is not shelved. The panels come back still dismissed; render presents them later.
std::optional<TabBarSpec> TabBarOverlayManager::unshelve(const std::string& paneID) {
    auto it = shelved_.find(paneID);
    if (it == shelved_.end()) return std::nullopt;
    ShelvedChrome chrome = std::move(it->second);
    shelved_.erase(it);
    panels_[paneID] = chrome.panel;
    if (chrome.tray) framePanels_[paneID] = chrome.tray;
    // A value that was absent when shelved erases the live entry, so the maps describe exactly
    // what the restored panel shows. Absent titles, for example, make render rebuild the bar.
    auto restore = [&](auto& map, auto& value) {
        if (value)
            map[paneID] = *value;
        else
            map.erase(paneID);
    };
    restore(lastRenderedTitles_, chrome.titles);
    restore(slotEdges_, chrome.slotEdges);
    restore(scrollOffsets_, chrome.scrollOffset);
    return chrome.bar;
}

void TabBarOverlayManager::render(const std::vector<TabBarSpec>& bars, const WindowTable& windows,
                                  const std::vector<SinglePaneTarget>& singlePanes,
                                  const std::vector<DisplayTarget>& displays) {
    singlePaneTargets_ = singlePanes;
    displayTargets_ = displays;
    // The old specs are needed twice below: to decide whether a vanished bar is shelved, and as
    // the previous state of bars that stay.
    std::map<std::string, TabBarSpec> oldBars = std::move(latestBars_);
    latestBars_.clear();
    // If two specs name the same pane, the later one is kept here.
    for (const auto& bar : bars) latestBars_.insert_or_assign(bar.paneID, bar);
    auto wanted = [&](const std::string& paneID) { return latestBars_.count(paneID) > 0; };

    // Has to come before the next loop, which erases these panes from panels_ and would leave
    // nothing to detach by.
    if (autoHide_) {
        for (const auto& [paneID, panel] : panels_)
            if (!wanted(paneID)) autoHide_->detach(paneID);
    }
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        // Copies, not references: both are used after the map entries they come from are erased.
        const std::string paneID = it->first;
        Panel panel = it->second;
        Panel tray;
        if (auto t = framePanels_.find(paneID); t != framePanels_.end()) {
            tray = t->second;
            framePanels_.erase(t);
        }
        dismiss(panel, fadesChrome);
        if (tray) dismiss(tray, fadesChrome);
        auto old = oldBars.find(paneID);
        // Only bars that were not auto-hidden are shelved. An auto-hidden bar's panel goes to the
        // pool and is built anew when its pane returns.
        if (old != oldBars.end() && !old->second.autoHide) {
            auto optional = [&](const auto& map) {
                auto found = map.find(paneID);
                return found == map.end()
                           ? std::optional<typename std::decay_t<decltype(map)>::mapped_type>()
                           : std::optional(found->second);
            };
            // The titles, edges and offset are read here, before the erases below drop them. A
            // pane is either in panels_ or on the shelf, not both, so this overwrites no other
            // entry.
            shelved_[paneID] =
                ShelvedChrome{old->second, optional(lastRenderedTitles_), panel,
                              tray,        optional(slotEdges_),          optional(scrollOffsets_)};
        } else {
            panelPool_.recycle(panel, !fadesChrome);
            if (tray) trayPool_.recycle(tray, !fadesChrome);
        }
        it = panels_.erase(it);
        slotEdges_.erase(paneID);
        lastRenderedTitles_.erase(paneID);
        scrollOffsets_.erase(paneID);
    }
    // Trays paired with a bar panel were taken out above; this catches a tray whose pane has no
    // bar panel.
    for (auto it = framePanels_.begin(); it != framePanels_.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        trayPool_.recycle(it->second, true);
        it = framePanels_.erase(it);
    }

    const double mainHeight = services_.mainHeight();
    for (const auto& bar : bars) {
        const std::vector<std::string> titles = TabBarLayout::changeTitles(bar, windows);
        std::optional<TabBarSpec> previous;
        bool restored = false;
        // A shelved spec wins over oldBars because it tells what the restored panel shows. The
        // shelf is tried only when the pane has no live panel.
        if (!panels_.count(bar.paneID)) {
            previous = unshelve(bar.paneID);
            restored = previous.has_value();
        }
        if (!restored) {
            if (auto old = oldBars.find(bar.paneID); old != oldBars.end()) previous = old->second;
        }
        std::optional<std::vector<std::string>> lastTitles;
        // Read after unshelve, which may just have put the shelved titles back.
        if (auto t = lastRenderedTitles_.find(bar.paneID); t != lastRenderedTitles_.end())
            lastTitles = t->second;
        // Done before the comparison, so even a bar counted as unchanged ends up at the right
        // frame.
        placeWhereSpecSays(bar, mainHeight);

        const auto panel = panels_.find(bar.paneID);
        // A bar that stops auto-hiding has no tray yet, so it is incomplete and gets rebuilt,
        // which creates one.
        const bool complete =
            panel != panels_.end() && (bar.autoHide || framePanels_.count(bar.paneID) > 0);
        // A minimised window rules out the retitle shortcut, which changes nothing but title text.
        // A window without a record counts as not minimised.
        bool anyMinimized = false;
        for (uint32_t id : bar.windowIDs) {
            const WindowRecord* record = windows.record(id);
            if (record && record->isMinimized()) anyMinimized = true;
        }
        // True when the active tab moved, say from index 0 to 2, and the other fields listed here
        // stayed equal.
        const bool sameButActive =
            previous && previous->paneID == bar.paneID && previous->frame == bar.frame &&
            previous->containerFrame == bar.containerFrame &&
            previous->windowIDs == bar.windowIDs && previous->autoHide == bar.autoHide &&
            previous->activeIndex != bar.activeIndex;

        // The order matters: complete is tested before panel->second is used, and the two in-place
        // updates come last because they alter views. With an equal spec, titles A, B turning into
        // A, C are retitled. If retitleTabs refuses, the next branch cannot match, as the active
        // index is the same, so the bar is rebuilt.
        if (previous == bar && lastTitles == titles && complete) {
            ++counts_.unchanged;
        } else if (previous == bar && lastTitles && lastTitles->size() == titles.size() &&
                   !anyMinimized && complete && retitleTabs(panel->second, titles)) {
            lastRenderedTitles_[bar.paneID] = titles;
            ++counts_.retitled;
        } else if (previous && lastTitles && *lastTitles == titles && sameButActive && complete &&
                   restyleActiveTab(panel->second, bar.activeIndex)) {
            ++counts_.restyled;
        } else {
            rebuild(bar, windows, previous, titles, mainHeight);
            ++counts_.rebuilt;
        }

        // Restored panels were dismissed when shelved, and rebuild treats them as already
        // existing, so without this step they would stay hidden. They appear without a fade, tray
        // first.
        if (restored && !bar.autoHide) {
            if (auto tray = framePanels_.find(bar.paneID); tray != framePanels_.end())
                present(tray->second, false);
            present(panels_.at(bar.paneID), false);
        }
    }
}

void TabBarOverlayManager::rebuild(const TabBarSpec& bar, const WindowTable& windows,
                                   const std::optional<TabBarSpec>& previous,
                                   const std::vector<std::string>& titles, double mainHeight) {
    const std::string& paneID = bar.paneID;
    // The tray behind the pane's windows.
    if (bar.autoHide) {
        if (auto tray = framePanels_.find(paneID); tray != framePanels_.end()) {
            tray->second->orderOut();
            framePanels_.erase(tray);
        }
    } else {
        auto existing = framePanels_.find(paneID);
        // The tray does not depend on the tabs, so an equal container frame is enough to keep it.
        const bool keep = existing != framePanels_.end() && previous &&
                          previous->containerFrame == bar.containerFrame;
        if (!keep) {
            const Rect frame = TabBarLayout::trayFrame(bar, mainHeight);
            if (existing != framePanels_.end()) {
                setPanelFrame(existing->second, frame);
            } else {
                Panel tray = trayPool_.take();
                // The pool's factory only sets the level, so mouse handling is set here for a
                // newly made tray too.
                tray->setIgnoresMouse(false);
                framePanels_[paneID] = tray;
                setPanelFrame(tray, frame);
                const bool highlighted = highlightedPaneID == paneID;
                // A pooled tray may still hold its view. Then only the highlight is updated, as it
                // could be left from another pane.
                auto* view = dynamic_cast<ContainerTrayView*>(rootView(tray));
                if (view) {
                    view->setHighlighted(highlighted);
                } else {
                    auto fresh = std::make_shared<ContainerTrayView>(
                        ui::ViewRect{0, 0, frame.width, frame.height}, services_, highlighted);
                    fresh->noteBuilt();
                    tray->setContent(std::make_shared<ui::ViewWindowContent>(fresh));
                }
                present(tray, fadesChrome);
            }
        }
    }

    // The bar's own panel.
    auto found = panels_.find(paneID);
    // Noted before the pane is added to the map, as it later decides between fading in and leaving
    // the panel alone.
    const bool existed = found != panels_.end();
    Panel panel = existed ? found->second : panelPool_.take();
    if (!existed) panels_[paneID] = panel;
    const Rect frame = TabBarLayout::barPanelFrame(bar, mainHeight);
    // Setting just the window frame is enough, since the content is replaced below by a view built
    // at this size.
    if (!(existed && previous && previous->frame == bar.frame &&
          previous->autoHide == bar.autoHide))
        panel->setFrame({frame.x, frame.y, frame.width, frame.height});
    auto view = buildTabBarView(bar, windows, frame.width, frame.height);
    // Must match the view just built, or the next render would wrongly take the bar for unchanged
    // or retitle it needlessly.
    lastRenderedTitles_[paneID] = titles;

    if (bar.autoHide) {
        // Created with the first auto-hidden bar, so code using autoHide_ has to allow for null.
        if (!autoHide_) autoHide_ = AutoHideController::create(weak_from_this(), services_);
        panel->setContent(std::make_shared<ui::ViewWindowContent>(autoHide_->wrap(view, paneID)));
        autoHide_->attach(paneID, panel, {frame.x, frame.y, frame.width, frame.height});
        return;
    }
    // Runs for every bar rebuilt without auto-hide once the controller exists, whether or not the
    // pane was attached.
    if (autoHide_) autoHide_->detach(paneID);
    panel->setContent(std::make_shared<ui::ViewWindowContent>(view));
    // A new panel may fade in, one that was auto-hidden appears at once, and otherwise it is
    // already showing or render presents it.
    if (!existed)
        present(panel, fadesChrome);
    else if (previous && previous->autoHide)
        present(panel, false);
}

// Returns raw pointers into the panel's view tree, good only until its content is replaced. The
// list is empty when the panel has no view content.
std::vector<ContainerTabView*> TabBarOverlayManager::drawnTabs(const Panel& panel) {
    std::vector<ContainerTabView*> tabs;
    ui::View* root = rootView(panel);
    if (!root) return tabs;
    // Depth first in subview order, not into the tabs themselves.
    std::function<void(ui::View&)> walk = [&](ui::View& view) {
        if (auto* tab = dynamic_cast<ContainerTabView*>(&view)) {
            tabs.push_back(tab);
            return;
        }
        for (const auto& child : view.subviews()) walk(*child);
    };
    walk(*root);
    return tabs;
}

// Checks the tab count before touching anything, so a false return leaves the bar as it was for
// the rebuild. Titles are matched by tabIndex, not by drawing order; a tab whose index is out of
// range is skipped.
bool TabBarOverlayManager::retitleTabs(const Panel& panel, const std::vector<std::string>& titles) {
    auto tabs = drawnTabs(panel);
    if (tabs.size() != titles.size()) return false;
    for (ContainerTabView* tab : tabs) {
        if (tab->tabIndex < 0 || tab->tabIndex >= static_cast<int64_t>(titles.size())) continue;
        const std::string& title = titles[static_cast<std::size_t>(tab->tabIndex)];
        tab->tabTitle = title;
        if (tab->titleLabel) tab->titleLabel->setText(title);
    }
    return true;
}

// Reads isActive, so set that first.
void TabBarOverlayManager::styleTitle(ContainerTabView& tab) {
    if (tab.titleLabel) {
        ui::Font font = tab.titleLabel->font();
        font.pointSize = 11;
        font.weight = tab.isActive ? 500 : 400;
        tab.titleLabel->setFont(font);
        tab.titleLabel->setTextColor(
            services_.color(tab.isActive ? "labelColor" : "secondaryLabelColor"));
    }
    if (auto icon = tab.minimizedIcon.lock()) icon->setAlpha(tab.isActive ? 0.9 : 0.55);
}

// Touches only tabs whose state flips: going from index 0 to 2 among three tabs restyles two and
// skips the middle one. Returns false only when no tab is drawn, which sends render to a rebuild.
bool TabBarOverlayManager::restyleActiveTab(const Panel& panel, int64_t index) {
    auto tabs = drawnTabs(panel);
    for (ContainerTabView* tab : tabs) {
        const bool active = tab->tabIndex == index;
        if (tab->isActive == active) continue;
        tab->isActive = active;
        styleTitle(*tab);
        tab->applyRestBackground();
    }
    return !tabs.empty();
}

// Panels were already dismissed when shelved, so they go straight to their pools. An evicted pane
// loses its saved titles and scroll offset too.
void TabBarOverlayManager::evictShelved(const std::set<std::string>& keeping) {
    for (auto it = shelved_.begin(); it != shelved_.end();) {
        if (keeping.count(it->first)) {
            ++it;
            continue;
        }
        panelPool_.recycle(it->second.panel, true);
        if (it->second.tray) trayPool_.recycle(it->second.tray, true);
        it = shelved_.erase(it);
    }
}

// Only moves panels, without redrawing. Shelved ones are not in latestBars_; they get their new
// place when render restores them.
void TabBarOverlayManager::replaceAfterScreenChange() {
    ++screenChangeReplacements_;
    const double mainHeight = services_.mainHeight();
    for (const auto& [paneID, bar] : latestBars_) placeWhereSpecSays(bar, mainHeight);
}

// A pane with no recorded edges is treated as having an empty edge list.
int64_t TabBarOverlayManager::insertIndex(const std::string& paneID, double relX,
                                          int64_t count) const {
    auto it = slotEdges_.find(paneID);
    return TabBarLayout::insertIndex(it == slotEdges_.end() ? std::vector<double>{} : it->second,
                                     relX, count);
}

// Gives 0 for a pane whose edges are not recorded, which a caller cannot tell from a real position
// of 0.
double TabBarOverlayManager::slotX(const std::string& paneID, int64_t index) const {
    auto it = slotEdges_.find(paneID);
    return it == slotEdges_.end() ? 0 : TabBarLayout::slotX(it->second, index);
}

}  // namespace orvane
