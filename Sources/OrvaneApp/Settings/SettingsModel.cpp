/*
 * Loads the settings from the preferences once, in the constructor, and afterwards keeps the
 * published values and the stored ones in step. Most setters publish first and then write through
 * one helper, while the recogniser's choice goes to the actions instead. Requests about apps and
 * displays also go to the actions, and a refresh then fetches the snapshot that shows their
 * effect. The actions are held weakly, so each use locks them first and does without them when
 * they are gone.
 */
#include "Settings/SettingsModel.h"

#include <algorithm>

#include "Settings/Store/LayoutAutosaveSettings.h"
#include "Stage/StageRules.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

using platform::Preferences;

// A missing value and one of another type both count as nothing stored.
std::optional<std::string> storedText(Preferences& preferences, std::string_view key) {
    auto value = preferences.get(Preferences::ownDomain, key);
    if (!value) return std::nullopt;
    if (const std::string* text = value->string()) return *text;
    return std::nullopt;
}

// Only a stored boolean true counts. A missing key or another type reads as false, which leaves
// the close confirmation on by default.
bool storedFlag(Preferences& preferences, std::string_view key) {
    auto value = preferences.get(Preferences::ownDomain, key);
    const bool* flag = value ? value->boolean() : nullptr;
    return flag && *flag;
}

// A missing or non-numeric value is passed on as 0, and the stage rules decide which size that
// gives.
double storedCentreSize(Preferences& preferences) {
    auto value = preferences.get(Preferences::ownDomain, SettingsModel::centerStageSizeKey);
    return StageRules::centreSize(value ? value->number().value_or(0) : 0);
}

}  // namespace

// The disk check is used only during construction and is not kept, unlike the identifier maker,
// which later reviews call.
SettingsModel::SettingsModel(Preferences& preferences, const AIIntegrations& integrations,
                             std::function<bool()> speechModelsOnDisk,
                             std::function<std::string()> makeID)
    : preferences_(preferences),
      integrations_(integrations),
      makeID_(makeID ? std::move(makeID) : [] { return makeUUID(); }),
      confirmsGroupClose_(*this, !storedFlag(preferences, skipCloseGroupConfirmationKey)),
      autosavesLayout_(*this, LayoutAutosaveSettings::isOn(preferences)),
      centerSize_(*this, storedCentreSize(preferences)),
      voiceTrigger_(*this, storedVoiceTrigger(storedText(preferences, voiceTriggerPreference))),
      recognizer_(*this,
                  [&] {
                      // Text that names no known recogniser is treated like a missing value, so
                      // the default is worked out afresh.
                      const auto raw = storedText(preferences, voiceRecognizerPreference);
                      // The models are looked for only when nothing valid is stored.
                      if (raw && voiceRecognizer(*raw)) return *voiceRecognizer(*raw);
                      return storedVoiceRecognizer(std::nullopt,
                                                   speechModelsOnDisk && speechModelsOnDisk());
                  }()),
      microphone_(*this, storedText(preferences, microphoneKey).value_or("")) {}

void SettingsModel::store(const char* key, std::optional<platform::PlistValue> value) {
    preferences_.set(Preferences::ownDomain, key, std::move(value));
}

// The preference holds the opposite of the property: confirming true is stored as skip false.
void SettingsModel::setConfirmsGroupClose(bool confirms) {
    confirmsGroupClose_.set(confirms);
    store(skipCloseGroupConfirmationKey, !confirms);
}

void SettingsModel::setAutosavesLayout(bool on) {
    autosavesLayout_.set(on);
    store(LayoutAutosaveSettings::key, on);
}

// The published size is not clamped. Assigning 0.3 makes the getter return 0.3 while 0.5 is
// stored, and the next launch reads the stored value.
void SettingsModel::setCenterSize(double size) {
    centerSize_.set(size);
    // A value that is not a number stays unwritten: the preferences refuse it.
    store(centerStageSizeKey, std::clamp(size, 0.5, 0.95));
}

void SettingsModel::setVoiceTrigger(VoiceTrigger trigger) {
    voiceTrigger_.set(trigger);
    store(voiceTriggerPreference.data(), std::string(rawValue(trigger)));
}

// An unchanged choice stops here, so the actions are not asked to switch to the recogniser already
// in use.
void SettingsModel::setRecognizer(VoiceRecognizer recognizer) {
    if (!recognizer_.set(recognizer)) return;
    if (auto actions = actions_.lock()) actions->settingsUseRecognizer(recognizer);
}

void SettingsModel::setMicrophone(std::string microphone) {
    std::optional<platform::PlistValue> stored;
    // Built before the move below, which leaves the argument's text unspecified. An empty choice
    // stays a null value, and storing that removes the key.
    if (!microphone.empty()) stored = platform::PlistValue{microphone};
    microphone_.set(std::move(microphone));
    store(microphoneKey, std::move(stored));
}

// The review is a plain optional, not a published value, so observers have to be notified by hand.
// They are told even when the review is the same as before.
void SettingsModel::setAssistantReview(std::optional<Review> review) {
    assistantReview_ = std::move(review);
    notifyChanged();
}

// Without actions the last snapshot stays in place.
void SettingsModel::refresh() {
    auto actions = actions_.lock();
    if (!actions) return;
    snapshot.set(actions->settingsSnapshot());
}

// The refresh comes after the change, so the list shows it at once and does not wait for the next
// periodic fetch.
void SettingsModel::setFloating(const std::string& bundleID, const std::string& name,
                                bool floating) {
    auto actions = actions_.lock();
    if (!actions) return;
    actions->settingsSetFloating(bundleID, name, floating);
    refresh();
}

void SettingsModel::setDisplayTiled(const std::string& displayUUID, bool tiled) {
    if (auto actions = actions_.lock()) actions->settingsSetDisplayTiled(displayUUID, tiled);
    refresh();
}

void SettingsModel::setDisplayPinned(const std::string& displayUUID, bool pinned) {
    if (auto actions = actions_.lock()) actions->settingsSetDisplayPinned(displayUUID, pinned);
    refresh();
}

}  // namespace orvane
