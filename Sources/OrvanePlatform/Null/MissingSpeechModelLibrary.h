#pragma once

#include "SpeechModelLibrary.h"

namespace orvane::platform {

/// The model library of a system without the second recogniser's model: it is no package
/// and the program fetches no model weights, so nothing is ever on disk and every
/// preparation fails.
class MissingSpeechModelLibrary final : public SpeechModelLibrary {
  public:
    static constexpr const char* message = "No Parakeet speech model on this system";

    bool transcriptionModelsOnDisk() override { return false; }
    bool ctcModelsOnDisk() override { return false; }
    Result<Handle, std::string> loadTranscriptionModels(const Progress&) override {
        return Failure{std::string(message)};
    }
    Result<Handle, std::string> loadCTCModels(const Progress&) override {
        return Failure{std::string(message)};
    }
    Result<Handle, std::string> makeRecognizer(const Handle&) override {
        return Failure{std::string(message)};
    }
    Result<Transcript, std::string> transcribe(const Handle&, const std::vector<float>&) override {
        return Failure{std::string(message)};
    }
    Result<Handle, std::string> makeBoostingSession(const std::vector<std::string>&,
                                                    const BoostingSettings&,
                                                    const Handle&) override {
        return Failure{std::string(message)};
    }
    std::optional<std::string> rescore(const Handle&, const Transcript&,
                                       const std::vector<float>&) override {
        return std::nullopt;
    }
};

}  // namespace orvane::platform
