#pragma once

#include <functional>
#include <memory>

#include "Animator.h"
#include "Declarative/DeclarativeHost.h"
#include "DisplayServer.h"
#include "KeyPanel.h"
#include "MenuHost.h"
#include "Palette/AppPicker.h"
#include "Palette/HostedAppPicker.h"
#include "Runtime.h"
#include "Settings/AppPins/AppIcons.h"
#include "Settings/AppPins/AppPinsModel.h"
#include "Window.h"

namespace orvane {

/// Owns the App Pins window: a titled managed window made on the first `show` and kept for
/// the rest of the run (closing only hides it), refreshed from `readState` whenever it is
/// shown or becomes key and after every pin made in it; the program's icons of the pinned
/// apps; the app picker of the section that is adding. The services must outlive it. Main
/// thread only; hold it in a `shared_ptr` (the model's closures hold it weakly).
class AppPinsWindowController : public std::enable_shared_from_this<AppPinsWindowController> {
  public:
    struct Services {
        platform::Runtime& runtime;
        platform::WindowHost& windows;
        platform::DisplayServer& displays;
        platform::Workspace& workspace;
        ui::Animator& animator;
        const ui::Theme& theme;
        ui::TextSystem& text;
        /// Shows the rows' workspace pop-ups; null: they do not open.
        ui::MenuHost* menus = nullptr;
        /// What the app picker searches with, asked when a section starts adding; empty or
        /// none: no picker.
        std::function<std::optional<AppPicker::Surroundings>()> pickerSurroundings = {};
    };
    static constexpr std::int32_t level = 27;
    /// The close button drawn where no window manager draws a title bar.
    static constexpr const char* closeIdentifier = "appPins.close";
    static constexpr double width = 540, height = 520;
    static constexpr const char* title = "App Pins";

    static std::shared_ptr<AppPinsWindowController> make(Services services,
                                                         std::function<OrvaneState()> readState,
                                                         AppPinsModel::Pin pin,
                                                         AppPinsModel::Unpin unpin);
    ~AppPinsWindowController();
    AppPinsWindowController(const AppPinsWindowController&) = delete;
    AppPinsWindowController& operator=(const AppPinsWindowController&) = delete;

    /// Refreshes the model and brings the window to the front at its level, making it
    /// centred on the screen the first time.
    void show();
    /// Hides the window (Escape, Super-W, its close button or the window manager's).
    void close();
    void refresh();
    void windowDidBecomeKey() { refresh(); }

    AppPinsModel& model() { return *model_; }
    /// None until first shown.
    platform::Window* window() const { return window_.get(); }
    ui::DeclarativeHost* host() const { return host_.get(); }
    AppIcons& icons() { return icons_; }
    /// What its pickers search with; the settings' pickers search the same way.
    const std::function<std::optional<AppPicker::Surroundings>()>& pickerSurroundings() const {
        return services_.pickerSurroundings;
    }
    /// The picker of the section adding now, or the last one; null before the first.
    AppPicker* appPicker() const { return picker_.picker(); }

  private:
    struct Token {};

  public:
    AppPinsWindowController(Token, Services services, std::function<OrvaneState()> readState);

  private:
    void makeWindow();
    /// The picker of `workspaceID`'s section, in the view the section hosts: kept while the
    /// same section adds, made anew for another; its exclusions follow the pins.
    std::shared_ptr<ui::View> pickerView(const std::string& workspaceID,
                                         std::function<void()> done);

    Services services_;
    std::function<OrvaneState()> readState_;
    std::unique_ptr<AppPinsModel> model_;
    std::shared_ptr<platform::Window> window_;
    std::unique_ptr<ui::KeyPanel> panel_;
    std::unique_ptr<ui::DeclarativeHost> host_;
    AppIcons icons_;
    HostedAppPicker picker_;
};

}  // namespace orvane
