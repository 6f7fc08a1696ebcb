/*
 * Hands the window to a key panel and turns that panel's close into `end(0)`.
 */
#include "Onboarding/WelcomeWindow.h"

namespace orvane {

WelcomeWindow::WelcomeWindow(std::shared_ptr<platform::Window> window, std::function<void(int)> end)
    : panel_(std::move(window), dismissKeys) {
    panel_.onClose = [end = std::move(end)] {
        if (end) end(0);
    };
}

}  // namespace orvane
