/*
 * Turns the drag phases reported by a card into a moving ghost, a lit target and finally a drop
 * callback. `handleDrag` builds an `OverviewDrag` on `began`, and on each later report asks
 * `updateTarget` both to refresh the screen and to say where a release would land. That answer is
 * used only on `ended`, after `finishDrag` has cleared the drag. `drag_` is the shared state:
 * while it is null, reports other than `began` have no effect beyond cleanup.
 */
#include "Animation/LayerPictures.h"
#include "Capture/BackdropCapture.h"
#include "Overview/OverviewController.h"
#include "Overview/OverviewDropSurface.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

constexpr double plateRadius = 18;
/// How far inside an empty page's edges, and below the strip, a drop onto the page counts.
constexpr double emptyPageInset = 16;

}  // namespace

// Can be called with no drag in progress. Pages waiting in `retiredPages_` leave their superviews
// here too, so ending or cancelling a drag also clears them.
void OverviewController::finishDrag() {
    if (drag_) drag_->finish();
    drag_.reset();
    for (const auto& page : retiredPages_) page->removeFromSuperview();
    retiredPages_.clear();
}

void OverviewController::handleDrag(uint32_t windowID, OverviewDragPhase phase,
                                    platform::ScreenPoint screenPoint, const std::string& source) {
    if (!isVisible_ || phase == OverviewDragPhase::cancelled) {
        finishDrag();
        return;
    }
    if (phase == OverviewDragPhase::began) {
        // A gesture that began while paging stays ignored to its end.
        if (paging_) return;
        // Clears an earlier drag that never reported its end, so its ghost and timer don't linger
        // once `drag_` is replaced.
        finishDrag();
        auto ghost = std::make_shared<ui::View>(
            ui::ViewRect{0, 0, OverviewDrag::ghostWidth, OverviewDrag::ghostHeight});
        // The ghost lies under the pointer, so it must not take hits meant for the views beneath
        // it.
        ghost->setIgnoresHits(true);
        SharedSurfaceFrame still;
        if (auto found = thumbnails_.frames().find(windowID); found != thumbnails_.frames().end())
            still = found->second;
        ui::SharedImage picture;
        if (still) {
            picture = LayerPictures::image(still, still->width(), still->height());
        } else {
            // With no captured frame the ghost shows the icon of the process that owns the window,
            // from the first card that knows its pid; if none does, the picture stays empty.
            for (const auto& card : cardViews())
                if (auto pid = card->pid(windowID)) {
                    picture = services_.overlays.iconFor(*pid);
                    break;
                }
        }
        ghost->updateLayer([&](ui::Layer& layer) {
            layer.contents = picture;
            layer.contentsGravity = ui::ContentsGravity::resizeAspect;
        });
        if (still && still->cut()) BackdropCapture::apply(still->cut(), *ghost);
        ghost->updateLayer([](ui::Layer& layer) {
            layer.cornerRadius = 10;
            layer.masksToBounds = true;
        });
        ghost->setAlpha(OverviewDrag::ghostAlpha);
        drag_ = std::make_shared<OverviewDrag>(
            windowID, std::move(ghost), source, services_.overlays.runtime.mainQueue(),
            services_.overlays.layers,
            services_.overlays.theme.accent().value_or(ui::Color::systemBlue()));
    }
    // Drops reports that don't belong to the current drag: a gesture whose `began` was ignored,
    // another window, or the same window reported from another display.
    if (!drag_ || drag_->windowID != windowID || drag_->displayUUID != source) return;
    // `finishDrag` resets `drag_`, so this local reference keeps the object alive for the rest of
    // the call.
    const std::shared_ptr<OverviewDrag> drag = drag_;
    drag->screenPoint = screenPoint;
    const auto destination = updateTarget(*drag);
    if (phase != OverviewDragPhase::ended) return;
    // Runs before the callbacks, so they find no drag in progress and no ghost or plate on screen.
    finishDrag();
    if (destination) {
        if (std::holds_alternative<OverviewDrag::NewWorkspace>(*destination)) {
            if (callbacks_.onMoveWindowToNewWorkspace)
                callbacks_.onMoveWindowToNewWorkspace(windowID);
        } else if (callbacks_.onDrop) {
            callbacks_.onDrop(windowID, std::get<OverviewDrop>(*destination));
        }
    }
    makePanelUnderPointerKey();
}

