#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Runtime.h"
#include "SpeechModelLibrary.h"
#include "Support/Result.h"

namespace orvane {

/// The single owner of the second recogniser's model: prepares it (download and load) on
/// demand, reports how far it got, and transcribes whole takes, favouring a list of names.
///
/// One caller at a time: every operation runs on the engine's own serial queue, and its
/// answer comes there. The library's slow work (download and load) runs on a global queue
/// meanwhile, so callers get in between: transcription fails at once during a download,
/// waits for a running load, and never starts a download itself; every caller of `prepare`
/// waits for the one preparation that runs. Made through `make`; queued work holds it
/// weakly. The library and runtime outlive it.
class ParakeetEngine : public std::enable_shared_from_this<ParakeetEngine> {
  public:
    struct Status {
        enum class Kind { notInstalled, downloading, loading, ready, failed };
        Kind kind = Kind::notInstalled;
        /// `downloading`: 0 to 1, only rising.
        double fraction = 0;
        /// `failed`: the failure's description.
        std::string message;

        static Status notInstalled() { return {}; }
        static Status downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
        static Status loading() { return {Kind::loading, 0, {}}; }
        static Status ready() { return {Kind::ready, 0, {}}; }
        static Status failed(std::string message) { return {Kind::failed, 0, std::move(message)}; }
        bool operator==(const Status&) const = default;
    };
    using Observer = std::function<void(const Status&)>;
    /// What a transcription fails with when no loaded recogniser can be had without a
    /// download; callers never show it.
    static constexpr const char* unavailable = "unavailable";

    static std::shared_ptr<ParakeetEngine> make(platform::SpeechModelLibrary& library,
                                                platform::Runtime& runtime);
    /// Whether both model sets are complete on disk (looks at files only); false without a
    /// library.
    static bool bothModelSetsOnDisk(platform::SpeechModelLibrary* library);

    /// The last reported status; any thread.
    Status status() const;
    /// Appends an observer, told of every status in order on the engine's queue; then, in the
    /// same turn, `current` gets the status as it is, so nothing is missed in between.
    void addObserver(Observer observer, Observer current = {});
    /// Makes sure the recogniser is loaded, downloading the model first when needed. `done`
    /// gets the preparation's error, on the engine's queue.
    void prepare(std::function<void(Result<void, std::string>)> done);
    /// The text of 16 kHz mono samples as the library gives it, favouring `vocabulary` when
    /// not empty. Fails with `unavailable` or the library's error.
    void transcribe(std::vector<float> samples, std::vector<std::string> vocabulary,
                    std::function<void(Result<std::string, std::string>)> done);

    static constexpr platform::SpeechModelLibrary::BoostingSettings boosting{};

    struct Token {};
    ParakeetEngine(Token, platform::SpeechModelLibrary& library, platform::Runtime& runtime);

  private:
    using Done = std::function<void(Result<void, std::string>)>;
    struct Loaded {
        platform::SpeechModelLibrary::Handle recognizer, ctcModels;
    };
    void set(Status status);
    void startPreparation(Done done);
    void progressed(double fraction, double base, double share);
    void prepared(Result<Loaded, std::string> result);
    void transcribeLoaded(const std::vector<float>& samples,
                          const std::vector<std::string>& vocabulary,
                          const std::function<void(Result<std::string, std::string>)>& done);
    Result<platform::SpeechModelLibrary::Handle, std::string> boostingSession(
        const std::vector<std::string>& terms);

    platform::SpeechModelLibrary& library_;
    platform::Runtime& runtime_;
    std::shared_ptr<Scheduler> queue_;

    mutable std::mutex statusLock_;
    Status status_;  ///< written on the queue, read anywhere, under `statusLock_`

    // The queue's own.
    platform::SpeechModelLibrary::Handle manager_;
    platform::SpeechModelLibrary::Handle ctcModels_;
    std::optional<std::pair<std::vector<std::string>, platform::SpeechModelLibrary::Handle>>
        boosting_;
    /// Set while a preparation runs: everyone waiting for it.
    std::optional<std::vector<Done>> preparing_;
    std::vector<Observer> observers_;
};

}  // namespace orvane
