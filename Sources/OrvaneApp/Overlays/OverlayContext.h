#pragma once

#include "Animator.h"
#include "Coordinates.h"
#include "DisplayServer.h"
#include "Runtime.h"
#include "TextSystem.h"
#include "Theme.h"
#include "Window.h"

namespace orvane {

/// What an overlay needs of the program to draw over other applications: the run loop, our
/// window host, the screens, the one animator, text and the theme. The objects outlive every
/// overlay built on them. Main thread only.
struct OverlayContext {
    platform::Runtime& runtime;
    platform::WindowHost& windows;
    platform::DisplayServer& displays;
    ui::Animator& animator;
    ui::TextSystem& text;
    ui::Theme& theme;

    double now() const { return runtime.clock().uptimeSeconds(); }
    /// The main display's height, read afresh: the y flip of every model rectangle.
    double mainHeight() const { return displays.bounds(displays.mainDisplay()).height; }
    platform::ScreenRect toScreen(const Rect& rect) const {
        return ui::toScreen(rect, mainHeight());
    }
    ui::Color labelColor() const {
        return theme.color("labelColor").value_or(ui::Color::black(0.85));
    }
};

}  // namespace orvane
