#pragma once

#include <cstdint>
#include <functional>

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

/// What the cover says for a reason, without the trailing "…".
constexpr const char* preparingText(PreparingReason reason) {
    switch (reason) {
        case PreparingReason::displaysChanged:
            return "Arranging for your displays";
        case PreparingReason::tidying:
            return "Tidying up";
        case PreparingReason::restoringLayout:
            return "Restoring the layout";
        case PreparingReason::arranging:
            return "Arranging the workspace";
        case PreparingReason::changingDisplayMode:
            return "Rearranging the display";
        case PreparingReason::startingUp:
            return "Arranging your workspace";
    }
    return "";
}

/// The full-screen cover shown while windows are reshuffled; the overlay front end fills it
/// in. Both calls come on the main thread. A headless daemon has none.
class ReshuffleCover {
  public:
    virtual ~ReshuffleCover() = default;
    /// Puts the cover up; the token ends it.
    virtual int64_t begin(PreparingReason reason) = 0;
    /// Takes the cover of that token down; a token already ended does nothing.
    virtual void end(int64_t token) = 0;
    /// Calls `shown` once the cover is on screen: its first frame that shows anything has
    /// reached every display. At once when it shows already, or cannot (no screens).
    virtual void whenShown(std::function<void()> shown) { shown(); }
    /// Puts the cover up again over the screens there are now, for the newest reason still
    /// active; nothing while no token is active.
    virtual void presentAgain() {}
};

}  // namespace orvane
