/*
 * Runs the block inside the handler and reduces a caught audio engine exception to false plus, on
 * request, a filled-in error value.
 */
#include "OrvaneTry.h"

#include "AudioInput.h"

namespace orvane {

bool OrvaneTry(const std::function<void()>& block, BridgedError* error) {
    try {
        block();
        return true;
    } catch (const platform::AudioEngineException& exception) {
        if (error)
            *error = {BridgedError::exceptionDomain, 1,
                      exception.reason().value_or(exception.name())};
        return false;
    }
}

}  // namespace orvane
