/*
 * Loads a speech recogniser and a second, CTC model set in the background and turns samples into
 * text with them. Public calls hop to the serial queue, where the handles, waiters and observers
 * are touched without a lock; only the status has one, for readers elsewhere. A preparation goes
 * from `prepare` through `startPreparation` to a global queue and comes back through `progressed`
 * and `prepared`. `transcribe` uses the loaded recogniser or joins that path first, then rescores
 * the text when names are given.
 */
#include "Voice/ParakeetEngine.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using Library = platform::SpeechModelLibrary;

std::shared_ptr<ParakeetEngine> ParakeetEngine::make(Library& library, platform::Runtime& runtime) {
    return std::make_shared<ParakeetEngine>(Token{}, library, runtime);
}

ParakeetEngine::ParakeetEngine(Token, Library& library, platform::Runtime& runtime)
    : library_(library),
      runtime_(runtime),
      queue_(runtime.serialQueue("com.kelvora.orvane.parakeet", QualityOfService::userInitiated)) {}

bool ParakeetEngine::bothModelSetsOnDisk(Library* library) {
    return library && library->transcriptionModelsOnDisk() && library->ctcModelsOnDisk();
}

ParakeetEngine::Status ParakeetEngine::status() const {
    std::lock_guard lock(statusLock_);
    return status_;
}

// Runs on the queue. The lock is released before the observers are called, because an observer
// that asks for `status()` would otherwise lock the same non-recursive mutex twice.
void ParakeetEngine::set(Status status) {
    {
        std::lock_guard lock(statusLock_);
        status_ = status;
    }
    // A copy: an observer may add another.
    const auto observers = observers_;
    for (const auto& observer : observers) observer(status);
}

void ParakeetEngine::addObserver(Observer observer, Observer current) {
    queue_->async(
        [weak = weak_from_this(), observer = std::move(observer), current = std::move(current)] {
            auto self = weak.lock();
            if (!self) return;
            self->observers_.push_back(observer);
            if (current) current(self->status());
        });
}

// Three cases: already loaded answers at once, a running preparation takes `done` as one more
// waiter, and otherwise a new one starts. If the engine is gone by the time the queue gets here,
// `done` is never called.
void ParakeetEngine::prepare(Done done) {
    queue_->async([weak = weak_from_this(), done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        if (self->manager_) {
            if (done) done({});
            return;
        }
        if (self->preparing_) {
            self->preparing_->push_back(std::move(done));
            return;
        }
        self->startPreparation(std::move(done));
    });
}

void ParakeetEngine::startPreparation(Done done) {
    // Set before the work starts, so a later `prepare` joins this run instead of loading twice.
    preparing_ = std::vector<Done>{std::move(done)};
    const bool needsDownload = !bothModelSetsOnDisk(&library_);
    set(needsDownload ? Status::downloading(0) : Status::loading());
    std::weak_ptr<ParakeetEngine> weak = weak_from_this();
    // Makes the progress callback for one stage, which covers `share` of the whole bar starting at
    // `base`. It hops to the queue because the library reports from outside it, and it stays
    // silent when both sets are on disk, as the status is then `loading`.
    auto report = [weak, needsDownload](double base, double share) {
        return [weak, needsDownload, base, share](double fraction) {
            if (!needsDownload) return;
            auto self = weak.lock();
            if (!self) return;
            self->queue_->async([weak, fraction, base, share] {
                if (auto engine = weak.lock()) engine->progressed(fraction, base, share);
            });
        };
    };
    // The library blocks while it works: off the queue, so that other callers get in.
    runtime_.globalQueue(QualityOfService::userInitiated)
        .async([weak, &library = library_, transcription = report(0, 0.9), ctc = report(0.9, 0.1)] {
            // Carries the outcome back to the queue, where the handles may be written. The first
            // stage that fails ends the run, so handles from earlier stages are dropped and never
            // stored.
            auto finish = [weak](Result<Loaded, std::string> result) {
                auto self = weak.lock();
                if (!self) return;
                self->queue_->async([weak, result = std::move(result)]() mutable {
                    if (auto engine = weak.lock()) engine->prepared(std::move(result));
                });
            };
            auto models = library.loadTranscriptionModels(transcription);
            if (!models) return finish(Failure{models.error()});
            auto ctcModels = library.loadCTCModels(ctc);
            if (!ctcModels) return finish(Failure{ctcModels.error()});
            auto recognizer = library.makeRecognizer(*models);
            if (!recognizer) return finish(Failure{recognizer.error()});
            finish(Loaded{*recognizer, *ctcModels});
        });
}

