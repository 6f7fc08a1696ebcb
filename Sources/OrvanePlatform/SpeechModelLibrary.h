#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/Result.h"

namespace orvane::platform {

/// The second recogniser's model library: a downloaded transcription model that hears a
/// whole take once the user stopped speaking, and a small CTC model that favours a list of
/// names by rescoring. Loaded objects are opaque handles the library alone reads.
///
/// Every call blocks its caller until the library answered; progress comes on any thread.
/// Callers serialise their calls (the engine does): the library need not be thread-safe.
class SpeechModelLibrary {
  public:
    using Handle = std::shared_ptr<const void>;
    /// A completed fraction, 0 to 1 (not always a number).
    using Progress = std::function<void(double fraction)>;

    struct TokenTiming {
        std::string token;
        int tokenID = 0;
        double start = 0, end = 0;
        double confidence = 0;
    };
    struct Transcript {
        std::string text;
        std::vector<TokenTiming> timings;
    };
    /// What a boosting session is made with: the vocabulary's settings and the session's
    /// thresholds.
    struct BoostingSettings {
        double alpha = 0.5;
        double minimumCTCScore = -12.0;
        double minimumSimilarity = 0.52;
        double minimumCombinedConfidence = 0.54;
        int minimumTermLength = 3;
        double contextBiasingWeight = 0.0;
        double sessionMinimumSimilarity = 0.6;
        double timeMargin = 0.5;
        double minimumDetectionScore = -6.5;
        bool operator==(const BoostingSettings&) const = default;
    };

    virtual ~SpeechModelLibrary() = default;
    /// Whether every file of the transcription model (the one version, the default
    /// precision) is in its cache folder; loads nothing.
    virtual bool transcriptionModelsOnDisk() = 0;
    virtual bool ctcModelsOnDisk() = 0;
    /// Downloads (when missing) and loads the transcription model set.
    virtual Result<Handle, std::string> loadTranscriptionModels(const Progress& progress) = 0;
    /// Loads the CTC model set, downloading it when missing.
    virtual Result<Handle, std::string> loadCTCModels(const Progress& progress) = 0;
    /// A ready recogniser with the transcription models loaded into it.
    virtual Result<Handle, std::string> makeRecognizer(const Handle& models) = 0;
    /// The whole take, 16 kHz mono, with a fresh decoder state and no language hint.
    virtual Result<Transcript, std::string> transcribe(const Handle& recognizer,
                                                       const std::vector<float>& samples) = 0;
    /// A session favouring the terms (each only its text).
    virtual Result<Handle, std::string> makeBoostingSession(const std::vector<std::string>& terms,
                                                            const BoostingSettings& settings,
                                                            const Handle& ctcModels) = 0;
    /// The rescored text, if the session found one.
    virtual std::optional<std::string> rescore(const Handle& session, const Transcript& transcript,
                                               const std::vector<float>& samples) = 0;
};

}  // namespace orvane::platform
