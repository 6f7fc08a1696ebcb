/*
 * Answers window-list requests with rows framed as a length header and a binary property list. The
 * serving loop reads one request of fixed size, has its reply built in full, and writes that
 * before it reads the next, so a reply is matched to its request by order alone. The transfer
 * loops carry on after short reads and writes and after interrupted calls, because a pipe may pass
 * on fewer bytes than asked.
 */
#include "WindowListHelper.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Plist/PropertyList.h"

namespace orvane::platform {

namespace {

/// Fills `buffer` from `fd`; false on end of input or an error before it is full.
bool readFully(int fd, std::uint8_t* buffer, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const auto n = ::read(fd, buffer + have, count - have);
        if (n < 0 && errno == EINTR) continue;
        // A count of 0 is the end of the input, so a request cut off halfway gives false just as
        // an error does.
        if (n <= 0) return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFully(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool allDictionaries(const PlistArray& rows) {
    for (const auto& row : rows)
        if (!row.dict()) return false;
    return true;
}

}  // namespace

std::vector<std::uint8_t> WindowListHelper::reply(WindowServer& server,
                                                  const WindowListPipe::Request& request,
                                                  std::uint32_t maximumReplyLength) {
    auto rows = server.copyWindowInfo(request.options, request.relativeTo);
    PlistValue list{PlistArray{}};
    if (rows && allDictionaries(*rows)) list = PlistValue(std::move(*rows));
    auto body = PropertyList::encodeBinary(list);

    // The size is held to the 32-bit limit before the cast below, so the length in the header
    // cannot wrap.
    if (!body || body->size() > maximumReplyLength)
        return std::vector<std::uint8_t>(WindowListPipe::headerSize, 0);
    std::vector<std::uint8_t> message(WindowListPipe::headerSize + body->size());
    WindowListPipe::putUInt32(message.data(), static_cast<std::uint32_t>(body->size()));
    std::copy(body->begin(), body->end(), message.begin() + WindowListPipe::headerSize);
    return message;
}

int WindowListHelper::serve(int input, int output, WindowServer& server) {
    std::uint8_t request[WindowListPipe::requestSize];
    while (readFully(input, request, sizeof request)) {
        // One write for the header and the body together, so the reader never sees a
        // header whose body is still being built.
        if (!writeFully(output, reply(server, WindowListPipe::decodeRequest(request)))) break;
    }
    return 0;
}

}  // namespace orvane::platform
