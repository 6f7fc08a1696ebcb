#pragma once

#include <variant>

#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// What one AI tool call asks for: a command for the daemon, or the desktop summary (which
/// the caller builds from the state it fetches).
struct AIToolAction {
    struct Command {
        OrvaneCommand command;
        bool operator==(const Command&) const = default;
    };
    struct DescribeDesktop {
        bool operator==(const DescribeDesktop&) const = default;
    };

    std::variant<Command, DescribeDesktop> value;

    static AIToolAction command(OrvaneCommand command) { return {Command{std::move(command)}}; }
    static AIToolAction describeDesktop() { return {DescribeDesktop{}}; }

    /// The command to send; null for the desktop summary.
    const OrvaneCommand* commandIfAny() const {
        const auto* held = std::get_if<Command>(&value);
        return held ? &held->command : nullptr;
    }
    bool isDescribeDesktop() const { return std::holds_alternative<DescribeDesktop>(value); }

    bool operator==(const AIToolAction&) const = default;
};

}  // namespace orvane
