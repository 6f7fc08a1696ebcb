#include "Onboarding/WelcomeWindow.h"

#include "InputEvent.h"
#include "Settings/KeyPanel.h"
#include "ViewWindowContent.h"

namespace orvane {

WelcomeWindow::WelcomeWindow(std::shared_ptr<platform::Window> window, std::function<void(int)> end)
    : window_(std::move(window)), end_(std::move(end)) {
    window_->setCloseHandler([this] { performClose(); });
}

WelcomeWindow::~WelcomeWindow() {
    window_->setCloseHandler({});
    if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window_->content()))
        content->setKeyHook({});
}

void WelcomeWindow::attach() {
    auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window_->content());
    if (!content) return;
    content->setKeyHook([this](const ui::KeyEvent& event) {
        if (!event.down) return false;
        if (performKeyEquivalent(event)) return true;
        if (event.keyCode == ui::KeyCode::escape) {
            cancelOperation();
            return true;
        }
        return false;
    });
}

bool WelcomeWindow::isDismissKey(std::uint32_t modifiers,
                                 std::string_view charactersIgnoringModifiers) {
    // The settings window's close key, and the same flags with "q".
    return KeyPanel::isCloseKey(modifiers, charactersIgnoringModifiers) ||
           (charactersIgnoringModifiers == "q" && KeyPanel::isCloseKey(modifiers, "w"));
}

void WelcomeWindow::performClose() {
    if (end_) end_(0);
}

void WelcomeWindow::cancelOperation() {
    performClose();
}

bool WelcomeWindow::performKeyEquivalent(const ui::KeyEvent& event) {
    if (!isDismissKey(event.modifiers, event.characters)) return false;
    performClose();
    return true;
}

}  // namespace orvane
