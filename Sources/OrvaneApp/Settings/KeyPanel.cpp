/*
 * Brings every way of closing the window to the one `onClose` callback. The window's close handler
 * is set on construction, but the key hook belongs to the content, so `attach` must run after the
 * content is in place.
 */
#include "Settings/KeyPanel.h"

#include "InputEvent.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

/// The modifier bits that say which keys are held, not where the key is.
constexpr std::uint32_t deviceIndependentFlags = 0xFFFF0000u;

}  // namespace

KeyPanel::KeyPanel(std::shared_ptr<platform::Window> window, std::string closeKeys)
    : window_(std::move(window)), closeKeys_(std::move(closeKeys)) {
    window_->setCloseHandler([this] { performClose(); });
}

KeyPanel::~KeyPanel() {
    // The window is shared and may outlive this panel; both callbacks capture `this`, so they are
    // cleared here.
    window_->setCloseHandler({});
    if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window_->content()))
        content->setKeyHook({});
}

void KeyPanel::attach() {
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

bool KeyPanel::isCloseKey(std::uint32_t modifiers, std::string_view charactersIgnoringModifiers,
                          std::string_view closeKeys) {
    // The mask drops the low 16 bits, and any other bit left beside Command fails the comparison.
    // The size is checked before front(), which must not be called on empty text.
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

bool KeyPanel::performKeyEquivalent(const ui::KeyEvent& event) {
    if (!isCloseKey(event.modifiers, event.characters, closeKeys_)) return false;
    closeRequested();
    return true;
}

void KeyPanel::closeRequested() {
    // Runs a copy, so the callback may replace or clear `onClose` while it runs.
    if (auto close = onClose) close();
}

}  // namespace orvane
