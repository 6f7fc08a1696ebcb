// The second recogniser's engine over a scripted model library on virtual time: one shared
// preparation, the rising fraction, transcription that never downloads, the one kept
// boosting session; and the recogniser choice with each take's final text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Sim/FakeSpeechModelLibrary.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Voice/ParakeetEngine.h"
#include "Voice/VoiceRecognizerChoice.h"

namespace orvane {
namespace {

using Status = ParakeetEngine::Status;
using Library = platform::FakeSpeechModelLibrary;

/// A script of the model library: which sets are on disk, the loads' progress and pace,
/// and the failure of the transcription model's load.
platform::FakeSpeechModelLibrary::Script modelScript(bool onDisk, std::vector<double> progress = {},
                                                     std::vector<double> ctc = {},
                                                     double step = 0.1,
                                                     std::optional<std::string> failure = {}) {
    platform::FakeSpeechModelLibrary::Script s;
    // One flag covers both model sets, so a script made here never has just one of them on disk.
    s.transcriptionOnDisk = s.ctcOnDisk = onDisk;
    s.transcriptionProgress = std::move(progress);
    s.ctcProgress = std::move(ctc);
    s.stepSeconds = step;
    s.transcriptionFailure = std::move(failure);
    return s;
}

// The order of the members matters: the library and the engine both use the runtime, so it is
// declared first and destroyed last. `reported` collects the statuses in the order the observer
// hears them.
struct Parakeet : ::testing::Test {
    platform::ManualRuntime runtime;
    Library library{runtime};
    std::shared_ptr<ParakeetEngine> engine = ParakeetEngine::make(library, runtime);
    std::vector<Status> reported;

