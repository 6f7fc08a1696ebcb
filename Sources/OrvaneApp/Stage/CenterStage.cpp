/*
 * Keeps a dim panel under the centred window of each staged display and restacks tab bars and
 * trays around it. update() compares the wanted entries with staged_: displays that dropped out
 * are unstaged first, then each wanted entry is staged again, and staged_ is replaced last. Dims
 * are made once per display, kept in dims_ and faded out rather than destroyed, so a later staging
 * reuses them. Presses on a dim come back through its DimClickView to dimClicked(), which picks
 * one of the two callbacks. order() changes nothing: it lists the windows above the dim and leaves
 * the verdict to StageRules::walk().
 */
#include "Stage/CenterStage.h"

#include "Coordinates.h"
#include "Stage/DimClickView.h"
#include "Stage/StageRules.h"
#include "TabBars/TabBarOverlayManager.h"
#include "ViewWindowContent.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"

namespace orvane {

namespace {

// Null counts as hidden, so the result of dim() can be passed in unchecked.
bool visible(const std::shared_ptr<platform::Window>& panel) {
    return panel && panel->isVisible();
}

/// Back at the bars' own level, in front again when it was showing.
void raiseBar(const std::shared_ptr<platform::Window>& bar) {
    bar->setLevel(platform::WindowLevel::floating);
    // A hidden bar only gets its level back and is not ordered.
    if (bar->isVisible()) bar->orderFront();
}

}  // namespace

CenterStage::CenterStage(OverlayContext context, platform::WindowServer& server,
                         platform::Pointer& pointer, std::int32_t ownPID)
    : context_(context), server_(server), pointer_(pointer), ownPID_(ownPID) {}

CenterStage::~CenterStage() {
    *alive_ = false;
    // The flag is cleared before the dims close, so a fade completion or a click that runs from
    // here on finds it false and does nothing.
    for (auto& [uuid, dim] : dims_) dim->close();
}

std::map<std::string, CenterStage::Centred> CenterStage::centred(const OrvaneState& state) {
    return StageRules::centred(state);
}

std::shared_ptr<platform::Window> CenterStage::dim(const std::string& displayUUID) const {
    auto found = dims_.find(displayUUID);
    return found == dims_.end() ? nullptr : found->second;
}

void CenterStage::update(const OrvaneState& state, TabBarOverlayManager* tabBars) {
    std::map<std::string, Centred> next = centred(state);
    // unstage() looks up the old pane in staged_, so the map must keep its old entries until both
    // loops are done. unstage() itself never changes staged_, which keeps this iteration valid.
    for (const auto& [uuid, entry] : staged_)
        if (!next.count(uuid)) unstage(uuid, tabBars);
    for (const auto& [uuid, entry] : next) stage(entry, state, tabBars);
    staged_ = std::move(next);
}

// Each order(below) call puts a window directly under the centred one, so the sequence of calls
// makes the stack: bars first, then the dim, then the tray gives window, tray, dim, bars from top
// to bottom. Moving a step changes what the dim covers.
void CenterStage::stage(const Centred& centred, const OrvaneState& state,
                        TabBarOverlayManager* tabBars) {
    const std::string& uuid = centred.displayUUID;
    const platform::WindowNumber below = centred.windowID;

    // Collects the bars lowered in this pass, to be compared below with those of the pass before.
    std::set<std::string> lowered;
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& d : state.displays)
        if (d.uuid == uuid) display = &d;
    if (tabBars && display) {
        const double mainHeight = context_.mainHeight();
        const Rect& on = display->frame;
        for (const auto& [paneID, bar] : tabBars->panels()) {
            // The centred pane's own bar stays out of `lowered`; if an earlier staging had lowered
            // it, the loop further down raises it again.
            if (paneID == centred.paneID || !bar) continue;
            // A bar belongs to the display that holds its centre. With displays meeting at x =
            // 1440, a bar from 1400 to 1500 has its centre at 1450 and counts for the right one
            // only. The frame is converted first because display frames are in model coordinates.
            const Rect frame = ui::toModel(bar->frame(), mainHeight);
            // Right and bottom edges belong to the neighbouring display.
            if (!(on.x <= frame.midX() && frame.midX() < on.maxX() && on.y <= frame.midY() &&
                  frame.midY() < on.maxY()))
                continue;
            // The level comes down before the ordering: a window on a higher level stays above
            // normal windows whatever its relative order.
            bar->setLevel(stagedLevel);
            bar->order(platform::OrderPlace::below, below);
            lowered.insert(paneID);
        }
    }
    if (tabBars) {
        // Raises the bars that were lowered last time but not now. If the last pass lowered A and
        // B and this one B and C, only A goes back up. On a first staging the subscript creates an
        // empty set and the loop does nothing.
        for (const std::string& paneID : lowered_[uuid]) {
            if (lowered.count(paneID)) continue;
            auto bar = tabBars->panels().find(paneID);
            if (bar != tabBars->panels().end() && bar->second) raiseBar(bar->second);
        }
    }
    lowered_[uuid] = std::move(lowered);

