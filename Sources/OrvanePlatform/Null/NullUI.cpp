#include "Null/NullUI.h"

#include <memory>
#include <vector>

namespace orvane::platform {

int NullUI::runModalAlert(const Alert& alert) {
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s\n", alert.messageText.c_str());
    if (!alert.informativeText.empty()) std::fprintf(stderr, "%s\n", alert.informativeText.c_str());
    std::fflush(stderr);
    return alertFirstButtonReturn;
}

void NullUI::systemLog(std::string_view line) {
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void NullUI::showStatusItem(StatusItem item) {
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "status item: %s (%s)\n", item.title.c_str(), item.toolTip.c_str());
    std::fflush(stderr);
    statusItem_ = std::move(item);
}

std::shared_ptr<AccessibleElement> NullUI::accessibilityExtrasMenuBar() {
    std::lock_guard lock(mutex_);
    return extrasBar_;
}

void NullUI::setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement> bar) {
    std::lock_guard lock(mutex_);
    extrasBar_ = std::move(bar);
}

bool NullUI::chooseStatusMenuItem(std::string_view path) {
    std::shared_ptr<Menu> menu;
    {
        std::lock_guard lock(mutex_);
        if (!statusItem_) return false;
        menu = statusItem_->menu;
    }
    if (!menu) return false;
    menu->update();
    const std::vector<std::string> titles = menuPath(path);
    if (menu->choose(titles)) return true;
    // The deepest submenu on the path that exists now may still be filling.
    std::shared_ptr<Menu> waiting;
    for (std::size_t depth = 1; depth < titles.size(); ++depth) {
        const MenuItem* item =
            menu->item(std::vector<std::string>(titles.begin(), titles.begin() + depth));
        if (!item || !item->submenu) break;
        waiting = item->submenu;
    }
    if (!waiting) return false;
    std::weak_ptr<Menu> root = menu;
    waiting->onChange = [root, titles, done = std::make_shared<bool>(false)] {
        if (*done) return;
        *done = true;
        if (auto shown = root.lock()) shown->choose(titles);
    };
    return false;
}

}  // namespace orvane::platform
