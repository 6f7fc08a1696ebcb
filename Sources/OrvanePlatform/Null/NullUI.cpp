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

}  // namespace orvane::platform
