/*
 * Decides whether the program may start, showing the welcome window when the launch gate asks for
 * it. allowStartup hands the gate its checks and present, which holds the caller in a nested event
 * loop until the window or its view gives an answer. A failure of the gate ends in an alert and a
 * refused start.
 */
#include "Onboarding/FirstLaunch.h"

#include <cmath>
#include <optional>

#include "Declarative/DeclarativeHost.h"
#include "Onboarding/WelcomeView.h"
#include "Onboarding/WelcomeWindow.h"
#include "Protocol/OrvanePaths.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

// Makes two spellings of a folder comparable. The clean-up after absolute is purely lexical, so
// links are not resolved and the folder need not exist.
std::filesystem::path normal(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    absolute = absolute.lexically_normal();
    // "a/b/" and "a/b" are the same folder.
    return absolute.has_filename() ? absolute : absolute.parent_path();
}

// Falls back to the first screen when the main one is not in the list, and gives none when there
// are no screens.
std::optional<platform::ScreenRect> mainVisibleFrame(platform::DisplayServer& displays) {
    const auto screens = displays.screens();
    const auto main = displays.mainDisplay();
    for (const auto& screen : screens)
        if (screen.screenNumber == main) return screen.visibleFrame;
    if (!screens.empty()) return screens.front().visibleFrame;
    return std::nullopt;
}

}  // namespace

bool FirstLaunch::hasLegacyPreferences(const std::filesystem::path& dataDir,
                                       platform::Preferences& preferences) {
    // The preferences belong to the program and not to a data folder, so they count only for the
    // default folder; with any other one the answer is no.
    if (normal(dataDir) != normal(OrvanePaths::defaultDataDir())) return false;
    for (const char* key : legacyKeys)
        if (preferences.get(platform::Preferences::ownDomain, key)) return true;
    return preferences.get(platform::Preferences::ownDomain, SystemGestureSettings::journalKey)
        .has_value();
}

// Lists the displays not yet in the given mode. If one has that mode, a second another mode and a
// third no layout, the second and third are returned.
std::vector<std::string> FirstLaunch::displaysToSet(const OrvaneState& state, DisplayMode mode) {
    const DisplayLayouts layouts = state.activeLayouts();
    std::vector<std::string> out;
    for (const DisplayInfo& display : state.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end() || layout->second.mode != mode) out.push_back(display.uuid);
    }
    return out;
}

bool FirstLaunch::present(LaunchGate::Screen screen, const std::function<void(DisplayMode)>& choose,
                          const Services& services) {
    const auto visible = mainVisibleFrame(services.displays);
    const double height =
        WelcomeView::contentHeight(visible ? std::optional<double>(visible->height) : std::nullopt);
    const bool restoring = screen == LaunchGate::Screen::restoreAccess;

    std::optional<int> response;
    auto end = [&response](int answer) {
        // The first answer wins. Both the window and the view hold this function, so a later call,
        // such as one on closing, cannot overwrite a choice already made.
        if (!response) response = answer;
    };
    platform::ManagedWindowStyle style;
    style.title = restoring ? restoreTitle : welcomeTitle;
    style.titled = true;
    style.closable = true;
    style.resizable = false;
    style.minWidth = WelcomeView::width;
    style.minHeight = height;
    auto window =
        services.windows.makeManagedWindow({0, 0, WelcomeView::width, height}, modalLevel, style);
    {
        // The inner block ends the welcome window, view and host before the window is closed,
        // while response, to which they lead back, still exists.
        WelcomeWindow welcome(window, end);
        WelcomeView view({services.runtime, services.accessibility, services.workspace,
                          services.animator, services.text},
                         screen, height, choose, end);
        view.setWindow(window);
        // The builder refers to the view, so the host is declared after it and therefore destroyed
        // before it.
        ui::DeclarativeHost host(
            {services.runtime, services.theme, services.text, &services.animator},
            [&view](ui::BuildContext& context) { return view.body(context); });
        host.mount(*window);
        if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window->content())) {
            content->setWindow(window);
            // The host takes the keys first: Return is "Continue to setup", the default button.
            host.view()->setAcceptsFirstResponder(true);
            content->makeFirstResponder(host.view().get());
        }
        welcome.attach();
        // Centres the window on the visible area, rounded to whole points. With no screen it keeps
        // the origin it was made with.
        if (visible)
            window->setFrame({std::round(visible->x + visible->width / 2 - WelcomeView::width / 2),
                              std::round(visible->y + visible->height / 2 - height / 2),
                              WelcomeView::width, height});
        host.rebuild();
        services.ui.activateSelf();
        window->makeKey();
        window->orderFront();
        // Events go on being handled here while present waits; it returns only once an answer is
        // set.
        services.runtime.runNestedLoop([&response] { return response.has_value(); });
        window->orderOut();
        // Lets go of the content before the host and view behind it are destroyed at the end of
        // the block.
        window->setContent(nullptr);
    }
    window->close();
    // Only the answer 1 lets startup go on; any other one refuses it.
    return response == 1;
}

bool FirstLaunch::allowStartup(const std::filesystem::path& dataDir,
                               const std::filesystem::path& checkpoint,
                               const std::function<void(DisplayMode)>& choose,
                               const Services& services) {
    // The checks and the window are passed as functions, so it is the gate that decides which of
    // them run and when.
    auto answer = LaunchGate::allowStartup(
        dataDir, checkpoint, [&] { return hasLegacyPreferences(dataDir, services.preferences); },
        [&] { return services.accessibility.isProcessTrusted(); },
        [&](LaunchGate::Screen screen) { return present(screen, choose, services); });
    // A plain refusal returns here as false without an alert; only a failure goes on to the
    // message below.
    if (answer.ok()) return *answer;
    platform::Alert alert;
    alert.messageText = "Tindra couldn\u2019t save your setup";
    alert.informativeText = answer.error().description() + ". Check access to " + dataDir.string() +
                            " and reopen Tindra.";
    alert.buttons = {"Quit Tindra"};
    alert.activateFirst = true;
    services.ui.runModalAlert(alert);
    return false;
}

}  // namespace orvane
