#pragma once

#include <string>

namespace orvane {

/// Why an AI tool call was refused before anything was sent. The message is the whole text
/// the AI client sees, so it must read well on its own.
struct AIToolError {
    std::string message;

    const std::string& description() const { return message; }
    bool operator==(const AIToolError&) const = default;
};

}  // namespace orvane
