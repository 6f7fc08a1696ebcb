/*
 * Funnels the ways to close a window into one callback. The window's close handler is installed at
 * construction, while the key hook is installed by attach and needs the content to be set by then.
 * Key presses are checked against the close keys first, then Escape; releases and other keys are
 * reported as not taken.
 */
#include "KeyPanel.h"

#include "InputEvent.h"
#include "ManagerFrame.h"
#include "ViewWindowContent.h"

namespace orvane::ui {

namespace {

/// The modifier bits that say which keys are held, not where the key is.
constexpr std::uint32_t deviceIndependentFlags = 0xFFFF0000u;

}  // namespace

KeyPanel::KeyPanel(std::shared_ptr<platform::Window> window, std::string closeKeys)
    : window_(std::move(window)), closeKeys_(std::move(closeKeys)) {
    window_->setCloseHandler([this] { performClose(); });
}

// Both callbacks capture `this`, and the shared window may outlive the panel, so they are cleared
// here.
KeyPanel::~KeyPanel() {
    window_->setCloseHandler({});
    if (auto content = std::dynamic_pointer_cast<ViewWindowContent>(window_->content()))
        content->setKeyHook({});
}

void KeyPanel::attach() {
    auto content = std::dynamic_pointer_cast<ViewWindowContent>(window_->content());
    if (!content) return;
    content->setKeyHook([this](const KeyEvent& event) {
        if (!event.down) return false;
        if (performKeyEquivalent(event)) return true;
        if (event.keyCode == KeyCode::escape) {
            cancelOperation();
            return true;
        }
        return false;
    });
}

bool KeyPanel::isCloseKey(std::uint32_t modifiers, std::string_view charactersIgnoringModifiers,
                          std::string_view closeKeys) {
    // Equality after masking means that Command with Shift, or with another flag in the upper
    // half, does not match. The characters are compared by exact byte, so "W" does not match "w".
    return (modifiers & deviceIndependentFlags) == platform::ModifierFlag::command &&
           charactersIgnoringModifiers.size() == 1 &&
           closeKeys.find(charactersIgnoringModifiers.front()) != std::string_view::npos;
}

void KeyPanel::cancelOperation() {
    closeRequested();
}

void KeyPanel::performClose() {
    closeRequested();
}

bool KeyPanel::performKeyEquivalent(const KeyEvent& event) {
    if (!isCloseKey(event.modifiers, event.characters, closeKeys_)) return false;
    closeRequested();
    return true;
}

bool KeyPanel::drawsOwnCloseButton(const platform::Window& window) {
    const auto* framed = dynamic_cast<const platform::ManagerFrame*>(&window);
    return !framed || !framed->hasManagerTitleBar();
}

void KeyPanel::closeRequested() {
    // Calls a copy, so a handler that replaces or clears `onClose` does not destroy the function
    // while it runs.
    if (auto close = onClose) close();
}

}  // namespace orvane::ui
