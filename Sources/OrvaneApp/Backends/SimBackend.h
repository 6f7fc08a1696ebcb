#pragma once

#include <memory>

#include "Backends/PlatformBackend.h"
#include "Null/MissingSpeechModelLibrary.h"
#include "Sim/MemoryPasteboard.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimAudioFiles.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimGestureDomains.h"
#include "Sim/SimMemoryPressure.h"
#include "Sim/SimWindowHost.h"

namespace orvane {

/// The simulated desktop as a backend: its displays, our windows on its window host with the
/// host's event taps, pictures and streams of it, a clipboard in memory, gesture preferences
/// of its own, memory pressure only when set off, and scripted microphones and recognition.
/// The parts are public so that tests script them.
class SimBackend final : public PlatformBackend {
  public:
    /// `displays` simulated displays of 1440 × 900 points, side by side; none: the caller
    /// adds its own.
    static std::unique_ptr<SimBackend> make(Host host, int displays);

    SimBackend(Host host, int displays);

    platform::SimDesktop desktop;
    platform::SimWindowHost windows;
    platform::SimCaptureService capture;
    platform::MemoryPasteboard pasteboard;
    platform::SimGestureDomains gestures;
    platform::SimMemoryPressure memoryPressure;
    platform::SimAudioDevices audioDevices;
    platform::SimAudioFiles audioFiles;
    platform::ScriptedSpeechRecognizer recognizer;
    platform::MissingSpeechModelLibrary speechModels;
};

}  // namespace orvane
