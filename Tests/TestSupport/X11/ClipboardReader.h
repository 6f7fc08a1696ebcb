#pragma once

#include <optional>
#include <string>

namespace orvane::test {

/// What another X client (xclip) reads from the CLIPBOARD selection of `display`, asking
/// for `target`; none when it fails or does not end within 10 s.
std::optional<std::string> readClipboard(const std::string& display,
                                         const std::string& target = "UTF8_STRING");
/// Whether xclip can be run.
bool hasXclip();

}  // namespace orvane::test
