#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Animator.h"
#include "Image.h"
#include "LayerAnimator.h"
#include "MenuHost.h"
#include "Overlays/CenteredSymbol.h"
#include "Overlays/OverlayContext.h"
#include "Pointer.h"
#include "Runtime.h"
#include "TextSystem.h"
#include "Theme.h"
#include "Window.h"

namespace orvane {

/// What the tab bars and placeholders draw with: the platform's windows and pointer, and
/// one toolkit (animator, theme, text, symbols) shared by every overlay of the process.
/// The platform objects must outlive it. Main thread only.
class OverlayServices {
  public:
    OverlayServices(platform::WindowHost& windowHost, platform::Pointer& pointer,
                    platform::Runtime& runtime, std::unique_ptr<ui::TextSystem> text,
                    std::function<double()> mainHeight)
        : windowHost(windowHost),
          pointer(pointer),
          runtime(runtime),
          animator(runtime),
          text(std::move(text)),
          mainHeight(std::move(mainHeight)) {}

    platform::WindowHost& windowHost;
    platform::Pointer& pointer;
    platform::Runtime& runtime;
    ui::Animator animator;
    /// Layer property animations (fades, springs, flights) on `animator`'s clock.
    ui::LayerAnimator layers{animator};
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text;
    CenteredSymbol symbols;
    /// Null: context menus are not shown.
    ui::MenuHost* menus = nullptr;
    /// The main display's height, read afresh at each use (displays change under us).
    std::function<double()> mainHeight;
    /// The icon of the running application with this process id; null for none.
    std::function<ui::SharedImage(int32_t pid)> appIcon;

    /// A named colour of the theme as it is, or with its alpha replaced.
    ui::Color color(const char* name) const {
        return theme.color(name).value_or(ui::Color::black());
    }
    ui::Color color(const char* name, double alpha) const { return color(name).withAlpha(alpha); }
    ui::SharedImage iconFor(int32_t pid) const { return appIcon ? appIcon(pid) : nullptr; }
    /// The references the single overlays (cover, highlight, indicator, dragging) draw with.
    OverlayContext context(platform::DisplayServer& displays) {
        return {runtime, windowHost, displays, animator, *text, theme};
    }
};

}  // namespace orvane
