#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "KeyEvent.h"
#include "Window.h"

namespace orvane {

/// The welcome window's own ways to end: its close button, Escape, and exactly Command-W or
/// Command-Q (Super on this platform) all end the session with 0 through `end`; every other
/// key goes on to the standard handling. Main thread only.
class WelcomeWindow {
  public:
    /// Takes the window's close requests at once and its keys once `attach` saw its content.
    WelcomeWindow(std::shared_ptr<platform::Window> window, std::function<void(int)> end);
    ~WelcomeWindow();
    WelcomeWindow(const WelcomeWindow&) = delete;
    WelcomeWindow& operator=(const WelcomeWindow&) = delete;

    platform::Window& window() const { return *window_; }
    const std::shared_ptr<platform::Window>& sharedWindow() const { return window_; }

    /// Takes the keys no view of the window's content took (the content must be view content).
    void attach();
    void performClose();
    void cancelOperation();
    /// True (and ended) for exactly Command with "w" or "q".
    bool performKeyEquivalent(const ui::KeyEvent& event);
    /// Pure.
    static bool isDismissKey(std::uint32_t modifiers, std::string_view charactersIgnoringModifiers);

  private:
    std::shared_ptr<platform::Window> window_;
    std::function<void(int)> end_;
};

}  // namespace orvane
