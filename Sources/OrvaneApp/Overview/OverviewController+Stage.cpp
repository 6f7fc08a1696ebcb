/*
 * Builds the views for one display's page: section headers, cards with their callbacks, or a
 * message and optional palette when there are no cards. Geometry is converted from screen
 * coordinates with y down to page coordinates with y up. The callbacks reach the controller
 * through weak pointers and look up its state when called, so a page that outlives its turn does
 * nothing harmful to the current one.
 */
#include <cmath>

#include "Overlays/TextLabel.h"
#include "Overview/OverviewController.h"
#include "Overview/OverviewPageView.h"

namespace orvane {

namespace {

double nearest(double x) {
    return std::round(x);
}

// The measured size is rounded up so that a fractional width does not clip the text. The caller
// places the label, which starts at the origin.
std::shared_ptr<TextLabel> label(const std::string& text, double pointSize, int weight,
                                 double alpha, ui::TextSystem& system) {
    auto made = std::make_shared<TextLabel>(ui::ViewRect{}, system);
    made->setText(text);
    ui::Font font;
    font.pointSize = pointSize;
    font.weight = weight;
    made->setFont(font);
    made->setTextColor(ui::Color::white(alpha));
    const ui::TextSize size = made->naturalSize();
    made->setFrame({0, 0, std::ceil(size.width), std::ceil(size.height)});
    return made;
}

}  // namespace

OverviewStage OverviewController::makeStage(const OverviewDisplay& display,
                                            const OrvaneState& state, ui::TextSize size) {
    OverviewStage stage;
    stage.workspaceID = state.shownWorkspaceID(display.displayUUID);
    stage.view = std::make_shared<OverviewPageView>(ui::ViewRect{0, 0, size.width, size.height});
    const Rect& screen = display.screen;
    // Subtracts the display's origin and flips y. On a display at x 1440 and 900 high with y 0, a
    // rect at (1500, 100) and 200 high goes to x 60, y 600.
    auto page = [&](const Rect& r) {
        return ui::ViewRect{r.x - screen.x, screen.height - (r.y - screen.y) - r.height, r.width,
                            r.height};
    };
    if (display.cards.empty()) {
        // The fallback name stays when no workspace has the shown id.
        std::string name = "This workspace";
        for (const auto& workspace : state.workspaces)
            if (workspace.id == stage.workspaceID) {
                name = workspace.name;
                break;
            }
        addEmptyWorkspace(name, stage, size);
    }
    ui::TextSystem& text = *services_.overlays.text;
    for (const auto& section : display.sections) {
        std::string title = section.title;
        // The cast matters because toupper is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto header = label(title, 11, 600, 0.6, text);
        const ui::ViewRect f = header->frame();
        // Centres the title in a band 26 high at the section's top edge; a label 14 high sits 6
        // above the band's bottom.
        header->setFrame({section.frame.x - screen.x + 4,
                          screen.height - (section.frame.y - screen.y) - 26 + (26 - f.height) * 0.5,
                          f.width, f.height});
        stage.view->addSubview(header);
    }

    // The controller holds the stages, which hold these views and their callbacks; strong captures
    // would close a cycle.
    std::weak_ptr<OverviewController> weak = weak_from_this();
    const std::string uuid = display.displayUUID;
    for (const auto& card : display.cards) {
        std::vector<WindowRecord> windows;
        for (uint32_t id : card.windowIDs)
            if (const WindowRecord* record = state.windows.record(id)) windows.push_back(*record);
        // A card whose windows have no records gets no view, so the stage may hold fewer cards
        // than the display.
        if (windows.empty()) continue;
        auto view = std::make_shared<OverviewCardView>(
            page(card.frame), card, windows,
            [weak](uint32_t window, std::optional<int64_t>) {
                auto self = weak.lock();
                if (!self) return;
                // The Overview is dismissed before focus is requested. The locked pointer keeps
                // the controller alive across both calls, and the tab index is not used.
                self->dismissImmediately();
                if (self->callbacks_.onFocusWindow) self->callbacks_.onFocusWindow(window);
            },
            services_.overlays);
        std::weak_ptr<ui::View> page = stage.view;
        std::weak_ptr<OverviewCardView> weakCard = view;
        for (const auto& tile : view->tiles()) {
            const uint32_t window = tile->windowID;
            tile->onPress = [weak, weakCard, page, uuid, window] {
                auto self = weak.lock();
                auto card = weakCard.lock();
                // Refuses the press while the Overview is hidden or paging, and below when this
                // page is no longer the one shown for its display. The locked card stays alive
                // while its activation runs.
                if (!self || !card || !self->isVisible_ || self->paging_) return false;
                auto shown = self->stages_.find(uuid);
                if (shown == self->stages_.end() || shown->second.view != page.lock()) return false;
                card->onActivate(window, std::nullopt);
                return true;
            };
        }
        view->setThumbnailProvider([weak](uint32_t window) -> SharedSurfaceFrame {
            auto self = weak.lock();
            if (!self) return nullptr;
            // Frames are looked up on each call, so a thumbnail that arrives later is found; until
            // then the answer is null.
            auto found = self->thumbnails_.frames().find(window);
            return found == self->thumbnails_.frames().end() ? nullptr : found->second;
        });
        view->onHover = [weak](std::optional<uint32_t> window) {
            if (auto self = weak.lock()) self->hoverChanged(window);
        };
        view->setIsPinned([weak](uint32_t window) {
            auto self = weak.lock();
            return self && self->live().isPinned(window);
        });
        view->onTogglePin = [weak](uint32_t window) {
            auto self = weak.lock();
            return self && self->live().togglePin(window, self->tilePixelSizes_);
        };
        // The display's id is copied in so that handleDrag knows which display the drag came from.
        view->onDrag = [weak, uuid](uint32_t window, OverviewDragPhase phase,
                                    platform::ScreenPoint at) {
            if (auto self = weak.lock()) self->handleDrag(window, phase, at, uuid);
        };
        stage.view->addSubview(view);
        // Moved only after all callbacks are set; the page shares ownership as its superview.
        stage.cards.push_back(std::move(view));
    }
    return stage;
}

// Lays everything out around a line at 64% of the height. With a height of 1000 that is 640: the
// hint sits at 660, the title at 686, and the palette takes 640 as its topY.
void OverviewController::addEmptyWorkspace(const std::string& name, OverviewStage& stage,
                                           ui::TextSize size) {
    const double w = size.width;
    const double c = nearest(size.height * 0.64);
    ui::TextSystem& text = *services_.overlays.text;
    auto title = label(name + " is empty", 22, 600, 0.92, text);
    title->setFrame({nearest((w - title->frame().width) * 0.5), c + 46, title->frame().width,
                     title->frame().height});
    stage.view->addSubview(title);
    auto hint =
        label("Open an app here, or drag a window onto a workspace above", 13, 400, 0.55, text);
    hint->setFrame({nearest((w - hint->frame().width) * 0.5), c + 20, hint->frame().width,
                    hint->frame().height});
    stage.view->addSubview(hint);
    // Both the maker and its result are optional; without them the page keeps just the two labels.
    if (!makeEmptyWorkspacePalette) return;
    auto palette = makeEmptyWorkspacePalette(name);
    if (!palette) return;
    std::weak_ptr<OverviewController> weak = weak_from_this();
    palette->onChoose = [weak] {
        if (auto self = weak.lock()) self->dismissImmediately();
    };
    palette->onCancel = [weak] {
        if (auto self = weak.lock()) self->hide();
    };
    stage.view->addSubview(palette);
    palette->topY = c;
    const ui::ViewRect f = palette->frame();
    // The left edge goes 280 left of the centre, at 440 on a page 1440 wide. The fit to the
    // omnibox's content comes last, once topY and x are set.
    palette->setFrame({nearest(w * 0.5 - 280), f.y, f.width, f.height});
    palette->fit(palette->omnibox().contentHeight());
    // A palette stored here also makes navigate return early for this display.
    stage.palette = std::move(palette);
}

}  // namespace orvane
