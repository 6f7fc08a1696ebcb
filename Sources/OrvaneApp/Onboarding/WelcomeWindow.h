#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "KeyEvent.h"
#include "KeyPanel.h"
#include "Window.h"

namespace orvane {

/// The welcome window's own ways to end: its close button, Escape, and exactly Command-W or
/// Command-Q (Super on this platform) all end the session with 0 through `end`; every other
/// key goes on to the standard handling. The settings window's key panel with a second close
/// key. Main thread only.
class WelcomeWindow {
  public:
    /// Takes the window's close requests at once and its keys once `attach` saw its content.
    WelcomeWindow(std::shared_ptr<platform::Window> window, std::function<void(int)> end);

    platform::Window& window() const { return panel_.window(); }
    const std::shared_ptr<platform::Window>& sharedWindow() const { return panel_.sharedWindow(); }

    /// Takes the keys no view of the window's content took (the content must be view content).
    void attach() { panel_.attach(); }
    void performClose() { panel_.performClose(); }
    void cancelOperation() { panel_.cancelOperation(); }
    /// True (and ended) for exactly Command with "w" or "q".
    bool performKeyEquivalent(const ui::KeyEvent& event) {
        return panel_.performKeyEquivalent(event);
    }
    /// Pure.
    static bool isDismissKey(std::uint32_t modifiers,
                             std::string_view charactersIgnoringModifiers) {
        return ui::KeyPanel::isCloseKey(modifiers, charactersIgnoringModifiers, dismissKeys);
    }

  private:
    static constexpr const char* dismissKeys = "wq";
    ui::KeyPanel panel_;
};

}  // namespace orvane
