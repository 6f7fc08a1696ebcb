#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Animator.h"
#include "Declarative/DeclarativeHost.h"
#include "DisplayServer.h"
#include "KeyPanel.h"
#include "Menus/SettingsPanelSize.h"
#include "Overlays/CenteredSymbol.h"
#include "Runtime.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSection.h"
#include "Subscription.h"
#include "Window.h"

namespace orvane {

/// Owns the settings window: one borderless, rounded managed window above ordinary windows,
/// shown centred on the screen under the pointer with a short rise and fade, closed by
/// Escape, Command-W, the window manager or the close button, and kept live by refreshing
/// the model once a second while it is on screen. The window and its content, made on the
/// first `show`, outlive every close.
///
/// The services and the model's own dependencies must outlive it. Main thread only.
class SettingsPanel : public std::enable_shared_from_this<SettingsPanel> {
  public:
    struct Services {
        platform::Runtime& runtime;
        platform::WindowHost& windows;
        platform::DisplayServer& displays;
        ui::Animator& animator;
        const ui::Theme& theme;
        ui::TextSystem& text;
        CenteredSymbol& symbols;
        /// The build's version, for the sidebar's footer.
        std::string version;
        /// Opens the pages' pop-up pickers; null: they can only be set.
        ui::MenuHost* menus = nullptr;
        /// What the pages' text fields and selectable texts copy to.
        platform::Pasteboard* pasteboard = nullptr;
    };
    static constexpr std::int32_t level = 27;
    static constexpr double refreshInterval = 1.0;
    static constexpr double riseDuration = 0.2;
    static constexpr double riseFrom = 0.96;
    static constexpr double fadeInDuration = 0.16;
    static constexpr double fadeOutDuration = 0.12;
    static constexpr double cornerRadius = 16;
    static constexpr const char* title = "Tindra Settings";

    SettingsPanel(Services services, std::unique_ptr<SettingsModel> model);
    ~SettingsPanel();
    SettingsPanel(const SettingsPanel&) = delete;
    SettingsPanel& operator=(const SettingsPanel&) = delete;

    SettingsModel& model() const { return *model_; }
    /// Shows the window (on `section`'s page when given): refreshed, centred on the screen
    /// under the pointer, key and in front; the opening animation only when it was hidden,
    /// the one-second refresh started again.
    void show(std::optional<SettingsSection> section = std::nullopt);
    /// Hides the window after a short fade; stops the refresh.
    void close();
    /// Makes the window and its content while nothing shows them: the first `show` finds the
    /// model refreshed, the views made and laid out, their fonts loaded and texts shaped.
    /// Nothing is drawn, so no picture is held until it shows. Nothing when already made.
    void prepare();

    /// The size, from the screens there were when it was first needed.
    SettingsPanelSize size();
    /// None until first shown.
    ui::KeyPanel* panel() const { return panel_.get(); }
    ui::DeclarativeHost* host() const { return host_.get(); }
    bool isRefreshing() const { return refreshTimer_.has_value(); }

  private:
    void makePanel();
    void animateIn();
    /// The visible frame of the first screen holding the pointer, else of the main one.
    std::optional<platform::ScreenRect> screenUnderPointer();

    Services services_;
    std::unique_ptr<SettingsModel> model_;
    std::optional<SettingsPanelSize> size_;
    std::unique_ptr<ui::DeclarativeHost> host_;
    std::unique_ptr<ui::KeyPanel> panel_;
    std::optional<platform::Subscription> refreshTimer_;
    /// Fading out after `close`.
    bool closing_ = false;
};

}  // namespace orvane
