#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Runtime.h"
#include "SpeechModelLibrary.h"

namespace orvane::platform {

/// A scripted model library: which sets are on disk, the progress each load reports and
/// how long it takes (slept on the runtime, so virtual time passes), failures, the text and
/// timings of transcriptions and rescoring. Counts what was asked. Any thread; the runtime
/// outlives it.
class FakeSpeechModelLibrary final : public SpeechModelLibrary {
  public:
    explicit FakeSpeechModelLibrary(Runtime& runtime) : runtime_(runtime) {}

    struct Script {
        bool transcriptionOnDisk = false;
        bool ctcOnDisk = false;
        /// Reported in turn by the loads, a sleep of `stepSeconds` after each.
        std::vector<double> transcriptionProgress;
        std::vector<double> ctcProgress;
        double stepSeconds = 0.1;
        std::optional<std::string> transcriptionFailure, ctcFailure, recognizerFailure;
        std::optional<std::string> transcribeFailure, boostingFailure;
        Transcript transcript;
        std::optional<std::string> rescored;
        /// A completed load puts the sets on disk.
        bool loadsPutOnDisk = true;
    };
    void setScript(Script script);
    Script script() const;

    struct Counts {
        int transcriptionLoads = 0, ctcLoads = 0, recognizers = 0, transcriptions = 0, sessions = 0,
            rescores = 0;
        std::vector<std::string> lastTerms;
    };
    Counts counts() const;

    bool transcriptionModelsOnDisk() override;
    bool ctcModelsOnDisk() override;
    Result<Handle, std::string> loadTranscriptionModels(const Progress& progress) override;
    Result<Handle, std::string> loadCTCModels(const Progress& progress) override;
    Result<Handle, std::string> makeRecognizer(const Handle& models) override;
    Result<Transcript, std::string> transcribe(const Handle& recognizer,
                                               const std::vector<float>& samples) override;
    Result<Handle, std::string> makeBoostingSession(const std::vector<std::string>& terms,
                                                    const BoostingSettings& settings,
                                                    const Handle& ctcModels) override;
    std::optional<std::string> rescore(const Handle& session, const Transcript& transcript,
                                       const std::vector<float>& samples) override;

  private:
    Result<Handle, std::string> load(const std::vector<double>& steps,
                                     const std::optional<std::string>& failure,
                                     const Progress& progress, bool transcription);

    Runtime& runtime_;
    mutable std::mutex mutex_;
    Script script_;
    Counts counts_;
};

}  // namespace orvane::platform
