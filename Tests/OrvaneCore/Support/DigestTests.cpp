/*
 * Compares SHA-1 and SHA-256 with known digests, written as lowercase hex. One test feeds
 * generated bytes of chosen lengths to exercise the padding, the other uses the well-known example
 * messages. Both go through the same hex helper, so a fault there would show up in every
 * comparison.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Support/Digest.h"

namespace orvane {
namespace {

template <std::size_t N>
std::string hex(const std::array<std::uint8_t, N>& digest) {
    // Gives two characters per byte. The zero padding in the format matters: without it a byte
    // such as 0x0a would print as one digit and shift the rest.
    std::string text;
    // Two digits and the terminating null that snprintf writes.
    char two[3];
    for (auto byte : digest) {
        std::snprintf(two, sizeof two, "%02x", byte);
        text += two;
    }
    return text;
}

/// Bytes 3, 10, 17, … (mod 256), `size` of them.
std::string pattern(std::size_t size) {
    std::string bytes;
    // As 7 and 256 share no factor, no value repeats within 256 bytes, so every byte of a 64-byte
    // block differs and swapped or dropped bytes change the digest.
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

// Sizes on either side of where the length no longer fits in the last block, and of a block.
TEST(Digest, MatchesTheReferenceDigestsAroundTheBlockBoundaries) {
    struct Case {
        std::size_t size;
        const char* sha1;
        const char* sha256;
    };
    // Padding needs one marker byte and eight length bytes. 55 + 9 = 64 just fills a block, while
    // 56 spills into a second; 119 and 120 do the same one block later. 1000 bytes are 15 whole
    // blocks and 40 bytes.
    const Case cases[] = {
        {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {1, "9842926af7ca0a8cca12604f945414f07b01e13d",
         "084fed08b978af4d7d196a7446a86b58009e636b611db16211b65a9aadff29c5"},
        {55, "ddf57317ef34bfee3b6df83d359098930eb278bc",
         "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369",
         "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132",
         "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {64, "bede92be29c3874e1b54ddc77988d606fc857a8e",
         "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f",
         "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23",
         "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {120, "82134b02fb3f702491be9bed581eeab59334acb2",
         "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
        {1000, "4231a8a50a10fa9758db8ec71fdef855b751048a",
         "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(Digest::sha1(pattern(c.size))), c.sha1) << c.size << " bytes";
        EXPECT_EQ(hex(Digest::sha256(pattern(c.size))), c.sha256) << c.size << " bytes";
    }
}

TEST(Digest, MatchesTheStandardsExamples) {
    // 56 characters, so the message fits in one block but its length field needs another.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(hex(Digest::sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(Digest::sha1(twoBlocks)), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hex(Digest::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(Digest::sha256(twoBlocks)),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks, so the padding forms a block of its own.
    EXPECT_EQ(hex(Digest::sha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace orvane
