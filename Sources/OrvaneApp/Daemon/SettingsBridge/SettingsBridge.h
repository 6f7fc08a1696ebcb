#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Daemon/SettingsBridge/SettingsBridgePort.h"
#include "Platform.h"
#include "Settings/SettingsActions.h"
#include "Settings/SettingsSection.h"

namespace orvane {

class AIIntegrations;
struct AppServices;
class RequestTable;
class SettingsPanel;

/// The settings window and the program behind it: makes the window on first use (or while
/// the program is idle after its start-up) and carries out what its pages ask through
/// `SettingsActions`. One for the life of the daemon, headless too (then it never makes a
/// window); the settings model holds it weakly. Main thread.
class SettingsBridge final : public SettingsActions,
                             public std::enable_shared_from_this<SettingsBridge> {
  public:
    /// `platform` must outlive it.
    SettingsBridge(SettingsBridgePort port, platform::Platform& platform,
                   std::shared_ptr<AppServices> appServices);
    ~SettingsBridge() override;

    /// Routes its commands to `serving`; null: the routes' shapes only.
    static void registerRoutes(RequestTable& table, SettingsBridge* serving);

    /// Prepares the window a moment after the interface's start-up and, while input is
    /// traced, listens for the debug note that opens a section.
    void connect();
    /// Hides a visible Overview, makes the settings model and window on first use and shows
    /// the window (on `section`'s page when given). Nothing without overlays.
    void show(std::optional<SettingsSection> section);
    /// The settings model and window, made once (nothing without overlays).
    void make();
    /// Makes them and prepares the window off screen, so that the first opening pays none of
    /// the one-time costs.
    void prepare();
    /// The settings window once made (shown or prepared); null before.
    SettingsPanel* panel() const { return settings_.get(); }

    /// Everything live the settings pages show, from the published copy (never the model
    /// lock); keeps the shortcut tap in step with the Accessibility trust.
    SettingsSnapshot settingsSnapshot() override;
    void settingsSetDisplayTiled(const std::string& displayUUID, bool tiled) override;
    void settingsSetDisplayPinned(const std::string& displayUUID, bool pinned) override;
    void settingsShowAppPins() override;
    void settingsRetryShortcuts() override;
    void showVoiceWords() override;
    void settingsTestMicrophone() override;
    void settingsUseRecognizer(VoiceRecognizer recognizer) override;
    void settingsSetFloating(const std::string& bundleID, const std::string& name,
                             bool floating) override;

  private:
    SettingsBridgePort port_;
    platform::Platform& platform_;
    std::shared_ptr<AppServices> appServices_;
    /// The assistants' integrations the pages read, made with the window.
    std::unique_ptr<AIIntegrations> integrations_;
    std::shared_ptr<SettingsPanel> settings_;
    platform::Subscription sectionNote_;
};

}  // namespace orvane
