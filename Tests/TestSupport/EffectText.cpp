/*
 * Turns side effects into short, stable text so that tests can compare whole sequences as strings.
 * A visitor writes each kind of effect, and the functions for lists build on it, either joining
 * the texts, keeping one line per effect or leaving out details. A change to the visitor's wording
 * therefore changes the expected text of the tests that use any of them.
 */
#include "TestSupport/EffectText.h"

#include <cstdio>
#include <type_traits>

namespace orvane::testing {

namespace {

std::string number(double value) {
    char text[32];
    // Six significant digits without trailing zeros: 640.0 gives "640", 0.5 gives "0.5", but
    // 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Numbers are converted and other items are appended as strings, chosen at compile time because
// neither branch would suit both. Items 3 and 5 give "[3,5]", and an empty list gives "[]".
template <class List>
std::string listed(const List& items) {
    std::string text = "[";
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += ',';
        if constexpr (std::is_arithmetic_v<typename List::value_type>)
            text += std::to_string(items[index]);
        else
            text += items[index];
    }
    return text + "]";
}

std::string rect(const Rect& frame) {
    return "(" + number(frame.x) + "," + number(frame.y) + "," + number(frame.width) + "," +
           number(frame.height) + ")";
}

// std::visit needs a matching overload for every alternative of the variant, so a new kind of
// effect without one here does not compile.
struct Describe {
    std::string operator()(const effects::ParkWindows& e) const {
        return "park" + listed(e.windowIDs);
    }
    std::string operator()(const effects::UnparkWindows& e) const {
        return "unpark" + listed(e.windowIDs);
    }
    // Window 7 at the origin with 640 by 480 gives "frame7(0,0,640,480)".
    std::string operator()(const effects::SetWindowFrame& e) const {
        return "frame" + std::to_string(e.windowID) + rect(e.frame);
    }
    std::string operator()(const effects::FocusWindow& e) const {
        return "focus" + std::to_string(e.windowID);
    }
    std::string operator()(const effects::CloseWindow& e) const {
        return "close" + std::to_string(e.windowID);
    }
    std::string operator()(const effects::RenderTabBars& e) const {
        std::string text = "bars[";
        for (std::size_t index = 0; index < e.tabBars.size(); ++index) {
            const TabBarSpec& bar = e.tabBars[index];
            if (index > 0) text += ',';
            // Pane, active index and number of windows: a bar "p1" showing index 0 of two windows
            // gives "p1:0/2".
            text += bar.paneID + ":" + std::to_string(bar.activeIndex) + "/" +
                    std::to_string(bar.windowIDs.size());
        }
        return text + "]";
    }
    std::string operator()(const effects::LaunchApps& e) const {
        return "launch" + listed(e.bundleIDs);
    }
    std::string operator()(const effects::SaveNamedWorkspace& e) const {
        return "save(" + e.snapshot.name + ")";
    }
    std::string operator()(const effects::ArchiveLayouts& e) const {
        return "archive(" + e.reason + ")";
    }
    std::string operator()(const effects::RoutedToPinnedWorkspace& e) const {
        return "routed" + std::to_string(e.windowID) + "->" + e.workspaceID;
    }
    std::string operator()(const effects::SurfaceIfBuried& e) const {
        return "surface" + listed(e.windowIDs);
    }
    std::string operator()(const effects::PresentFloating& e) const {
        return "present(" + e.displayUUID + ")";
    }
    std::string operator()(const effects::CentreContainer& e) const {
        return "centre" + std::to_string(e.windowID);
    }
    std::string operator()(const effects::PersistCheckpoint&) const { return "checkpoint"; }
};

}  // namespace

std::string describe(const SideEffect& effect) {
    return std::visit(Describe{}, effect);
}

// Effects keep their order and are separated by one space; an empty list gives an empty string.
std::string describe(const std::vector<SideEffect>& effects) {
    std::string text;
    for (const SideEffect& effect : effects) {
        if (!text.empty()) text += ' ';
        text += describe(effect);
    }
    return text;
}

// Frames lose their geometry and tab bars their contents, so a test can check which effects come
// in which order without fixing the numbers. Other effects keep their full text.
std::vector<std::string> outline(const std::vector<SideEffect>& effects) {
    std::vector<std::string> lines;
    for (const SideEffect& effect : effects) {
        if (const auto* frame = std::get_if<effects::SetWindowFrame>(&effect)) {
            lines.push_back("frame" + std::to_string(frame->windowID));
        } else if (std::holds_alternative<effects::RenderTabBars>(effect)) {
            lines.push_back("bars");
        } else {
            lines.push_back(describe(effect));
        }
    }
    return lines;
}

std::vector<std::string> effectText(const std::vector<SideEffect>& effects) {
    std::vector<std::string> lines;
    for (const SideEffect& effect : effects) lines.push_back(describe(effect));
    return lines;
}

// Goes through `describe`, so expected frames are always written exactly as the actual ones are.
std::string frameText(uint32_t windowID, const Rect& frame) {
    return describe(SideEffect(effects::SetWindowFrame{windowID, frame}));
}

}  // namespace orvane::testing
