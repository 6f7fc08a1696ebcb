#pragma once

#include <string>

namespace orvane {

/// Whether a daemon answers on the socket path now: something accepts a connection there.
/// A stale socket file with nobody behind it, a missing file and a path too long for a
/// socket address all give false. Never blocks beyond the connect.
bool socketAnswers(const std::string& socketPath);

}  // namespace orvane
