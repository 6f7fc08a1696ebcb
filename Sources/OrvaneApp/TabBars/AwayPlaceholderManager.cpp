/*
 * Brings the placeholder panels in line with a list in two passes: first it drops panels whose
 * pane is no longer listed, then it builds a view for each new or changed placeholder. `shown_`
 * remembers what each panel displays and decides whether a view is rebuilt.
 */
#include "TabBars/AwayPlaceholderManager.h"

#include "TabBars/AwayPlaceholderView.h"
#include "TabBars/ClickThroughPanel.h"
#include "ViewWindowContent.h"

namespace orvane {

std::shared_ptr<AwayPlaceholderManager> AwayPlaceholderManager::create(OverlayServices& services) {
    return std::make_shared<AwayPlaceholderManager>(Token{}, services);
}

void AwayPlaceholderManager::render(const std::vector<AwayPlaceholder>& placeholders,
                                    const WindowTable& windows) {
    const double mainHeight = services_.mainHeight();
    std::map<std::string, const AwayPlaceholder*> byPane;
    for (const auto& placeholder : placeholders) byPane[placeholder.paneID] = &placeholder;
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (byPane.count(it->first)) {
            ++it;
            continue;
        }
        // Both maps lose the pane together; a leftover in `shown_` would make a returning
        // placeholder look unchanged and leave it without a panel.
        it->second->orderOut();
        shown_.erase(it->first);
        it = panels_.erase(it);
    }
    for (const auto& placeholder : placeholders) {
        auto shown = shown_.find(placeholder.paneID);
        if (shown != shown_.end() && shown->second == placeholder) continue;
        const WindowRecord* window = windows.record(placeholder.windowID);
        // Nothing is recorded for an unknown window, so the next render tries it again. Leaving
        // before the lookup in `panels_` also avoids an empty slot there.
        if (!window) continue;
        Panel& panel = panels_[placeholder.paneID];
        if (!panel)
            panel = ClickThroughPanel::make(services_.windowHost, {},
                                            platform::WindowLevel::normal - 1);
        const Rect& f = placeholder.frame;
        // Turns y down into y up: with a main height of 1000, a frame at y 100 and 300 high goes
        // to 600.
        panel->setFrame({f.x, mainHeight - (f.y + f.height), f.width, f.height});
        // The manager owns the panel, which holds the view and its callback, so a strong reference
        // here would form a cycle.
        std::weak_ptr<AwayPlaceholderManager> weak = weak_from_this();
        auto view =
            std::make_shared<AwayPlaceholderView>(ui::ViewRect{0, 0, f.width, f.height}, services_,
                                                  *window, placeholder.reason, [weak, placeholder] {
                                                      auto self = weak.lock();
                                                      if (self && self->onRestore)
                                                          self->onRestore(placeholder);
                                                  });
        view->noteBuilt();
        ++viewsBuilt_;
        panel->setContent(std::make_shared<ui::ViewWindowContent>(view));
        panel->orderFront();
        shown_[placeholder.paneID] = placeholder;
    }
}

}  // namespace orvane
