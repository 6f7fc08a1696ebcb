#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Accessibility.h"
#include "Declarative/DeclarativeHost.h"
#include "Declarative/ObservableObject.h"
#include "Model/DisplayMode.h"
#include "Onboarding/LaunchGate.h"
#include "Showcase/ShowcaseNode.h"
#include "Subscription.h"
#include "Window.h"
#include "Workspace.h"

namespace orvane {

/// The welcome window's content and state: the preview page with its live showcases, the
/// permissions page that asks for Accessibility, and the first-run layout page. Trust is
/// asked only when the user acts or the application becomes active again (no timer). It
/// ends the window through `end`: 1 once the user starts (or resumes) while trusted, 0
/// for "Quit Tindra".
///
/// The services must outlive it. Main thread only.
class WelcomeView : public ui::ObservableObject {
  public:
    enum class Demo { focus, spaces, screens };
    struct Services {
        platform::Runtime& runtime;
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        ui::Animator& animator;
        ui::TextSystem& text;
    };
    static constexpr const char* settingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    static constexpr double width = 620;
    static constexpr double maxContentHeight = 540;
    /// The divider and the bottom bar of large buttons with its padding.
    static constexpr double bottomBarHeight = 61;
    static constexpr const char* notActiveYet =
        "Access isn\u2019t active yet. Check the switch, or quit and reopen Tindra.";
    static constexpr const char* openFailedHint =
        "Open System Settings \u2192 Privacy & Security and look for the section above.";

    WelcomeView(Services services, LaunchGate::Screen screen, double contentHeight,
                std::function<void(DisplayMode)> choose, std::function<void(int)> end);
    ~WelcomeView() override;

    /// The main screen's visible height − 60, at most 540; 540 without a screen.
    static double contentHeight(std::optional<double> visibleHeight);
    /// The scrolling area's height − 220, within 120 … 220.
    static double previewHeight(double scrollHeight);
    static std::string label(Demo demo);
    static std::string caption(Demo demo);

    ui::Node body(ui::BuildContext& context);

    /// The modal window whose level `openSettings` lowers while System Settings comes in front.
    void setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }

    // The actions of the buttons and events
    void continueToSetup();
    void back();
    void checkAgain();
    void openSettings();
    void start();
    void quit();
    void setActive(bool active);
    void select(DisplayMode mode);
    void show(Demo demo);

    ui::Published<Demo> demo{*this, Demo::focus};
    const bool restoring;
    ui::Published<bool> setup;
    ui::Published<DisplayMode> mode{*this, DisplayMode::tiled};
    ui::Published<bool> trusted{*this, false};
    ui::Published<bool> checked{*this, false};
    ui::Published<bool> openFailed{*this, false};
    ui::Published<bool> active{*this, true};

  private:
    ui::Node previewPage(ui::BuildContext& context);
    ui::Node permissionsPage(ui::BuildContext& context);
    ui::Node bottomBar(ui::BuildContext& context);
    void settingsOpened(bool opened, std::optional<std::int32_t> level);

    Services services_;
    double contentHeight_;
    std::function<void(DisplayMode)> choose_;
    std::function<void(int)> end_;
    std::shared_ptr<platform::Window> window_;
    platform::Subscription activation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