    std::shared_ptr<platform::Window> dim = this->dim(uuid);
    // makeDim() registers the content view in dimViews_ itself; the panel is registered here.
    if (!dim) dim = dims_[uuid] = makeDim(uuid);
    const platform::ScreenRect frame = context_.toScreen(centred.dimFrame);
    // A new dim starts with an empty frame, so its first staging normally gets its size here. The
    // view is placed in the panel's own coordinates, hence the origin 0, 0.
    if (dim->frame() != frame) {
        dim->setFrame(frame);
        if (auto view = dimViews_[uuid]) view->setFrame({0, 0, frame.width, frame.height});
    }
    // A dim still on screen may be partway through the fade-out begun by unstage(). Cancelling
    // that and setting alpha to 1 keeps it up; a fade-in still running is cut short to full
    // strength in the same way.
    if (dim->isVisible()) {
        context_.animator.cancel("alpha:" + std::to_string(dim->number()));
        dim->setAlpha(1);
        dim->order(platform::OrderPlace::below, below);
    } else {
        // Transparent before it is ordered in, so it does not flash at full strength ahead of the
        // fade.
        dim->setAlpha(0);
        dim->order(platform::OrderPlace::below, below);
        fadeIn(dim);
    }

    if (tabBars) {
        auto tray = tabBars->framePanels().find(centred.paneID);
        if (tray != tabBars->framePanels().end() && tray->second) {
            tray->second->setLevel(stagedLevel);
            // The tray lies over the dim, so it must let the mouse through for presses there to
            // reach the dim.
            tray->second->setIgnoresMouse(true);
            tray->second->order(platform::OrderPlace::below, below);
        }
    }
}

void CenterStage::fadeIn(const std::shared_ptr<platform::Window>& dim) {
    context_.animator.animateAlpha(dim, 1, fadeDuration, ui::TimingCurve::easeInEaseOut());
}

void CenterStage::unstage(const std::string& displayUUID, TabBarOverlayManager* tabBars) {
    if (std::shared_ptr<platform::Window> dim = this->dim(displayUUID); visible(dim)) {
        std::weak_ptr<platform::Window> weak = dim;
        std::weak_ptr<bool> alive = alive_;
        // The completion ignores its argument and goes by the alpha reached, holding the panel and
        // the flag weakly because either may be gone by then.
        context_.animator.animateAlpha(dim, 0, fadeDuration, ui::TimingCurve::easeInEaseOut(),
                                       [weak, alive](bool) {
                                           auto live = alive.lock();
                                           auto panel = weak.lock();
                                           // A staging meanwhile set it back to 1 and keeps it.
                                           if (live && *live && panel && panel->alpha() == 0)
                                               panel->orderOut();
                                       });
    }
    auto lowered = lowered_.find(displayUUID);
    if (lowered != lowered_.end()) {
        if (tabBars) {
            // A bar whose panel has gone since it was lowered is passed over.
            for (const std::string& paneID : lowered->second) {
                auto bar = tabBars->panels().find(paneID);
                if (bar != tabBars->panels().end() && bar->second) raiseBar(bar->second);
            }
        }
        lowered_.erase(lowered);
    }
    // The entry is still the old one here, since update() replaces staged_ only after unstaging;
    // it names the pane whose tray has to be put back.
    auto staged = staged_.find(displayUUID);
    if (tabBars && staged != staged_.end()) {
        auto tray = tabBars->framePanels().find(staged->second.paneID);
        if (tray != tabBars->framePanels().end() && tray->second) {
            tray->second->setLevel(TabBarOverlayManager::trayLevel());
            tray->second->setIgnoresMouse(false);
            tray->second->orderFront();
        }
    }
}

