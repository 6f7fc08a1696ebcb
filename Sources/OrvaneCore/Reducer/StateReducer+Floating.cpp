#include "Reducer/StateReducer.h"

namespace orvane {

// Completed together with the floating-container rules; until then floating fits stay as
// they are stored.
void StateReducer::refreshFloatingFits(OrvaneState& /*in*/) {}

}  // namespace orvane
