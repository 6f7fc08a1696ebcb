/*
 * Builds the view tree of one tab bar from a computed TabBarLayout: a scrolling strip of tabs, an
 * optional new-tab button, a close-group button and an optional hairline. The layout decides the
 * frames, and the code here turns them into views and wires their callbacks. Along the way it
 * stores the pane's slot edges and scroll offset in the manager, where the drag code reads them to
 * resolve drops and place the caret. Callbacks hold the manager weakly, so a view that outlives it
 * does nothing when clicked.
 */
#include "Images.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/HorizontalTabScrollView.h"
#include "TabBars/TabBarButton.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

namespace {

ui::ViewRect view(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

std::shared_ptr<ui::View> TabBarOverlayManager::buildTabBarView(const TabBarSpec& bar,
                                                                const WindowTable& windows,
                                                                double width, double height) {
    namespace Auto = ui::Autoresizing;
    const std::string paneID = bar.paneID;
    std::weak_ptr<TabBarOverlayManager> weak = weak_from_this();
    // The saved offset carries the scroll position over from the pane's previous view; a pane seen
    // for the first time starts at 0.
    auto saved = scrollOffsets_.find(paneID);
    const TabBarLayout layout = TabBarLayout::compute(
        bar, windows, width, height, saved == scrollOffsets_.end() ? 0 : saved->second);

    auto root = std::make_shared<ui::View>(ui::ViewRect{0, 0, width, height});
    root->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = ui::Color::white(0.001);
        layer.cornerRadius = layout.cornerRadius;
        layer.maskedCorners = ui::Corner::minXMaxY | ui::Corner::maxXMaxY;
        layer.masksToBounds = true;
    });

    // Scrolling writes the new offset straight back to the manager, so the drop caret lines up
    // with the tabs as they are scrolled now and the next build starts from there.
    auto strip =
        std::make_shared<HorizontalTabScrollView>(view(layout.strip), [weak, paneID](double x) {
            if (auto self = weak.lock()) self->scrollOffsets_[paneID] = x;
        });
    strip->setAutoresizingMask(Auto::width | Auto::height);
    const double h = layout.strip.height;
    // Kept from the same layout the tabs are drawn with, so drop slots match the visible tab
    // borders.
    slotEdges_[paneID] = layout.edges;

    // Tabs and extensions live in this document, which scrolls inside the strip, so their frames
    // are relative to the document and not to the bar.
    auto document = std::make_shared<ui::View>(ui::ViewRect{0, 0, layout.documentWidth, h});
    auto leftExtension = std::make_shared<ui::View>(view(layout.leftExtension));
    auto rightExtension = std::make_shared<ui::View>(view(layout.rightExtension));
    for (auto* extension : {&leftExtension, &rightExtension}) {
        (*extension)->updateLayer([](ui::Layer& layer) {
            layer.backgroundColor = ui::Color::clear();
        });
        document->addSubview(*extension);
    }

    const ui::Color label = services_.color("labelColor");
    const ui::Color secondary = services_.color("secondaryLabelColor");
    for (const auto& slot : layout.tabs) {
        const WindowRecord* record = windows.record(slot.windowID);
        auto tab = std::make_shared<ContainerTabView>(view(slot.frame), services_);
        tab->windowID = slot.windowID;
        tab->paneID = paneID;
        tab->tabIndex = slot.index;
        tab->tabTitle = slot.label;
        if (record) {
            tab->tabIcon = services_.iconFor(record->pid);
            if (!tab->tabIcon) tab->tabIcon = ui::Images::standInIcon(record->appName, 32);
        }
        tab->isActive = slot.isActive;
        tab->isMinimizedTab = slot.isMinimized;
        // The end tabs are handed the views beyond them: of three tabs, index 0 takes the left
        // extension, index 2 the right one, and index 1 none.
        if (slot.index == 0)
            tab->overscrollExtension = leftExtension;
        else if (slot.index + 1 == static_cast<int64_t>(layout.tabs.size()))
            tab->overscrollExtension = rightExtension;
        tab->manager = weak;
        tab->onSelect = onSelectTab;
        tab->onClose = onCloseTab;
        // The tab owns its close button and the button owns this callback, so a strong reference
        // to the tab would form a cycle that never frees them.
        std::weak_ptr<ContainerTabView> weakTab = tab;
        tab->closeButton = std::make_shared<ImageButton>(view(slot.closeButton), [weakTab] {
            if (auto self = weakTab.lock()) self->closeClicked();
        });
        tab->updateLayer([](ui::Layer& layer) { layer.cornerRadius = 0; });
        tab->applyRestBackground();

        if (slot.separator) {
            auto separator = std::make_shared<ui::View>(view(*slot.separator));
            separator->setIgnoresHits(true);
            separator->updateLayer([&](ui::Layer& layer) {
                layer.backgroundColor = services_.color("separatorColor", 0.24);
            });
            tab->addSubview(separator);
        }
        // A minimized tab shows an icon and a dot in place of a title, and its close button is
        // created but not added to the tree. The optional frames are dereferenced unchecked, so
        // the layout must supply icon and dot for minimized slots and a title for the others.
        if (slot.isMinimized) {
            ui::SharedImage image = tab->tabIcon;
            if (!image) image = services_.symbols.image("macwindow", 13, 400, 16);
            auto icon = std::make_shared<ImageView>(view(*slot.icon), image);
            icon->setAlpha(slot.isActive ? 0.9 : 0.55);
            tab->minimizedIcon = icon;
            tab->addSubview(icon);
            auto dot = std::make_shared<ui::View>(view(*slot.dot));
            dot->setIgnoresHits(true);
            dot->updateLayer([&](ui::Layer& layer) {
                layer.cornerRadius = 2;
                layer.backgroundColor = secondary;
            });
            tab->addSubview(dot);
            tab->setToolTip(slot.toolTip);
        } else {
            if (slot.icon && tab->tabIcon) {
                tab->addSubview(std::make_shared<ImageView>(view(*slot.icon), tab->tabIcon));
            }
            auto title = std::make_shared<TextLabel>(view(*slot.title), *services_.text);
            title->setText(slot.label);
            title->setFont({"DejaVu Sans", 11, slot.isActive ? 500 : 400});
            title->setTextColor(slot.isActive ? label : secondary);
            title->setTruncation(TextLabel::Truncation::tail);
            tab->titleLabel = title;
            tab->addSubview(title);

            auto& close = *tab->closeButton;
            close.image().setImage(services_.symbols.image("xmark", 8, 700, 16, "Close Tab"));
            close.image().setTint(secondary);
            close.updateLayer([&](ui::Layer& layer) {
                layer.cornerRadius = 8;
                layer.backgroundColor = label.withAlpha(0.1);
            });
            // Starts out transparent, though it already has its place in the tab.
            close.setAlpha(0);
            tab->addSubview(tab->closeButton);
        }
        tab->trackingAreas().push_back({tab->bounds(), true, {}});
        document->addSubview(tab);
    }

