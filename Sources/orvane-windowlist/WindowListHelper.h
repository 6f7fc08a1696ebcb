#pragma once

#include <cstdint>
#include <vector>

#include "WindowListPipe.h"
#include "WindowServer.h"

namespace orvane::platform {

/// The window-list helper: answers the main program's window-list requests over a pair of
/// pipes with the window server's rows, one reply per request, in order. It keeps nothing
/// between requests, has no time-outs (the caller keeps the deadline) and reports no error:
/// failures show only as an empty array or a reply of length 0.
class WindowListHelper {
  public:
    /// The whole reply to one request, length and body: the rows as a binary property list,
    /// an empty array when the server gives no list or one that is not all dictionaries,
    /// and no body (length 0) when the rows cannot be encoded or their encoding is longer
    /// than `maximumReplyLength`.
    static std::vector<std::uint8_t> reply(
        WindowServer& server, const WindowListPipe::Request& request,
        std::uint32_t maximumReplyLength = WindowListPipe::maximumReplyLength);

    /// Reads requests from `input` and writes the replies to `output` until the input ends
    /// or fails (a partly read request is dropped); then gives the exit status, 0. A write
    /// to a reader that has gone ends the process through SIGPIPE, as a helper should.
    static int serve(int input, int output, WindowServer& server);
};

}  // namespace orvane::platform
