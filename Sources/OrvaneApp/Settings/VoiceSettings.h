#pragma once

#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"

namespace orvane {

class SettingsModel;

/// The Voice page: the gallery of spoken examples for the chosen talk key, the pickers of the
/// talk key, the recogniser and the microphone (each stored through the model at once), and
/// the buttons that open the Voice Words window and start the recognition test. The live
/// texts and the microphones come only from the model's snapshot. Keeps no state; the model
/// must outlive the body. Main thread only.
struct VoiceSettings {
    SettingsModel& model;

    /// The gallery, 220 high; the rows that carry the recognition detail and the microphone
    /// in use as their accessibility value; the test button.
    static constexpr const char* examplesIdentifier = "settings.voice.examples";
    static constexpr const char* recognitionRowIdentifier = "settings.voice.recognition";
    static constexpr const char* microphoneRowIdentifier = "settings.voice.microphoneInUse";
    static constexpr const char* testIdentifier = "settings.voice.test";

    ui::Node body(ui::BuildContext& context) const;

  private:
    ui::Node voiceCard() const;
    ui::Node toolsCard() const;
};

}  // namespace orvane