std::shared_ptr<platform::Window> CenterStage::makeDim(const std::string& displayUUID) {
    std::shared_ptr<platform::Window> dim = context_.windows.makeWindow({}, stagedLevel);
    dim->setHasShadow(false);
    // Present on all Spaces, left out of window cycling and allowed to share a full-screen Space.
    dim->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces |
                               platform::WindowCollection::ignoresCycle |
                               platform::WindowCollection::fullScreenAuxiliary);
    auto view = std::make_shared<DimClickView>();
    std::weak_ptr<bool> alive = alive_;
    // `this` is captured raw, so the flag has to be checked before any member is touched.
    view->onClick = [this, alive, displayUUID] {
        auto live = alive.lock();
        if (live && *live) dimClicked(displayUUID);
    };
    dimViews_[displayUUID] = view;
    dim->setContent(std::make_shared<ui::ViewWindowContent>(view));
    return dim;
}

void CenterStage::dimClicked(const std::string& displayUUID) {
    // The position is read from the pointer at this moment, as onClick carries none, and turned
    // into model coordinates for the comparison with the entry.
    const platform::Point at = ui::toModel(pointer_.location(), context_.mainHeight());
    auto staged = staged_.find(displayUUID);
    // A dim can still be clicked while it fades out after unstaging; there is no entry then, and
    // the rules are asked with none.
    const std::optional<Centred> entry =
        staged == staged_.end() ? std::nullopt : std::optional<Centred>(staged->second);
    if (StageRules::dimClick(entry, at.x, at.y) == StageRules::DimClick::container) {
        if (onContainerClick) onContainerClick(displayUUID);
        return;
    }
    if (onDismiss) onDismiss(displayUUID);
}

CenterStage::Order CenterStage::order(const Centred& centred, std::int32_t ownerPID,
                                      std::optional<std::uint32_t> tray,
                                      const std::set<std::uint32_t>& tabs,
                                      const Rect& display) const {
    std::shared_ptr<platform::Window> dim = this->dim(centred.displayUUID);
    // With no visible dim, or no readable window list, nothing can be confirmed, so the answer is
    // out of order.
    if (!visible(dim)) return Order::outOfOrder();
    namespace list = platform::WindowList;
    std::optional<platform::PlistArray> rows =
        server_.copyWindowInfo(list::optionOnScreenOnly | list::optionOnScreenAboveWindow |
                                   list::optionExcludeDesktopElements,
                               dim->number());
    if (!rows) return Order::outOfOrder();
    std::vector<StackedWindow> above;
    above.reserve(rows->size());
    for (const platform::PlistValue& row : *rows) {
        std::optional<ListedWindow> listed = ListedWindow::fromRow(row);
        if (!listed) {
            // A row that cannot be read still takes its place as a default entry, so the walk sees
            // one entry for each window above the dim.
            above.push_back({});
            continue;
        }
        above.push_back({listed->layer, listed->id, listed->pid, listed->bounds});
    }
    return StageRules::walk(above, centred.windowID, ownerPID, tray, tabs, display, ownPID_);
}

}  // namespace orvane
