#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuHost.h"
#include "Model/WindowTable.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/SampleStates.h"

namespace orvane::testing {

/// Every view of type T in the tree, depth first.
template <class T>
std::vector<T*> viewsOf(ui::View& root) {
    std::vector<T*> found;
    std::function<void(ui::View&)> walk = [&](ui::View& v) {
        if (auto* t = dynamic_cast<T*>(&v)) found.push_back(t);
        for (const auto& child : v.subviews()) walk(*child);
    };
    walk(root);
    return found;
}

/// Context menus as the sim records them.
struct RecordingMenus : ui::MenuHost {
    struct Shown {
        std::shared_ptr<platform::Menu> menu;
        double x, y;
    };
    std::vector<Shown> shown;
    void popUpContextMenu(std::shared_ptr<platform::Menu> menu, double x, double y) override {
        shown.push_back({std::move(menu), x, y});
    }
};

/// One 1440 × 900 display on the sim, the toolkit on virtual time with fixed-advance text,
/// and a tab bar manager whose callbacks write one line each into `sent`.
struct TabBarScene {
    TabBarScene() {
        desktop.addDisplay({});
        services.menus = &menus;
        runtime.drain();
    }

    /// Window records 1...n of app "Editor" titled "Window <n>".
    static WindowTable windows(std::initializer_list<uint32_t> ids) {
        WindowTable table;
        for (uint32_t id : ids) table.insert_or_assign(id, sampleWindow(id, "U", "W"));
        return table;
    }
    /// A bar at the top of a pane at `x` in display-bounds coordinates.
    static TabBarSpec bar(std::string paneID, std::vector<uint32_t> ids, int64_t active = 0,
                          double x = 0, bool autoHide = false) {
        return TabBarSpec{std::move(paneID), {x, 25, 600, 36}, {x, 25, 600, 500},
                          std::move(ids),    active,           autoHide};
    }
    void render(const std::vector<TabBarSpec>& bars, const WindowTable& table) {
        manager->render(bars, table, {}, {});
    }
    /// Moves the pointer as the user would (screen space, y up).
    void movePointer(double x, double y) {
        platform::InputEvent move;
        move.type = platform::InputEvent::Type::mouseMoved;
        move.location = {x, y};
        input.inject(move);
    }
    platform::SimWindow* panelOf(const std::string& paneID) {
        auto it = manager->panels().find(paneID);
        return it == manager->panels().end() ? nullptr : host.window(it->second->number());
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    RecordingMenus menus;
    OverlayServices services{host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                             [this] { return host.mainHeight(); }};
    std::vector<std::string> sent;
    std::shared_ptr<TabBarOverlayManager> manager = TabBarOverlayManager::create(
        services,
        [this](const std::string& pane, int64_t index) {
            sent.push_back("select " + pane + " " + std::to_string(index));
        },
        [this](const std::string& pane, int64_t from, int64_t to) {
            sent.push_back("reorder " + pane + " " + std::to_string(from) + " " +
                           std::to_string(to));
        },
        [this](uint32_t window, const std::string& pane, std::optional<int64_t> index) {
            sent.push_back("moveToPane " + std::to_string(window) + " " + pane + " " +
                           (index ? std::to_string(*index) : "-"));
        },
        [this](uint32_t window, const std::string& uuid) {
            sent.push_back("moveToDisplay " + std::to_string(window) + " " + uuid);
        },
        [this](uint32_t window, const std::string& pane, SplitEdge) {
            sent.push_back("split " + std::to_string(window) + " " + pane);
        },
        [this](uint32_t window) { sent.push_back("close " + std::to_string(window)); });
};

}  // namespace orvane::testing
