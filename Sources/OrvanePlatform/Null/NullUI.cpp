#include "Null/NullUI.h"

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
    return menu->choose(menuPath(path));
}

}  // namespace orvane::platform
