#pragma once

// The Overview's views on the sim: one 1440 × 900 display, the toolkit on virtual time with
// fixed-advance text (every character 0.5 × the point size wide), application icons for
// every process but `notRunning`, and a panel that shows a view tree as our window would.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Images.h"
#include "Model/WindowRecord.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/OverlayServices.h"
#include "ViewWindowContent.h"

namespace orvane::testing {

struct OverviewViewScene {
    static constexpr int32_t notRunning = 404;

    OverviewViewScene() {
        desktop.addDisplay({});
        services.appIcon = [](int32_t pid) -> ui::SharedImage {
            if (pid == notRunning) return nullptr;
            return ui::Images::standInIcon("App " + std::to_string(pid));
        };
        runtime.drain();
    }

    static WindowRecord window(uint32_t id, std::string app = "Editor",
                               std::optional<std::string> title = std::nullopt, int32_t pid = 501) {
        return WindowRecord::make(id, pid, "com.example." + app, app,
                                  title.value_or("Window " + std::to_string(id)), std::nullopt,
                                  Rect{10, 40, 400, 300}, "U", "W", false, false,
                                  WindowKind::document, std::nullopt);
    }

    /// Shows `root` full-screen in a panel of ours (its window recorded on the content).
    std::shared_ptr<platform::Window> show(std::shared_ptr<ui::View> root) {
        root->setFrame({0, 0, 1440, 900});
        panel = host.makeWindow({0, 0, 1440, 900}, 20);
        content = std::make_shared<ui::ViewWindowContent>(std::move(root));
        content->setWindow(panel);
        panel->setContent(content);
        panel->orderFront();
        runtime.drain();
        return panel;
    }

    void mouse(platform::InputEvent::Type type, double x, double y) {
        platform::InputEvent e;
        e.type = type;
        e.location = {x, y};
        input.inject(e);
    }
    void move(double x, double y) { mouse(platform::InputEvent::Type::mouseMoved, x, y); }
    void down(double x, double y) { mouse(platform::InputEvent::Type::leftMouseDown, x, y); }
    void drag(double x, double y) { mouse(platform::InputEvent::Type::leftMouseDragged, x, y); }
    void up(double x, double y) { mouse(platform::InputEvent::Type::leftMouseUp, x, y); }

    /// The colour of a pixel of the panel as drawn now: blue, green, red, alpha.
    std::array<int, 4> pixel(int x, int yFromTop) {
        runtime.drain();
        const auto buffer = host.render(panel->number());
        const auto* p = buffer.bytes.data() + yFromTop * buffer.stride + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    OverlayServices services{host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                             [this] { return host.mainHeight(); }};
    std::shared_ptr<platform::Window> panel;
    std::shared_ptr<ui::ViewWindowContent> content;
};

}  // namespace orvane::testing