    // Adding the observer reports nothing by itself: the lists expected below start with the first
    // change, not with the status at the start.
    Parakeet() {
        engine->addObserver([this](const Status& s) { reported.push_back(s); });
        runtime.drain();
    }
    // Starts from the current script, so settings from earlier calls in the same test stay in
    // force unless `change` overwrites them.
    void script(const std::function<void(Library::Script&)>& change) {
        auto s = library.script();
        change(s);
        library.setScript(s);
    }
    // The caller and the callback share the result, so a late answer still has somewhere to go. An
    // empty optional means no answer yet, which is different from an answer that holds an error.
    std::shared_ptr<std::optional<Result<void, std::string>>> prepare() {
        auto out = std::make_shared<std::optional<Result<void, std::string>>>();
        engine->prepare([out](Result<void, std::string> r) { *out = r; });
        return out;
    }
    // Works like prepare(), but the answer carries text. Reading it takes three dereferences, as
    // in `***heard`: the shared pointer, the optional, then the Result.
    std::shared_ptr<std::optional<Result<std::string, std::string>>> transcribe(
        std::vector<std::string> vocabulary = {}) {
        auto out = std::make_shared<std::optional<Result<std::string, std::string>>>();
        engine->transcribe(std::vector<float>(8000, 0.1f), std::move(vocabulary),
                           [out](Result<std::string, std::string> r) { *out = r; });
        return out;
    }
};

TEST_F(Parakeet, TwoPreparationsShareOneLoadAndOneFailure) {
    script([](Library::Script& s) { s.transcriptionFailure = "The disk is full"; });
    auto first = prepare();
    // Asked for before any virtual time has passed, so the first load is still under way and the
    // second request joins it. Both get its error, and the statuses are reported once rather than
    // once per caller.
    auto second = prepare();
    runtime.advance(2);
    ASSERT_TRUE(*first && *second);
    EXPECT_EQ((*first)->error(), "The disk is full");
    EXPECT_EQ((*second)->error(), "The disk is full");
    EXPECT_EQ(library.counts().transcriptionLoads, 1);
    EXPECT_EQ(reported,
              (std::vector<Status>{Status::downloading(0), Status::failed("The disk is full")}));

    // The next preparation runs the load again from its first step, and succeeds.
    script([](Library::Script& s) { s.transcriptionFailure.reset(); });
    auto third = prepare();
    auto fourth = prepare();
    runtime.advance(2);
    ASSERT_TRUE(*third && *fourth);
    EXPECT_TRUE((*third)->ok() && (*fourth)->ok());
    EXPECT_EQ(library.counts().transcriptionLoads, 2);
    EXPECT_EQ(engine->status(), Status::ready());
    // The engine is ready now, so this one succeeds without another load and the count stays at 2.
    auto again = prepare();
    runtime.advance(1);
    EXPECT_TRUE(*again && (*again)->ok());
    EXPECT_EQ(library.counts().transcriptionLoads, 2) << "a loaded recogniser is kept";
}

TEST_F(Parakeet, TheFractionOnlyRisesAcrossBothModels) {
    script([](Library::Script& s) {
        // The first model fills 0 to 0.9 of the total and the second the rest. 0.5 gives 0.45; 0.3
        // would give 0.27, a step back, and is dropped, as is the NaN. The second model's 0 stands
        // for 0.9 and its 1 for 1. Equal values are not reported twice, so 0.9 appears once.
        s.transcriptionProgress = {0.5, 0.3, std::numeric_limits<double>::quiet_NaN()};
        s.ctcProgress = {0, 1};
    });
    auto prepared = prepare();
    runtime.advance(5);
    ASSERT_TRUE(*prepared && (*prepared)->ok());
    EXPECT_EQ(reported, (std::vector<Status>{Status::downloading(0), Status::downloading(0.45),
                                             Status::downloading(0.9), Status::downloading(1),
                                             Status::ready()}));

    // With both model sets on disk the load reports no download at all.
    Library onDisk{runtime};
    // Both loads have a progress step of 0.5 scripted, yet `seen` holds no fraction: with the
    // files on disk the status is just loading, then ready.
    onDisk.setScript(modelScript(true, {0.5}, {0.5}));
    auto loader = ParakeetEngine::make(onDisk, runtime);
    std::vector<Status> seen;
    loader->addObserver([&](const Status& s) { seen.push_back(s); });
    loader->prepare([](Result<void, std::string>) {});
    runtime.advance(5);
    EXPECT_EQ(seen, (std::vector<Status>{Status::loading(), Status::ready()}));
}

TEST_F(Parakeet, TranscriptionNeverDownloadsButWaitsForALoad) {
    script([](Library::Script& s) { s.transcript.text = " switch to dev"; });
    auto missing = transcribe();
    runtime.advance(1);
    ASSERT_TRUE(*missing);
    EXPECT_EQ((*missing)->error(), ParakeetEngine::unavailable);
    EXPECT_EQ(library.counts().transcriptionLoads, 0) << "nothing is downloaded for a take";

    script([](Library::Script& s) { s.transcriptionProgress = {0.2, 0.4, 0.6}; });
    auto downloading = prepare();
    // Stops partway through the load; the next line makes sure the download is still running
    // before the take is tried.
    runtime.advance(0.15);
    ASSERT_EQ(engine->status().kind, Status::Kind::downloading);
    auto during = transcribe();
    // Runs the queued turns without moving the clock, so an answer here means the take did not
    // wait for the download.
    runtime.drain();
    ASSERT_TRUE(*during) << "a transcription fails at once during a download";
    EXPECT_EQ((*during)->error(), ParakeetEngine::unavailable);
    // The refused take leaves the running preparation alone, which still finishes well.
    runtime.advance(2);
    ASSERT_TRUE(*downloading && (*downloading)->ok());

    // Models on disk: a take loads them on demand, and one during the load waits for it.
    Library onDisk{runtime};
    onDisk.setScript(modelScript(true));
    auto loader = ParakeetEngine::make(onDisk, runtime);
    auto firstTake = std::make_shared<std::optional<Result<std::string, std::string>>>();
    auto secondTake = std::make_shared<std::optional<Result<std::string, std::string>>>();
    // This local hides the fixture's script() helper, which would change `library` and not
    // `onDisk`.
    auto script = onDisk.script();
    script.transcript.text = " switch to dev";
    onDisk.setScript(script);
    loader->transcribe({}, {}, [=](Result<std::string, std::string> r) { *firstTake = r; });
    // Half of the script's 0.1 s step, so the load begun by the first take is still going when the
    // second arrives.
    runtime.advance(0.05);
    EXPECT_EQ(loader->status(), Status::loading());
    loader->transcribe({}, {}, [=](Result<std::string, std::string> r) { *secondTake = r; });
    runtime.advance(2);
    ASSERT_TRUE(*firstTake && *secondTake);
    EXPECT_EQ(**firstTake, std::string(" switch to dev")) << "given as the library gives it";
    EXPECT_EQ(**secondTake, std::string(" switch to dev"));
    // Both takes were answered, yet the models were loaded once: the second take joined the first
    // one's load.
    EXPECT_EQ(onDisk.counts().transcriptionLoads, 1);
}

TEST_F(Parakeet, OneBoostingSessionIsKeptForTheExactTermList) {
    script([](Library::Script& s) {
        s.transcript = {"switch to deaf", {{"deaf", 1, 0.5, 0.8, 0.4}}};
        s.rescored = "switch to Dev";
    });
    prepare();
    runtime.advance(2);
    // The same two terms in another order count as a different list.
    const std::vector<std::string> a{"Dev", "Main"}, b{"Main", "Dev"};
    // Each of the three takes needs a new session: B replaces A, so the second A has to be built
    // again. That makes 3.
    for (const auto& terms : {a, b, a}) {
        auto heard = transcribe(terms);
        runtime.drain();
        ASSERT_TRUE(*heard && (*heard)->ok());
        EXPECT_EQ(***heard, "switch to Dev");
    }
    EXPECT_EQ(library.counts().sessions, 3);
    // The last session above was made for A, so these three takes reuse it. Each is drained before
    // the next begins.
    for (int i = 0; i < 3; ++i) {
        auto heard = transcribe(a);
        runtime.drain();
    }
    EXPECT_EQ(library.counts().sessions, 3) << "A, A, A keeps the one session of A";

    // Without timings, or without terms, nothing is rescored.
    script([](Library::Script& s) { s.transcript.timings.clear(); });
    // The kept session belongs to A, so rescoring with B would have made a fourth. The count stays
    // at 3 because a transcript without timings never gets that far.
    auto plain = transcribe(b);
    runtime.drain();
    EXPECT_EQ(***plain, "switch to deaf");
    EXPECT_EQ(library.counts().sessions, 3);
}

// Adds what the recogniser choice needs on top of the engine: a desktop that holds the
// preferences, and a vocabulary with the workspace names.
struct Choice : Parakeet {
    platform::SimDesktop desktop{runtime};
    VoiceVocabulary vocabulary{
        {"Main", "Dev"}, {}, {}, {}, [](const std::string&) { return false; }};
    // The outer optional tells whether the callback ran, the inner one whether it brought a text.
    // The callback writes to the local `out` by reference, so it has to run within the 2 virtual
    // seconds before the return.
    std::optional<std::optional<std::string>> final(VoiceRecognizer recognizer, std::string live,
                                                    std::size_t samples,
                                                    double* elapsed = nullptr) {
        std::optional<std::optional<std::string>> out;
        VoiceRecognizerChoice::finalText(
            recognizer, engine.get(), live, std::vector<float>(samples, 0.1f), vocabulary,
            [elapsed](double seconds) {
                if (elapsed) *elapsed = seconds;
            },
            runtime, [&](std::optional<std::string> text) { out = text; });
        runtime.advance(2);
        return out;
    }
};

TEST_F(Choice, TheStoredChoiceAndItsDefault) {
    using R = VoiceRecognizer;
    // Passing no value clears the preference, so each case starts without the one stored before
    // it.
    auto store = [&](std::optional<std::string> raw) {
        desktop.set(platform::Preferences::ownDomain, voiceRecognizerPreference,
                    raw ? std::optional<platform::PlistValue>(*raw) : std::nullopt);
    };
    struct Case {
        std::optional<std::string> stored;
        bool onDisk;
        R expected;
    };
    // Unknown values, among them "Parakeet" with a capital, count as nothing stored: the models on
    // disk then decide, parakeet with them and apple without. A known value wins either way:
    // parakeetOnly holds without models, and apple holds with them.
    for (const auto& c : std::vector<Case>{{std::nullopt, false, R::apple},
                                           {std::nullopt, true, R::parakeet},
                                           {"Parakeet", false, R::apple},
                                           {"whisper", true, R::parakeet},
                                           {"parakeetOnly", false, R::parakeetOnly},
                                           {"apple", true, R::apple}}) {
        store(c.stored);
        library.setScript(modelScript(c.onDisk));
        EXPECT_EQ(VoiceRecognizerChoice::current(desktop, &library), c.expected)
            << c.stored.value_or("(none)");
    }
    store(std::nullopt);
    // Without a library there are no models to find, so the default is apple.
    EXPECT_EQ(VoiceRecognizerChoice::current(desktop, nullptr), R::apple);
    EXPECT_FALSE(desktop.get(platform::Preferences::ownDomain, voiceRecognizerPreference))
        << "the default is never written back";
    VoiceRecognizerChoice::setCurrent(desktop, R::parakeetOnly);
    EXPECT_EQ(*desktop.get(platform::Preferences::ownDomain, voiceRecognizerPreference)->string(),
              "parakeetOnly");
}

TEST_F(Choice, FinalTextsAndTheirFallbacks) {
    using R = VoiceRecognizer;
    // The live recogniser's text, repaired, is the answer of `apple`.
    EXPECT_EQ(final(R::apple, "save the slayout", 100000),
              std::optional<std::string>("save this layout"));
    // Too short for the engine: the live text, or the empty text without one.
    EXPECT_EQ(final(R::parakeetOnly, "ignored", 3999), std::optional<std::string>(""));
    // The engine fails (no model): none for parakeetOnly, the live text for parakeet.
    EXPECT_EQ(final(R::parakeetOnly, "ignored", 4000),
              std::make_optional(std::optional<std::string>()));
    // 4000 samples are the fewest that reach the engine; 3999 above were too short. The models are
    // not on disk, so the engine fails and the live text stands in.
    EXPECT_EQ(final(R::parakeet, "switch to dev", 4000),
              std::optional<std::string>("switch to dev"));

    // No test step prepares the engine: with the models on disk, the take itself loads them while
    // final() advances the clock.
    script([](Library::Script& s) {
        s.transcriptionOnDisk = s.ctcOnDisk = true;
        s.transcript.text = " \n ";
    });
    EXPECT_EQ(final(R::parakeet, "tidy", 16000), std::optional<std::string>("tidy"))
        << "a blank transcription falls back to the live text";
    // The engine did answer here, so the result is an empty text, unlike the absent text after a
    // failure.
    EXPECT_EQ(final(R::parakeetOnly, "tidy", 16000), std::optional<std::string>(""));

    // The engine's text gets the same repair as the live one, "the slayout" becoming "this
    // layout", and its leading space is kept.
    script([](Library::Script& s) { s.transcript.text = " save the slayout"; });
    // Starts below zero, so the check at the end fails if the elapsed time is never reported.
    double elapsed = -1;
    EXPECT_EQ(final(R::parakeet, "tidy", 16000, &elapsed),
              std::optional<std::string>(" save this layout"));
    EXPECT_GE(elapsed, 0);
}

}  // namespace
}  // namespace orvane
