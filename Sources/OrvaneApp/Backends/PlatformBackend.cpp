/*
 * Holds the base's virtual destructor, through which owners of a `PlatformBackend` pointer destroy
 * the concrete backend.
 */
#include "Backends/PlatformBackend.h"

namespace orvane {

PlatformBackend::~PlatformBackend() = default;

}  // namespace orvane
