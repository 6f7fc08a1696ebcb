#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace orvane {

/// What one tiled layout pass (`StateReducer::applyTiledLayoutEffects`) is asked to do.
/// Callers name what they need: `LayoutPass().withFocusWindow(7).withForcedFrame(7)`.
struct LayoutPass {
    /// Focus the active window of this pane as laid out now; overrides `focusWindowID`.
    std::optional<std::string> focusPaneID;
    std::optional<uint32_t> focusWindowID;
    /// One window, and more windows, whose frames are sent even when unchanged.
    std::optional<uint32_t> forceFrameWindowID;
    std::set<uint32_t> forceFrameWindowIDs;
    /// Only this pane's tab bar is considered for frames and windows outside tab bars are
    /// not visited; tab bars are still collected for every pane.
    std::optional<std::string> scopePaneID;
    /// Every laid-out window gets its frame, every shown one is unparked and every hidden
    /// tab parked.
    bool repositionAll = false;

    LayoutPass& withFocusPane(std::string paneID) {
        focusPaneID = std::move(paneID);
        return *this;
    }
    LayoutPass& withFocusWindow(std::optional<uint32_t> windowID) {
        focusWindowID = windowID;
        return *this;
    }
    LayoutPass& withForcedFrame(std::optional<uint32_t> windowID) {
        forceFrameWindowID = windowID;
        return *this;
    }
    LayoutPass& withForcedFrames(std::set<uint32_t> windowIDs) {
        forceFrameWindowIDs = std::move(windowIDs);
        return *this;
    }
    LayoutPass& withScope(std::string paneID) {
        scopePaneID = std::move(paneID);
        return *this;
    }
    LayoutPass& withRepositionAll(bool value = true) {
        repositionAll = value;
        return *this;
    }
};

}  // namespace orvane
