#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KeyEvent.h"
#include "Window.h"

namespace orvane {

/// The settings window: a borderless managed window that takes the keyboard although it has
/// no title bar, and closes through `onClose` on Escape, on the window manager's close
/// request and on exactly Command-W (Super-W on this platform). The welcome window closes the
/// same way, with Command-Q as a second close key. Main thread only.
class KeyPanel {
  public:
    /// Holds the window; keys reach it once `attach` saw its content. `closeKeys`: the
    /// characters that close it with exactly Command.
    explicit KeyPanel(std::shared_ptr<platform::Window> window, std::string closeKeys = "w");
    ~KeyPanel();
    KeyPanel(const KeyPanel&) = delete;
    KeyPanel& operator=(const KeyPanel&) = delete;

    std::function<void()> onClose;

    platform::Window& window() const { return *window_; }
    const std::shared_ptr<platform::Window>& sharedWindow() const { return window_; }

    /// Takes the keys no view of the window's content took (the content must be view content).
    void attach();
    /// Escape.
    void cancelOperation();
    void performClose();
    /// True (and closed) for exactly Command with a close key; every other key is not ours.
    bool performKeyEquivalent(const ui::KeyEvent& event);

    /// Whether the device-independent flags are exactly Command (Caps Lock counts) and the
    /// characters are exactly one of `closeKeys`. Pure.
    static bool isCloseKey(std::uint32_t modifiers, std::string_view charactersIgnoringModifiers,
                           std::string_view closeKeys = "w");

  private:
    void closeRequested();
    std::shared_ptr<platform::Window> window_;
    std::string closeKeys_;
};

}  // namespace orvane
