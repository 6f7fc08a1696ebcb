#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KeyEvent.h"
#include "Window.h"

namespace orvane::ui {

/// A window of ours (settings, welcome, app pins, voice words) that closes through `onClose`
/// on Escape, on the window manager's close request and on exactly Command-W (Super-W on this
/// platform), once the views of its content had the keys first: a popover or dialog they
/// show answers Escape itself. The welcome window adds Command-Q as a second close key.
/// Main thread only.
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
    bool performKeyEquivalent(const KeyEvent& event);
    /// Whether the window must draw a close button of its own: no window manager draws a
    /// title bar for it.
    static bool drawsOwnCloseButton(const platform::Window& window);

    /// Whether the device-independent flags are exactly Command (Caps Lock counts) and the
    /// characters are exactly one of `closeKeys`. Pure.
    static bool isCloseKey(std::uint32_t modifiers, std::string_view charactersIgnoringModifiers,
                           std::string_view closeKeys = "w");

  private:
    void closeRequested();
    std::shared_ptr<platform::Window> window_;
    std::string closeKeys_;
};

}  // namespace orvane::ui
