#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Assistants/AIIntegrations.h"
#include "Declarative/ObservableObject.h"
#include "Preferences.h"
#include "Settings/SettingsActions.h"
#include "Settings/SettingsPageServices.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsServices.h"
#include "Settings/SettingsSnapshot.h"
#include "Voice/VoiceRecognizer.h"
#include "Voice/VoiceTrigger.h"

namespace orvane {

/// The one observable object behind the settings window: the live snapshot fetched through
/// its `actions`, the preferences the pages change (each written at once to the program's
/// preferences, read once at creation), the selected page, whether the window is on screen,
/// and the AI assistants' review. Views observe it and rebuild on its changes; it never
/// touches the desktop model itself.
///
/// The preferences and the integrations must outlive it. Main thread only.
class SettingsModel final : public ui::ObservableObject {
  public:
    using Snapshot = SettingsSnapshot;
    using DisplayRow = SettingsSnapshot::DisplayRow;
    using MicrophoneRow = SettingsSnapshot::MicrophoneRow;
    using AssistantRow = SettingsSnapshot::AssistantRow;
    using FloatingAppRow = SettingsSnapshot::FloatingAppRow;
    using Review = AIIntegrations::Review;

    static constexpr const char* skipCloseGroupConfirmationKey = "OrvaneSkipCloseGroupConfirmation";
    static constexpr const char* centerStageSizeKey = "centerStageSize";
    static constexpr const char* microphoneKey = "voiceMicrophone";
    static constexpr const char* noChangesNeeded = "No changes needed.";
    static constexpr const char* noChangesMade = "No changes made. Review the errors below.";

    /// `speechModelsOnDisk` says whether both on-disk model sets of the second speech engine
    /// exist (the recogniser's default); none: they do not. `makeID` gives each review its
    /// identifier (fresh random UUIDs by default).
    SettingsModel(platform::Preferences& preferences, const AIIntegrations& integrations,
                  std::function<bool()> speechModelsOnDisk = {},
                  std::function<std::string()> makeID = {});

    // Published state without side effects
    ui::Published<Snapshot> snapshot{*this, {}};
    ui::Published<bool> isOnScreen{*this, false};
    ui::Published<SettingsSection> selection{*this, SettingsSection::general};
    ui::Published<std::map<std::string, std::string>> assistantErrors{*this, {}};
    ui::Published<std::optional<std::string>> assistantSummary{*this, std::nullopt};

    // Preferences: each setter stores at once
    bool confirmsGroupClose() const { return *confirmsGroupClose_; }
    void setConfirmsGroupClose(bool confirms);
    bool autosavesLayout() const { return *autosavesLayout_; }
    void setAutosavesLayout(bool on);
    /// What was assigned; the stored value is held to 0.5...0.95.
    double centerSize() const { return *centerSize_; }
    void setCenterSize(double size);
    VoiceTrigger voiceTrigger() const { return *voiceTrigger_; }
    void setVoiceTrigger(VoiceTrigger trigger);
    VoiceRecognizer recognizer() const { return *recognizer_; }
    /// Hands a different choice to the actions (which store it); nothing without actions.
    void setRecognizer(VoiceRecognizer recognizer);
    const std::string& microphone() const { return *microphone_; }
    /// The empty string (automatic) removes the stored choice.
    void setMicrophone(std::string microphone);

    /// A pending assistant change awaiting the user's confirmation; the page that shows it
    /// dismisses it.
    const std::optional<Review>& assistantReview() const { return assistantReview_; }
    void setAssistantReview(std::optional<Review> review);

    /// What the pages show and ask with beyond the model; set once by the model's maker.
    SettingsPageServices pageServices;
    /// The assistants' catalogue and editors the reviews are prepared with.
    const AIIntegrations& integrations() const { return integrations_; }
    /// What the pages use beyond the model; set by whoever makes it.
    SettingsServices services;

    std::shared_ptr<SettingsActions> actions() const { return actions_.lock(); }
    void setActions(std::weak_ptr<SettingsActions> actions) { actions_ = std::move(actions); }

    /// Fetches a snapshot and publishes it only when it differs.
    void refresh();
    /// Prepares `action` for the assistants of `row` (none: every listed one not connected)
    /// and publishes a review, or says in the summary why there is nothing to confirm.
    void reviewAssistants(AIIntegrations::Action action, const std::optional<AssistantRow>& row);
    /// Runs a confirmed review's changes, all of them whatever fails, and sums them up.
    void applyAssistants(const Review& review);
    void setFloating(const std::string& bundleID, const std::string& name, bool floating);
    void setDisplayTiled(const std::string& displayUUID, bool tiled);
    void setDisplayPinned(const std::string& displayUUID, bool pinned);

  private:
    void store(const char* key, std::optional<platform::PlistValue> value);

    platform::Preferences& preferences_;
    const AIIntegrations& integrations_;
    std::function<std::string()> makeID_;
    std::weak_ptr<SettingsActions> actions_;
    ui::Published<bool> confirmsGroupClose_;
    ui::Published<bool> autosavesLayout_;
    ui::Published<double> centerSize_;
    ui::Published<VoiceTrigger> voiceTrigger_;
    ui::Published<VoiceRecognizer> recognizer_;
    ui::Published<std::string> microphone_;
    std::optional<Review> assistantReview_;
};

}  // namespace orvane
