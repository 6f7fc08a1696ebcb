/*
 * Runs nettle's init, update and digest steps on a context local to each call, so concurrent calls
 * share no state.
 */
#include "Support/Digest.h"

#include <nettle/sha1.h>
#include <nettle/sha2.h>

namespace orvane {

namespace {

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

std::array<std::uint8_t, 20> Digest::sha1(std::string_view bytes) {
    // The array length is part of the signature, so a library digest of another size stops the
    // build here.
    static_assert(SHA1_DIGEST_SIZE == 20);
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), bytesOf(bytes));
    std::array<std::uint8_t, 20> digest{};
    sha1_digest(&context, digest.size(), digest.data());
    return digest;
}

std::array<std::uint8_t, 32> Digest::sha256(std::string_view bytes) {
    static_assert(SHA256_DIGEST_SIZE == 32);
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytesOf(bytes));
    std::array<std::uint8_t, 32> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

}  // namespace orvane
