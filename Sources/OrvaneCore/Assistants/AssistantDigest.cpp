/*
 * Computes raw SHA-256 digests and converts bytes to and from padded Base64. The digest comes back
 * as bytes in a string, so callers pass it through base64 to get text. Decoding checks the form
 * itself before nettle sees the text.
 */
#include "Assistants/AssistantDigest.h"

#include <cstdint>

#include <nettle/base64.h>

#include "Support/Digest.h"

namespace orvane {

namespace {

bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::string AssistantDigest::sha256(std::string_view bytes) {
    const auto digest = Digest::sha256(bytes);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string AssistantDigest::base64(std::string_view bytes) {
    // nettle writes exactly this many characters and no terminator: 32 bytes make 44 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(),
                      reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> AssistantDigest::fromBase64(std::string_view text) {
    // Whole groups of the standard alphabet, padded at the end only: nettle's decoder would
    // also pass over white space, which a receipt never holds.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    // Only the padding counted above is exempt, so a '=' further forward is refused: "T=Q=" has a
    // padding of 1 and fails at index 1.
    for (std::size_t at = 0; at < text.size() - padding; ++at)
        if (!isBase64Digit(text[at])) return std::nullopt;
    base64_decode_ctx context;
    base64_decode_init(&context);
    // An upper bound; the resize below cuts it to the bytes decoded.
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    std::size_t length = out.size();
    if (!base64_decode_update(&context, &length, reinterpret_cast<std::uint8_t*>(out.data()),
                              text.size(), text.data()) ||
        !base64_decode_final(&context))
        return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace orvane
