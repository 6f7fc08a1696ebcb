#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// The digests a receipt records: SHA-256, written in standard padded Base64.
struct AssistantDigest {
    /// The 32-byte SHA-256 digest of `bytes`.
    static std::string sha256(std::string_view bytes);
    static std::string base64(std::string_view bytes);
    /// Strict standard Base64 (padding required, no white space); nothing for anything else.
    static std::optional<std::string> fromBase64(std::string_view text);
};

}  // namespace orvane
