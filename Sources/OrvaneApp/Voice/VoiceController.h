#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Apps/InstalledApps.h"
#include "Concurrency/WorkItem.h"
#include "DisplayServer.h"
#include "EventMonitors.h"
#include "Palette/PaletteVoice.h"
#include "Preferences.h"
#include "Runtime.h"
#include "SpeechModelLibrary.h"
#include "TabBars/OverlayServices.h"
#include "Voice/ParakeetEngine.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoiceHUD.h"
#include "Voice/VoiceHearing.h"
#include "Voice/VoiceHotkey.h"
#include "Voice/VoiceRecognizer.h"
#include "Voice/VoiceTranscriber.h"

namespace orvane {

/// Runs every spoken-command session of the program with a user interface: from the talk
/// key to the executed command and its result in the status panel. Owns the panel and the
/// talk key, makes one transcriber per session, asks the chosen recogniser for the final
/// text and hands it to voice execution; also the hands-free listening of the palette, the
/// microphone test of the settings, the recogniser choice and its preparation messages.
///
/// Made through `make` and held by the daemon: every task and timer holds it weakly and does
/// nothing once it is gone. The work after a session (final text, interpretation and
/// execution) runs off the main thread and hops back. The services outlive it. Main thread.
class VoiceController : public PaletteVoice, public std::enable_shared_from_this<VoiceController> {
  public:
    struct Services {
        platform::Runtime& runtime;
        platform::EventMonitors& monitors;
        platform::Preferences& preferences;
        platform::DisplayServer& displays;
        OverlayServices& overlays;
        VoiceHearing& hearing;
        std::shared_ptr<VoiceExecutor> executor;
        InstalledApps& installedApps;
        std::shared_ptr<ParakeetEngine> engine;
        /// The engine's library, for the presence test; null: none on this system.
        platform::SpeechModelLibrary* models = nullptr;
    };

    static constexpr double handsFreeSeconds = 60;
    static constexpr double testSeconds = 6;
    /// How long a failed save of a recording take shows before its prompt returns.
    static constexpr double failureSeconds = 2;

    static std::shared_ptr<VoiceController> make(Services services);
    ~VoiceController() override;

    /// Starts the talk key and listens to the engine's status; prepares the engine when the
    /// models are on disk and it is chosen. Once, after `make`.
    void start();
    /// The shutdown: the talk key stops, a running session is cancelled.
    void stop();

    /// Called for a double tap while nothing listens; the daemon toggles the palette with it.
    std::function<void()> onDoubleTap;

    void handle(VoiceHotkey::Event event);
    void listenHandsFree();
    void testMicrophone();
    void undo();
    void useRecognizer(VoiceRecognizer recognizer);
    ParakeetEngine::Status parakeetStatus() const { return parakeetStatus_; }
    /// A failure shown in the panel, as a failed tab opening reports.
    void showFailure(const std::string& text);
    void finishListening();
    void cancelListening();

    /// A sample-recording session: one prompt per bench phrase in the panel, each take held
    /// on the talk key and stored in the voice-samples folder instead of being interpreted;
    /// Esc ends it. Ignored while a session listens or the microphone test runs; restarts at
    /// the first phrase when one already waits.
    void startRecordingSession();
    /// The prompt of the current phrase, or the closing message after the last one.
    void promptRecording();
    /// Stores a take as the phrase at `index`, then asks for the next one (or, when a file
    /// could not be written, for the same one again).
    void saveRecording(const std::vector<float>& samples, std::size_t index);
    /// The phrase a recording session asks for; none when no session runs.
    std::optional<std::size_t> recordingIndex() const { return recordingIndex_; }

    // PaletteVoice
    void run(const std::string& text) override;
    bool listening() const override { return listening_; }
    void setHandsFree(bool handsFree) override { handsFree_ = handsFree; }
    void beginListening() override;
    void watchOtherInput() override { hotkey_->watchOtherInput(); }
    void stopWatchingOtherInputSoon(double seconds) override {
        hotkey_->stopWatchingOtherInputSoon(seconds);
    }

    VoiceHUD& hud() { return hud_; }
    VoiceHotkey& hotkey() { return *hotkey_; }
    bool testing() const { return testing_; }
    bool handsFree() const { return handsFree_; }
    /// The panel's texts of the parakeet statuses, as `parakeetChanged` shows them.
    static std::optional<VoiceHUD::Phase> parakeetPhase(const ParakeetEngine::Status& status,
                                                        VoiceRecognizer current);
    /// The words of an action's name: "switchWorkspace" is "switch workspace".
    static std::string intentWords(std::string_view action);

    struct Token {};
    VoiceController(Token, Services services);

  private:
    void parakeetChanged(const ParakeetEngine::Status& status);
    void ended(std::shared_ptr<VoiceTranscriber> session, VoiceRecognizer recognizer,
               VoiceVocabulary vocabulary, bool wasTesting, std::string live);
    void recognised(std::optional<std::string> text, bool wasTesting);
    /// Runs `work` on the main queue if the controller still exists.
    void onMain(std::function<void(VoiceController&)> work);
    VoiceRecognizer currentRecognizer();

    Services services_;
    VoiceHUD hud_;
    std::shared_ptr<VoiceHotkey> hotkey_;
    std::shared_ptr<VoiceTranscriber> transcriber_;
    VoiceRecognizer transcriberRecognizer_ = VoiceRecognizer::apple;
    bool listening_ = false;
    bool handsFree_ = false;
    bool testing_ = false;
    std::shared_ptr<Scheduler> work_;
    ParakeetEngine::Status parakeetStatus_;
    bool showsDownload_ = false;
    std::shared_ptr<WorkItem> sessionTimer_;
    std::optional<std::size_t> recordingIndex_;
    std::filesystem::path recordingFolder_;
    /// The prompt that follows a failed save, once its message was read.
    std::shared_ptr<WorkItem> repromptTimer_;
};

}  // namespace orvane
