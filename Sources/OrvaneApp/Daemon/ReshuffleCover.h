#pragma once

#include <cstdint>

namespace orvane {

/// Why the screen is covered while windows are reshuffled.
enum class PreparingReason {
    displaysChanged,
    tidying,
    restoringLayout,
    arranging,
    changingDisplayMode,
    startingUp
};

/// The full-screen cover shown while windows are reshuffled; the overlay front end fills it
/// in. Both calls come on the main thread. A headless daemon has none.
class ReshuffleCover {
  public:
    virtual ~ReshuffleCover() = default;
    /// Puts the cover up; the token ends it.
    virtual int64_t begin(PreparingReason reason) = 0;
    /// Takes the cover of that token down; a token already ended does nothing.
    virtual void end(int64_t token) = 0;
};

}  // namespace orvane
