/*
 * Takes ownership of the port and services that the requests work with.
 */
#include "Daemon/Diagnostics/DiagnosticsRequests.h"

namespace orvane {

DiagnosticsRequests::DiagnosticsRequests(DiagnosticsPort port, Services services)
    : port_(std::move(port)), services_(std::move(services)) {}

}  // namespace orvane