std::optional<OverviewDrag::Destination> OverviewController::updateTarget(OverviewDrag& drag) {
    const platform::ScreenPoint at = drag.screenPoint;
    std::string uuid;
    std::shared_ptr<WorkspaceStripView> strip;
    platform::ScreenRect window;
    // Finds the display whose visible window holds the pointer. The far edges are excluded: with
    // windows spanning 0 to 1440 and 1440 to 2880, x = 1440 belongs to the second only.
    for (const auto& [display, candidate] : strips_) {
        ui::ViewWindowContent* content = candidate->windowContent();
        auto shown = content ? content->window() : nullptr;
        if (!shown || !shown->isVisible()) continue;
        const platform::ScreenRect r = shown->frame();
        if (at.x >= r.x && at.x < r.x + r.width && at.y >= r.y && at.y < r.y + r.height) {
            uuid = display;
            strip = candidate;
            window = shown->frame();
            break;
        }
    }
    auto stage = strip ? stages_.find(uuid) : stages_.end();
    if (!strip || !strip->superview() || stage == stages_.end()) {
        // Over no usable page the ghost, pill, plate and dwell all go, but the drag itself lives
        // on and the ghost returns once the pointer is over a page again.
        if (auto lit = drag.strip.lock()) lit->highlightDropTarget(std::nullopt);
        drag.hover(std::nullopt, {});
        drag.highlight(nullptr, 0);
        drag.ghost->removeFromSuperview();
        return std::nullopt;
    }
    ui::View& content = *strip->superview();
    // Screen to window to content: a pointer at x = 1500 over a window starting at 1440 is 60 in
    // the window, which `convert` then maps into `content`.
    ui::ViewPoint p = content.convert({at.x - window.x, at.y - window.y}, nullptr);
    if (auto old = drag.strip.lock(); old != strip) {
        if (old) old->highlightDropTarget(std::nullopt);
        drag.strip = strip;
    }
    // Moves the ghost to the new display's content when the pointer crosses over; a view has one
    // superview.
    if (drag.ghost->superview() != &content) content.addSubview(drag.ghost);
    // Centred across and 88 of its 104 points up the other axis: a pointer at (300, 200) puts the
    // frame's origin at (218, 112).
    drag.ghost->setFrame({p.x - OverviewDrag::ghostWidth / 2, p.y - 88, OverviewDrag::ghostWidth,
                          OverviewDrag::ghostHeight});

    const ui::ViewPoint inStrip = strip->convert(p, &content);
    const auto target = strip->target(inStrip);
    strip->highlightDropTarget(inStrip);
    const std::string* pill = target ? target->workspaceID() : nullptr;
    std::optional<std::string> dwell;
    // The workspace already shown gets no dwell, though its pill still accepts a drop. An empty
    // `dwell` stops a running timer.
    if (pill && (!shownWorkspaceID_ || *pill != *shownWorkspaceID_)) dwell = *pill;
    std::weak_ptr<OverviewController> weak = weak_from_this();
    std::weak_ptr<OverviewDrag> weakDrag = drag.weak_from_this();
    // Conditions are checked again when the timer fires, because by then the drag may have ended
    // or been replaced, the Overview hidden, or a page change begun.
    drag.hover(dwell, [weak, weakDrag](const std::string& id) {
        auto self = weak.lock();
        auto live = weakDrag.lock();
        if (!self || !live || self->drag_ != live || !self->isVisible_ || self->paging_ ||
            (self->shownWorkspaceID_ && *self->shownWorkspaceID_ == id))
            return;
        if (self->callbacks_.onSwitchWorkspace) self->callbacks_.onSwitchWorkspace(id);
    });
    // A pill or the new-workspace target wins over the page, and the plate is removed so that only
    // one destination is marked.
    if (pill) {
        drag.highlight(nullptr, 0);
        return OverviewDrop::workspace(*pill);
    }
    if (target) {
        drag.highlight(nullptr, 0);
        return OverviewDrag::NewWorkspace{};
    }

    // Over the page: only document windows land on cards or pages.
    const WindowRecord* record = shownState_ ? shownState_->windows.record(drag.windowID) : nullptr;
    if (!record || record->kind != WindowKind::document) {
        drag.highlight(nullptr, 0);
        return std::nullopt;
    }
    // While paging, the drop goes to the incoming page if this display has one, since its cards
    // and workspace are the ones arriving.
    const OverviewStage* page = &stage->second;
    if (paging_)
        if (auto in = paging_->incoming.find(uuid); in != paging_->incoming.end()) {
            page = &in->second;
            // Measured in the sliding page's own frame.
            p.x -= page->offset();
        }
    const auto card = OverviewDropHit::group(p, content, page->cards, drag.windowID);
    const ui::ViewRect f = page->view->frame();
    const ui::ViewRect inner{f.x + emptyPageInset, f.y + emptyPageInset,
                             f.width - 2 * emptyPageInset, f.height - 2 * emptyPageInset};
    // An empty page accepts the window anywhere in its inner area. With the strip starting at y =
    // 700, y must be less than 684. On a page with cards, the gaps between them accept nothing.
    if (page->cards.empty() && inner.contains(p.x, p.y) &&
        p.y < strip->frame().y - emptyPageInset) {
        drag.highlight(page->view, plateRadius);
    } else if (card) {
        drag.highlight(card, plateRadius);
    } else {
        drag.highlight(nullptr, 0);
        return std::nullopt;
    }
    std::optional<std::string> pane = card ? card->card.paneID : std::nullopt;
    // Joining a card's group applies only within the same display and workspace. Otherwise the
    // drop is a move to this page, naming the card's pane if there is one.
    if (drag.displayUUID == uuid && record->workspaceID == page->workspaceID && card)
        if (auto drop = OverviewDrop::group(drag.windowID, card->card)) return *drop;
    return OverviewDrop::location(page->workspaceID, uuid, pane);
}

}  // namespace orvane
