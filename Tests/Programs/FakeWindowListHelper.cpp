// Window-list helpers that misbehave, one program per way (FAKE_MODE names it), for the
// window-list service's tests. Each reads a request and then answers wrongly:
//   silent         never answers
//   trickle        announces 1000 bytes, then sends one every 100 ms
//   shortHeader    2 bytes of a header, then end of output
//   shortBody      announces 100 bytes, sends 10, then end of output
//   zeroLength     a reply of length 0 (the helper's "could not encode")
//   notPlist       8 bytes that are no property list
//   rootDict       a property list whose root is a dictionary
//   rootText       an array holding a text instead of dictionaries
//   atCap          a valid list exactly as long as the length cap (an answer)
//   overCap        a valid list one byte longer than the cap, announced as such
//   nulKeyUTF16    a row whose dictionary key is UTF-16 text holding a NUL
//   nulKeyASCII    a row whose dictionary key is ASCII text holding a NUL
// Each exits when its input ends.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

#include "Plist/PropertyList.h"
#include "WindowListPipe.h"

using namespace orvane::platform;

namespace {

constexpr std::string_view mode = FAKE_MODE;

bool readRequest() {
    std::uint8_t request[WindowListPipe::requestSize];
    std::size_t have = 0;
    while (have < sizeof request) {
        const auto n = ::read(STDIN_FILENO, request + have, sizeof request - have);
        if (n <= 0) return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

void send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> header(std::uint32_t length) {
    std::vector<std::uint8_t> bytes(WindowListPipe::headerSize);
    WindowListPipe::putUInt32(bytes.data(), length);
    return bytes;
}

std::vector<std::uint8_t> reply(const PlistValue& value) {
    auto body = PropertyList::encodeBinary(value).value();
    auto bytes = header(static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

/// A binary property list of exactly `size` bytes (at least 75): an array of one row whose
/// "padding" data fills the rest. Written by hand, so that even 64 MiB are ready at once.
std::vector<std::uint8_t> listOfSize(std::size_t size) {
    const std::size_t padding = size - 75;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    auto append = [&](std::initializer_list<std::uint8_t> part) {
        bytes.insert(bytes.end(), part);
    };
    auto appendBigEndian = [&](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (char c : std::string_view("bplist00")) bytes.push_back(static_cast<std::uint8_t>(c));
    append({0xA1, 1});     // object 0 at 8: an array holding object 1
    append({0xD1, 2, 3});  // object 1 at 10: a dictionary, key object 2, value object 3
    append({0x57});        // object 2 at 13: the key
    for (char c : std::string_view("padding")) bytes.push_back(static_cast<std::uint8_t>(c));
    append({0x4F, 0x12});  // object 3 at 21: data, its length as a 4-byte integer
    appendBigEndian(padding, 4);
    bytes.resize(bytes.size() + padding, 0);
    const std::uint64_t table = bytes.size();
    for (std::uint64_t offset : {8, 10, 13, 21}) appendBigEndian(offset, 4);
    append({0, 0, 0, 0, 0, 0, 4, 1});  // trailer: offsets of 4 bytes, references of 1
    appendBigEndian(4, 8);             // objects
    appendBigEndian(0, 8);             // the root
    appendBigEndian(table, 8);
    return bytes;
}

/// An array of one row whose only key is "k" and a NUL, in UTF-16 or in ASCII, written by
/// hand since the encoder refuses such keys.
std::vector<std::uint8_t> rowWithNULKey(bool utf16) {
    std::vector<std::uint8_t> bytes;
    for (char c : std::string_view("bplist00")) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.insert(bytes.end(), {0xA1, 1, 0xD1, 2, 3});  // objects 0 at 8 and 1 at 10
    if (utf16)
        bytes.insert(bytes.end(), {0x62, 0, 'k', 0, 0});  // object 2 at 13
    else
        bytes.insert(bytes.end(), {0x52, 'k', 0});
    const auto value = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), {0x10, 7});  // object 3: the integer 7
    const auto table = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), {8, 10, 13, value});
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 1, 1});  // offsets and references of 1 byte
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, table});
    return bytes;
}

}  // namespace

int main() {
    while (readRequest()) {
        if (mode == "silent") {
            continue;
        } else if (mode == "trickle") {
            send(header(1000));
            for (;;) {
                send({0});
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } else if (mode == "shortHeader") {
            send({0x10, 0x00});
            return 0;
        } else if (mode == "shortBody") {
            auto bytes = header(100);
            bytes.resize(bytes.size() + 10, 0);
            send(bytes);
            return 0;
        } else if (mode == "zeroLength") {
            send(header(0));
        } else if (mode == "notPlist") {
            auto bytes = header(8);
            for (char c : std::string_view("garbage!"))
                bytes.push_back(static_cast<std::uint8_t>(c));
            send(bytes);
        } else if (mode == "rootDict") {
            send(reply(PlistDict{{"kCGWindowNumber", 7}}));
        } else if (mode == "rootText") {
            send(reply(PlistArray{PlistValue("kCGWindowNumber")}));
        } else if (mode == "nulKeyUTF16" || mode == "nulKeyASCII") {
            const auto body = rowWithNULKey(mode == "nulKeyUTF16");
            auto bytes = header(static_cast<std::uint32_t>(body.size()));
            bytes.insert(bytes.end(), body.begin(), body.end());
            send(bytes);
        } else if (mode == "atCap" || mode == "overCap") {
            const std::size_t size =
                std::size_t{WindowListPipe::maximumReplyLength} + (mode == "overCap" ? 1 : 0);
            send(header(static_cast<std::uint32_t>(size)));
            send(listOfSize(size));
        }
    }
    return 0;
}
