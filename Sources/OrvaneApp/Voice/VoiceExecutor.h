#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Apps/InstalledApps.h"
#include "Diagnostics/InputTrace.h"
#include "LanguageModel.h"
#include "Overlays/WindowHighlight.h"
#include "Runtime.h"
#include "Support/SystemVersion.h"
#include "Voice/VoiceDesk.h"
#include "Voice/VoiceInterpreter.h"
#include "Voice/VoiceOutcome.h"
#include "Voice/VoicePlan.h"
#include "Voice/VoiceSource.h"
#include "Voice/VoiceUndo.h"

namespace orvane {

/// The spine of voice commands inside the daemon: a text becomes a plan (the grammar first,
/// the language model only when the grammar knows no answer), and a plan is carried out as
/// ordinary commands sent one after another down the daemon's own request path, exactly as
/// a client would send them; then one summary line and one kept undo point, which undo
/// puts back. Shared by the socket's voice requests and the voice front ends.
///
/// Everything but `spotlight` blocks its caller and sends requests that may wait for the
/// main thread, so it is never called there. The undo point's lock is a plain mutex held
/// only to store or take the point, never with the model lock.
class VoiceExecutor : public std::enable_shared_from_this<VoiceExecutor> {
  public:
    /// A sentence the grammar does not know, on a system too old for the language model.
    static constexpr const char* olderSystem = "Voice commands are not available on this system";
    struct Interpretation {
        VoicePlan plan;
        VoiceSource source = VoiceSource::grammar;
    };
    /// Why a text gave no plan: a plan error shown as it is, or the language model's failure.
    struct Error {
        std::variant<VoicePlan::PlanError, VoiceInterpreter::Error> reason;
        const std::string& description() const;
    };

    static constexpr double spotlightDelay = 0.18;
    static constexpr double closeWait = 0.8;
    static constexpr double reconcileAfterUndo = 0.35;
    static constexpr const char* separator = " \u00b7 ";
    static constexpr const char* undoPointName = "Before voice command";

    /// Where the plans come from and where the flashes run.
    struct Services {
        platform::Runtime& runtime;
        platform::LanguageModel* languageModel;
        SystemVersion systemVersion;
        InstalledApps& installedApps;
        InputTrace& trace;
        bool headless = true;
    };

    /// What `services` refers to outlives the executor.
    VoiceExecutor(VoiceDesk desk, Services services);

    Result<Interpretation, Error> interpretVoice(const std::string& text);
    /// Does not store the undo point: the caller does, when the outcome has one.
    VoiceOutcome performVoice(const VoicePlan& plan);
    /// Closes the windows the command opened (waiting 0.8 s for them when there were any)
    /// and puts the layout back. The request path's refusal text, with nothing changed, while
    /// it refuses model commands (a hand-off). The caller has taken the point already.
    std::optional<std::string> undoVoice(const VoiceUndo& undo);
    /// Flashes the window 0.18 s from now on the main thread, where it is shown then; nothing
    /// when headless or without a highlight. Returns at once.
    void spotlight(uint32_t windowID);

    /// The one kept undo point: a new one replaces the old; taking it clears it.
    void storeUndo(VoiceUndo undo);
    std::optional<VoiceUndo> takeUndo();
    bool hasUndo();

    /// Tests change the model and the release between requests.
    Services& services() { return services_; }

    /// The one highlight of the process, made by the interface start-up. Main thread.
    void useHighlight(std::shared_ptr<WindowHighlight> highlight);
    WindowHighlight* highlight() const { return highlight_.get(); }

    static bool isUndoable(VoicePlan::Action action);
    /// A copy of the daemon's model taken under its lock.
    OrvaneState stateCopy() { return desk_.state(); }

  private:
    std::optional<SavedWorkspaceSnapshot> undoSnapshot(const OrvaneState& state) const;
    IPCResponse send(OrvaneCommand command);
    /// The app pins back as they were, through the request path, leaving the windows where
    /// the snapshot put them.
    void restorePins(const std::vector<AppWorkspacePin>& pins);

    VoiceDesk desk_;
    Services services_;
    std::shared_ptr<WindowHighlight> highlight_;

    std::mutex voiceUndoLock_;
    std::optional<VoiceUndo> lastVoiceUndo_;
};

}  // namespace orvane
