#pragma once

#include <string>

namespace orvane {

/// What the palettes ask of the voice controller: a typed request run as a spoken command,
/// and a hands-free listening. The voice controller implements it once it exists; until
/// then the daemon has none and those palette items do nothing. Main thread only.
class PaletteVoice {
  public:
    virtual ~PaletteVoice() = default;
    /// Runs the text as a spoken command and shows the outcome in the voice panel.
    virtual void run(const std::string& text) = 0;
    virtual bool listening() const = 0;
    /// Set before a listening that holding the talk key did not start.
    virtual void setHandsFree(bool handsFree) = 0;
    virtual void beginListening() = 0;
    /// The talk key's watch of other input, so that typing ends a hands-free listening.
    virtual void watchOtherInput() = 0;
    virtual void stopWatchingOtherInputSoon(double seconds) = 0;
};

}  // namespace orvane
