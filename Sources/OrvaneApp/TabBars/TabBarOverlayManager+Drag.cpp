#include "Overlays/TextLabel.h"
#include "TabBars/ClickThroughPanel.h"
#include "TabBars/TabBarOverlayManager.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

constexpr std::int32_t ghostLevel = 101;
constexpr double ghostWidth = 180, ghostHeight = 28;

}  // namespace

void TabBarOverlayManager::beginDragGhost(const std::string& title, const ui::SharedImage&,
                                          platform::ScreenPoint at) {
    if (!dragGhostPanel_)
        dragGhostPanel_ = ClickThroughPanel::make(services_.windowHost, {}, ghostLevel);
    dragGhostPanel_->setIgnoresMouse(true);
    auto root = std::make_shared<ui::View>(ui::ViewRect{0, 0, ghostWidth, ghostHeight});
    root->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor", 0.92);
        layer.cornerRadius = 8;
        layer.borderWidth = 1;
        layer.borderColor = services_.color("labelColor", 0.14);
    });
    auto label =
        std::make_shared<TextLabel>(ui::ViewRect{10, 7, ghostWidth - 20, 14}, *services_.text);
    label->setText(title);
    label->setFont({"DejaVu Sans", 11, 500});
    label->setTextColor(services_.color("labelColor"));
    root->addSubview(label);
    dragGhostPanel_->setContent(std::make_shared<ui::ViewWindowContent>(root));
    dragGhostPanel_->setFrame(
        {at.x - ghostWidth * 0.5, at.y - ghostHeight * 0.5, ghostWidth, ghostHeight});
    dragGhostPanel_->setAlpha(0.9);
    dragGhostPanel_->orderFront();
}

void TabBarOverlayManager::moveDragGhost(const std::string&, platform::ScreenPoint to) {
    if (!dragGhostPanel_) return;
    dragGhostPanel_->setFrame(
        {to.x - ghostWidth * 0.5, to.y - ghostHeight * 0.5, ghostWidth, ghostHeight});
}

std::optional<TabBarOverlayManager::DropSlotHit> TabBarOverlayManager::resolveDropSlot(
    const std::string&, platform::ScreenPoint at) const {
    for (const auto& [paneID, panel] : panels_) {
        if (!panel->isVisible()) continue;
        const platform::ScreenRect f = panel->frame();
        if (at.x < f.x || at.x >= f.x + f.width || at.y < f.y || at.y >= f.y + f.height) continue;
        auto bar = latestBars_.find(paneID);
        if (bar == latestBars_.end()) continue;
        auto offset = scrollOffsets_.find(paneID);
        const double relX = at.x - (f.x + TabBarLayout::buttonAreaWidth) +
                            (offset == scrollOffsets_.end() ? 0 : offset->second);
        const auto count = static_cast<int64_t>(bar->second.windowIDs.size());
        return TabBarHit{paneID, bar->second, insertIndex(paneID, relX, count)};
    }
    return std::nullopt;
}

void TabBarOverlayManager::endDragVisuals() {
    if (dragGhostPanel_ && dragGhostPanel_->isVisible()) dragGhostPanel_->orderOut();
    highlightedPaneID.reset();
}

}  // namespace orvane