    // The document has to be in place before the strip is scrolled, and the fade mask is updated
    // last, once content and position are both settled. The offset saved is the layout's own,
    // which replaces the one passed in.
    strip->setDocumentView(document);
    scrollOffsets_[paneID] = layout.scrollOffset;
    strip->scrollTo(layout.scrollOffset);
    strip->updateEdgeFadeMask();
    root->addSubview(strip);

    if (layout.newTabButton) {
        // The window is picked when the view is built, so the button acts for the tab active at
        // that time. The layout must offer this button only when activeIndex is a valid index into
        // windowIDs.
        const uint32_t activeWindow = bar.windowIDs[static_cast<std::size_t>(bar.activeIndex)];
        auto button = std::make_shared<TabBarButton>(view(*layout.newTabButton), services_,
                                                     [weak, activeWindow] {
                                                         auto self = weak.lock();
                                                         if (self && self->onNewTab)
                                                             self->onNewTab(activeWindow);
                                                     });
        button->setToolTip("New Tab");
        button->plate().setFrame(view(*layout.newTabPlate));
        button->plate().updateLayer([](ui::Layer& layer) { layer.cornerRadius = 10; });
        // The flexible left margin keeps the button at the bar's right end when the width changes;
        // the close-group button below does the reverse and stays at the left.
        button->plate().setAutoresizingMask(Auto::minXMargin | Auto::minYMargin | Auto::maxYMargin);
        button->image().setFrame(view(*layout.newTabPlate));
        button->image().setAutoresizingMask(Auto::minXMargin | Auto::minYMargin | Auto::maxYMargin);
        button->image().setImage(services_.symbols.image("plus", 11, 700, 20, "New Tab"));
        button->setAutoresizingMask(Auto::minXMargin | Auto::height);
        // The button's constructor sets no colours, so without this call plate and image would
        // stay unstyled until the first mouse event.
        button->updateLook();
        root->addSubview(button);
    }

    // Captures the pane's ID by value, since the spec passed in may be gone by the time of a
    // click.
    auto closeGroup =
        std::make_shared<TabBarButton>(view(layout.closeGroupButton), services_, [weak, paneID] {
            auto self = weak.lock();
            if (self && self->onCloseGroup) self->onCloseGroup(paneID);
        });
    // Set before updateLook. At rest the button looks like the new-tab one; hovered or pressed,
    // its plate turns red and its image white.
    closeGroup->hoverTint = services_.color("systemRedColor");
    closeGroup->setToolTip(layout.closeGroupTitle);
    closeGroup->plate().setFrame(view(layout.closeGroupPlate));
    closeGroup->plate().updateLayer([](ui::Layer& layer) { layer.cornerRadius = 10; });
    closeGroup->plate().setAutoresizingMask(Auto::maxXMargin | Auto::minYMargin | Auto::maxYMargin);
    closeGroup->image().setFrame(view(layout.closeGroupPlate));
    closeGroup->image().setAutoresizingMask(Auto::maxXMargin | Auto::minYMargin | Auto::maxYMargin);
    closeGroup->image().setImage(
        services_.symbols.image("xmark", 9, 700, 20, layout.closeGroupTitle));
    closeGroup->setAutoresizingMask(Auto::maxXMargin | Auto::height);
    closeGroup->updateLook();
    root->addSubview(closeGroup);

    if (layout.hairline) {
        auto hairline = std::make_shared<ui::View>(view(*layout.hairline));
        hairline->setIgnoresHits(true);
        hairline->setAutoresizingMask(Auto::width);
        hairline->updateLayer(
            [&](ui::Layer& layer) { layer.backgroundColor = label.withAlpha(0.08); });
        root->addSubview(hairline);
    }
    root->noteBuilt();
    return root;
}

}  // namespace orvane
