/*
 * Drives a spoken command from key event to panel message. A session begins with a fresh
 * transcriber; at its end the live text and samples go to the recogniser, and the final text is
 * performed, or just described for a microphone test, while a recording take is saved instead.
 * Slow work runs on background queues and hops back to the main queue, where the session fields
 * change. `transcriber_` identifies the current session: late callbacks compare themselves with it
 * and drop out when it has changed. `handsFree_` and `testing_` must be set before a session
 * begins.
 */
#include "Voice/VoiceController.h"

#include <cctype>
#include <cstdio>

#include "Voice/VoiceRecognizerChoice.h"

namespace orvane {

namespace {

// Text of nothing but spaces and tabs gives an empty string; a newline would stay. For "  go
// left\t" the first kept index is 2 and the last 8, so 7 characters remain.
std::string trimmingSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::shared_ptr<VoiceController> VoiceController::make(Services services) {
    auto controller = std::make_shared<VoiceController>(Token{}, std::move(services));
    // The callbacks are wired here and not in the constructor because the weak pointer needs the
    // finished shared one. A strong capture would make a cycle, since the controller owns the
    // panel and the hotkey that store them.
    std::weak_ptr<VoiceController> weak = controller;
    controller->hud_.onUndo = [weak] {
        if (auto self = weak.lock()) self->undo();
    };
    controller->hotkey_ =
        VoiceHotkey::make(controller->services_.monitors, controller->services_.runtime,
                          controller->services_.preferences, [weak](VoiceHotkey::Event event) {
                              if (auto self = weak.lock()) self->handle(event);
                          });
    // True also between the takes of a recording, when `listening_` is false but a cancel still
    // has to end it.
    controller->hotkey_->keepWatching = [weak] {
        auto self = weak.lock();
        return self && (self->listening_ || self->recordingIndex_);
    };
    return controller;
}

// `services_` is declared first, so the panel and the queue are built from the member and not from
// the moved-from argument.
VoiceController::VoiceController(Token, Services services)
    : services_(std::move(services)),
      hud_(services_.overlays, services_.displays),
      work_(services_.runtime.serialQueue("com.kelvora.orvane.voice",
                                          QualityOfService::userInitiated)) {}

VoiceController::~VoiceController() {
    if (sessionTimer_) sessionTimer_->cancel();
    if (transcriber_) transcriber_->cancel();
}

void VoiceController::onMain(std::function<void(VoiceController&)> work) {
    services_.runtime.mainQueue().async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

VoiceRecognizer VoiceController::currentRecognizer() {
    return VoiceRecognizerChoice::current(services_.preferences, services_.models);
}

void VoiceController::start() {
    hotkey_->start();
    // Warms the vocabulary builder and the installed-applications list before the first
    // session.
    services_.runtime.globalQueue(QualityOfService::utility)
        .async([executor = services_.executor, &apps = services_.installedApps] {
            (void)apps.vocabulary(executor->stateCopy());
        });
    if (!services_.engine) return;
    std::weak_ptr<VoiceController> weak = weak_from_this();
    // Copies the status and sends it to the main queue, where `parakeetChanged` may touch the
    // fields. The same function fills both observer arguments.
    auto forward = [weak, &runtime = services_.runtime](const ParakeetEngine::Status& status) {
        runtime.mainQueue().async([weak, status] {
            if (auto self = weak.lock()) self->parakeetChanged(status);
        });
    };
    services_.engine->addObserver(forward, forward);
    // Nothing is downloaded at start: only models already on disk are loaded.
    if (VoiceHotkey::currentTrigger(services_.preferences) != VoiceTrigger::off &&
        currentRecognizer() != VoiceRecognizer::apple &&
        ParakeetEngine::bothModelSetsOnDisk(services_.models))
        services_.engine->prepare([](Result<void, std::string>) {});
}

void VoiceController::stop() {
    hotkey_->stop();
    cancelListening();
}

void VoiceController::handle(VoiceHotkey::Event event) {
    services_.hearing.trace.log([&] {
        return "voice event " + std::string(VoiceHotkey::name(event)) +
               " listening=" + (listening_ ? "true" : "false");
    });
    using E = VoiceHotkey::Event;
    switch (event) {
        case E::holdBegan:
            if (listening_) return;
            // Clears what an earlier hands-free session left behind; otherwise releasing the key
            // would not end this one.
            handsFree_ = false;
            beginListening();
            return;
        case E::holdEnded:
            // Releasing the key must not end a hands-free session, which waits for a double tap,
            // its timer or a cancel.
            if (!listening_ || handsFree_) return;
            finishListening();
            return;
        case E::doubleTapped:
            // A double tap during a held session matches neither branch and changes nothing.
            if (!listening_) {
                if (onDoubleTap) onDoubleTap();
            } else if (handsFree_) {
                finishListening();
            }
            return;
        case E::cancelled:
            if (listening_) {
                cancelListening();
                hud_.hide(0);
            }
            // `listening_` has been cleared above by now, so one cancel during a take ends both
            // the take and the recording.
            if (recordingIndex_ && !listening_) {
                recordingIndex_.reset();
                hud_.hide(0);
            }
            return;
    }
}

void VoiceController::listenHandsFree() {
    if (listening_) return;
    // Set first because `beginListening` reads it to decide whether to arm the 60 second timer.
    handsFree_ = true;
    beginListening();
    hotkey_->watchOtherInput();
    hotkey_->stopWatchingOtherInputSoon(1.0);
}

void VoiceController::testMicrophone() {
    // A test would take over the transcriber or the panel, so it is refused while a session
    // listens or a recording waits for its next take.
    if (listening_ || recordingIndex_) {
        hud_.show(VoiceHUD::Phase::failed("Finish the current session first."));
        return;
    }
    handsFree_ = true;
    // Shortens the timer from 60 to 6 seconds, picks the prompt text and later keeps the command
    // from being performed.
    testing_ = true;
    beginListening();
    hotkey_->watchOtherInput();
    hotkey_->stopWatchingOtherInputSoon(1.0);
}

// Makes the new session current on the main thread, then starts it in the background. A key
// release that arrives before the start has finished already finds `listening_` and `transcriber_`
// set.
void VoiceController::beginListening() {
    listening_ = true;
    // During a recording the panel holds the phrase to read, which the listening text must not
    // cover.
    if (!recordingIndex_)
        hud_.show(VoiceHUD::Phase::listening(
            testing_ ? "Say a command \u00B7 6 seconds \u00B7 Esc cancels" : ""));
    // There is no on-device language model to prewarm on this system.
    const VoiceRecognizer recognizer = currentRecognizer();
    auto session = VoiceTranscriber::make(services_.hearing, recognizer);
    transcriber_ = session;
    // Kept for the final text: changing the preference while someone speaks must not send this
    // audio to another recogniser.
    transcriberRecognizer_ = recognizer;
    if (sessionTimer_) sessionTimer_->cancel();
    sessionTimer_.reset();
    std::weak_ptr<VoiceController> weak = weak_from_this();
    std::weak_ptr<VoiceTranscriber> weakSession = session;
    // A held key bounds its own session and gets no timer. When the timer fires, the session
    // finishes normally with what was heard so far.
    if (handsFree_)
        sessionTimer_ = services_.runtime.mainQueue().asyncAfter(
            delayFromSeconds(testing_ ? testSeconds : handsFreeSeconds), [weak, weakSession] {
                auto self = weak.lock();
                auto running = weakSession.lock();
                // Keeps a timer that was already due from ending a session begun after its own.
                if (self && running && self->transcriber_ == running) self->finishListening();
            });
    services_.runtime.globalQueue(QualityOfService::userInitiated)
        .async([weak, session, executor = services_.executor, &apps = services_.installedApps,
                &runtime = services_.runtime] {
            const VoiceVocabulary vocabulary = apps.vocabulary(executor->stateCopy());
            // Weak, so that callbacks kept by the session do not hold the session itself.
            std::weak_ptr<VoiceTranscriber> current = session;
            auto isCurrent = [current](VoiceController& self) {
                auto running = current.lock();
                return running && self.transcriber_ == running;
            };
            session->start(
                vocabulary.terms(),
                [weak, isCurrent, &runtime](const std::string& text) {
                    runtime.mainQueue().async([weak, isCurrent, text] {
                        auto self = weak.lock();
                        // Partial texts can still be queued when a session ends; without this
                        // check one could replace the working or result message.
                        if (self && isCurrent(*self) && !self->recordingIndex_)
                            self->hud_.show(VoiceHUD::Phase::listening(text));
                    });
                },
                [weak, isCurrent, &runtime](Result<void, VoiceTranscriber::Error> started) {
                    if (started) return;
                    runtime.mainQueue().async([weak, isCurrent, error = started.error()] {
                        auto self = weak.lock();
                        if (!self || !isCurrent(*self)) return;
                        // Clears the failed session so that the next key press can begin another.
                        // A timer still pending finds no matching transcriber and does nothing.
                        self->listening_ = false;
                        self->testing_ = false;
                        self->transcriber_.reset();
                        self->hud_.show(VoiceHUD::Phase::failed(error.description));
                    });
                });
        });
}

void VoiceController::finishListening() {
    // A key release after the timer has already finished the session ends here.
    if (!transcriber_) return;
    listening_ = false;
    // Moving the session out makes its queued partial texts stale at once. The pointer captured
    // below keeps it alive until its samples have been read.
    auto session = std::move(transcriber_);
    transcriber_.reset();
    if (sessionTimer_) sessionTimer_->cancel();
    sessionTimer_.reset();
    hud_.show(VoiceHUD::Phase::working(trimmingSpacesAndTabs(session->text())));
    VoiceVocabulary vocabulary =
        services_.installedApps.vocabulary(services_.executor->stateCopy());
    const bool wasTesting = testing_;
    // Fixed now, because a cancel can clear `recordingIndex_` before the callback arrives. A test
    // gives no take.
    const std::optional<std::size_t> take = wasTesting ? std::nullopt : recordingIndex_;
    testing_ = false;
    const VoiceRecognizer recognizer = transcriberRecognizer_;
    session->finish([weak = weak_from_this(), session, recognizer, wasTesting, take,
                     vocabulary = std::move(vocabulary),
                     &runtime = services_.runtime](std::string live) mutable {
        runtime.mainQueue().async([weak, session, recognizer, wasTesting, take,
                                   vocabulary = std::move(vocabulary),
                                   live = std::move(live)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            if (take)
                self->saveRecording(session->recorded(), *take);
            else
                self->ended(session, recognizer, std::move(vocabulary), wasTesting,
                            std::move(live));
        });
    });
}

void VoiceController::ended(std::shared_ptr<VoiceTranscriber> session, VoiceRecognizer recognizer,
                            VoiceVocabulary vocabulary, bool wasTesting, std::string live) {
    std::vector<float> samples = session->recorded();
    // Both must be lacking. A very short recording goes on when there is live text, and a long one
    // goes on without any, as the recogniser may still find words in it.
    if (samples.size() < VoiceRecognizerChoice::minimumSamples && live.empty()) {
        hud_.show(VoiceHUD::Phase::failed("No sound from the microphone"));
        return;
    }
    // Computed before the samples are moved away below. At 16000 samples a second, 40000 samples
    // are logged as 2.5s.
    const double seconds = static_cast<double>(samples.size()) / 16000.0;
    std::weak_ptr<VoiceController> weak = weak_from_this();
    VoiceRecognizerChoice::finalText(
        recognizer, services_.engine.get(), live, std::move(samples), vocabulary,
        [&trace = services_.hearing.trace, seconds](double elapsed) {
            trace.log([&] {
                char line[64];
                std::snprintf(line, sizeof line, "voice audio=%.1fs parakeetMs=%.0f", seconds,
                              elapsed * 1000);
                return std::string(line);
            });
        },
        services_.runtime,
        [weak, wasTesting, &runtime = services_.runtime](std::optional<std::string> text) {
            runtime.mainQueue().async([weak, wasTesting, text = std::move(text)] {
                if (auto self = weak.lock()) self->recognised(text, wasTesting);
            });
        });
}

// No value means that recognition failed, an empty string that it found no words, and the two get
// different messages. While a newer session listens, a failure or a test result is dropped so that
// the panel stays with that session.
void VoiceController::recognised(std::optional<std::string> text, bool wasTesting) {
    if (!text) {
        if (!listening_)
            hud_.show(VoiceHUD::Phase::failed(
                "Parakeet unavailable. Check Recognition in Voice settings."));
        return;
    }
    if (!wasTesting) {
        run(*text);
        return;
    }
    if (listening_) return;
    if (text->empty()) {
        hud_.show(VoiceHUD::Phase::failed("Didn't catch anything"));
        return;
    }
    // A test interprets the words but stops before `performVoice`, so the spoken command changes
    // nothing.
    services_.runtime.globalQueue(QualityOfService::userInitiated)
        .async([weak = weak_from_this(), executor = services_.executor, spoken = *text,
                &runtime = services_.runtime] {
            auto interpreted = executor->interpretVoice(spoken);
            std::string intent = "No matching command";
            if (interpreted) {
                // The enum's value indexes the name table, so both must keep the same order.
                const auto action = static_cast<std::size_t>(interpreted->plan.action);
                intent = "Intent: " + intentWords(voicePlanActionRawValues[action]);
            }
            runtime.mainQueue().async([weak, spoken, intent] {
                if (auto self = weak.lock())
                    self->hud_.show(
                        VoiceHUD::Phase::tested("\u201C" + spoken + "\u201D\n" + intent));
            });
        });
}

std::string VoiceController::intentWords(std::string_view action) {
    std::string words;
    for (std::size_t i = 0; i < action.size(); ++i) {
        const char c = action[i];
        // A space goes in just where a capital follows a small letter, which keeps runs of
        // capitals together: "openURL" gives "open url".
        if (i > 0 && c >= 'A' && c <= 'Z' && action[i - 1] >= 'a' && action[i - 1] <= 'z')
            words += ' ';
        // `tolower` is undefined for negative values other than EOF, hence the cast of a char that
        // may be signed.
        words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return words;
}

void VoiceController::run(const std::string& text) {
    if (text.empty()) {
        hud_.show(VoiceHUD::Phase::failed("Didn't catch anything"));
        return;
    }
    hud_.show(VoiceHUD::Phase::working(text));
    // Execution blocks and its requests may wait for the main thread, so running it there could
    // deadlock.
    services_.runtime.globalQueue(QualityOfService::userInitiated)
        .async([weak = weak_from_this(), executor = services_.executor, text,
                &runtime = services_.runtime] {
            auto interpreted = executor->interpretVoice(text);
            if (!interpreted) {
                runtime.mainQueue().async([weak, description = interpreted.error().description()] {
                    if (auto self = weak.lock())
                        self->hud_.show(VoiceHUD::Phase::failed(description));
                });
                return;
            }
            VoiceOutcome outcome = executor->performVoice(interpreted->plan);
            runtime.mainQueue().async([weak, executor, outcome = std::move(outcome)]() mutable {
                auto self = weak.lock();
                if (!self) return;
                const bool undoable = outcome.undo.has_value();
                // Stored before the panel offers to undo, so a click finds the point. An outcome
                // without one leaves an earlier point as it was.
                if (outcome.undo) executor->storeUndo(std::move(*outcome.undo));
                self->hud_.show(outcome.ok ? VoiceHUD::Phase::done(outcome.summary, undoable)
                                           : VoiceHUD::Phase::failed(outcome.summary));
            });
        });
}

void VoiceController::undo() {
    // Taking the point clears it, so a second click while the first undo runs finds nothing and
    // returns.
    auto point = services_.executor->takeUndo();
    if (!point) return;
    hud_.show(VoiceHUD::Phase::working("Undoing\u2026"));
    // The serial queue runs undos one after another and keeps the wait for closing windows off the
    // main thread.
    work_->async([weak = weak_from_this(), executor = services_.executor, point = std::move(*point),
                  &runtime = services_.runtime] {
        (void)executor->undoVoice(point);
        runtime.mainQueue().async([weak] {
            if (auto self = weak.lock()) self->hud_.show(VoiceHUD::Phase::done("Undone", false));
        });
    });
}

// Drops the session without asking for a final text. The panel is left to the caller: `handle`
// hides it, `stop` does not.
void VoiceController::cancelListening() {
    if (!transcriber_) return;
    listening_ = false;
    testing_ = false;
    if (sessionTimer_) sessionTimer_->cancel();
    sessionTimer_.reset();
    // Emptied before `cancel`, so a callback still on its way no longer matches the current
    // session.
    auto session = std::move(transcriber_);
    transcriber_.reset();
    session->cancel();
}

void VoiceController::showFailure(const std::string& text) {
    hud_.show(VoiceHUD::Phase::failed(text));
}

void VoiceController::useRecognizer(VoiceRecognizer recognizer) {
    VoiceRecognizerChoice::setCurrent(services_.preferences, recognizer);
    // Removes a preparation message that belongs to the previous choice.
    if (showsDownload_) hud_.hide(0);
    if (recognizer == VoiceRecognizer::apple) {
        showsDownload_ = false;
        return;
    }
    if (parakeetStatus_.kind == ParakeetEngine::Status::Kind::ready) return;
    // Set before `prepare`, so that the first status it reports is already shown.
    showsDownload_ = true;
    if (services_.engine) services_.engine->prepare([](Result<void, std::string>) {});
}

std::optional<VoiceHUD::Phase> VoiceController::parakeetPhase(const ParakeetEngine::Status& status,
                                                              VoiceRecognizer current) {
    using K = ParakeetEngine::Status::Kind;
    switch (status.kind) {
        case K::downloading:
            return VoiceHUD::Phase::working(
                "Downloading Parakeet speech model\u2026 " +
                std::to_string(static_cast<int>(status.fraction * 100)) + " %");
        case K::loading:
            return VoiceHUD::Phase::working("Loading Parakeet speech model\u2026");
        case K::ready:
            return VoiceHUD::Phase::done("Parakeet ready: voice commands now use it", false);
        case K::failed:
            return VoiceHUD::Phase::failed(
                current == VoiceRecognizer::parakeetOnly
                    ? "Parakeet unavailable. Choose pocketsphinx in Voice settings."
                    : "Parakeet unavailable. Using pocketsphinx.");
        case K::notInstalled:
            return std::nullopt;
    }
    return std::nullopt;
}

void VoiceController::parakeetChanged(const ParakeetEngine::Status& status) {
    // Kept even when nothing is shown, because `useRecognizer` later reads it to decide whether to
    // prepare the engine.
    parakeetStatus_ = status;
    if (!showsDownload_) return;
    if (auto phase = parakeetPhase(status, currentRecognizer())) hud_.show(*phase);
    // Either status ends the announcement, so later ones stay silent until `useRecognizer` asks
    // for them again.
    if (status.kind == ParakeetEngine::Status::Kind::ready ||
        status.kind == ParakeetEngine::Status::Kind::failed)
        showsDownload_ = false;
}

}  // namespace orvane