// Maps a stage's own fraction onto the whole: half of the first stage gives 0 + 0.9 * 0.5 = 0.45,
// half of the second 0.9 + 0.1 * 0.5 = 0.95. NaN counts as 0. Equal or lower values are dropped,
// and so is a report that arrives after the download status has ended.
void ParakeetEngine::progressed(double fraction, double base, double share) {
    double p = base + share * fraction;
    if (std::isnan(p)) p = 0;
    p = std::clamp(p, 0.0, 1.0);
    const Status now = status();
    if (now.kind == Status::Kind::downloading && now.fraction < p) set(Status::downloading(p));
}

void ParakeetEngine::prepared(Result<Loaded, std::string> result) {
    // The waiters are taken out and `preparing_` cleared before any callback runs, so a `prepare`
    // queued after a failure starts a new attempt rather than joining a finished one.
    auto waiting = std::move(preparing_).value_or(std::vector<Done>{});
    preparing_.reset();
    Result<void, std::string> outcome;
    if (result) {
        // Stored before the waiters are called: a waiting `transcribe` looks for `manager_` as
        // soon as it is told of success.
        manager_ = result->recognizer;
        ctcModels_ = result->ctcModels;
        set(Status::ready());
    } else {
        set(Status::failed(result.error()));
        outcome = Failure{result.error()};
    }
    for (auto& done : waiting)
        if (done) done(outcome);
}

void ParakeetEngine::transcribe(std::vector<float> samples, std::vector<std::string> vocabulary,
                                std::function<void(Result<std::string, std::string>)> done) {
    queue_->async([weak = weak_from_this(), samples = std::move(samples),
                   vocabulary = std::move(vocabulary), done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        if (self->status().kind == Status::Kind::downloading)
            return done(Failure{std::string(unavailable)});
        if (self->manager_) return self->transcribeLoaded(samples, vocabulary, done);
        // With no preparation running, both sets must be on disk, since `prepare` would otherwise
        // begin a download.
        if (!self->preparing_ && !bothModelSetsOnDisk(&self->library_))
            return done(Failure{std::string(unavailable)});
        // Waits for the running load, or loads from disk; never downloads.
        self->prepare([weak, samples = std::move(samples), vocabulary = std::move(vocabulary),
                       done](Result<void, std::string> prepared) {
            auto engine = weak.lock();
            if (!engine) return;
            if (!prepared) return done(Failure{prepared.error()});
            if (!engine->manager_) return done(Failure{std::string(unavailable)});
            engine->transcribeLoaded(samples, vocabulary, done);
        });
    });
}

// Runs on the queue and needs `manager_` set. Without names or word timings the plain text is the
// answer. A failure to build the session is reported, while a failed rescoring falls back to the
// plain text.
void ParakeetEngine::transcribeLoaded(
    const std::vector<float>& samples, const std::vector<std::string>& vocabulary,
    const std::function<void(Result<std::string, std::string>)>& done) {
    auto transcript = library_.transcribe(manager_, samples);
    if (!transcript) return done(Failure{transcript.error()});
    if (vocabulary.empty() || transcript->timings.empty()) return done(transcript->text);
    auto session = boostingSession(vocabulary);
    if (!session) return done(Failure{session.error()});
    if (!*session) return done(transcript->text);
    auto rescored = library_.rescore(*session, *transcript, samples);
    done(rescored ? *rescored : transcript->text);
}

Result<Library::Handle, std::string> ParakeetEngine::boostingSession(
    const std::vector<std::string>& terms) {
    // Only the session for the last list is kept. The comparison includes order, so the same names
    // in another order build a new one.
    if (boosting_ && boosting_->first == terms) return boosting_->second;
    // An empty handle is no error: the caller then answers with the plain text.
    if (!ctcModels_) return Library::Handle{};
    auto session = library_.makeBoostingSession(terms, boosting, ctcModels_);
    if (!session) return Failure{session.error()};
    boosting_.emplace(terms, *session);
    return *session;
}

}  // namespace orvane
