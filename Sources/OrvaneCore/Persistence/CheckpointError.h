#pragma once

#include <string>
#include <variant>

namespace orvane {

/// The three ways reading or saving the checkpoint fails, each with its message for the user.
struct CheckpointError {
    struct Unreadable {
        std::string detail;
        bool operator==(const Unreadable&) const = default;
    };
    struct Invalid {
        bool operator==(const Invalid&) const = default;
    };
    struct Changed {
        bool operator==(const Changed&) const = default;
    };
    using Case = std::variant<Unreadable, Invalid, Changed>;
    static_assert(std::variant_size_v<Case> == 3);

    Case value;

    static CheckpointError unreadable(std::string detail) {
        return {Unreadable{std::move(detail)}};
    }
    static CheckpointError invalid() { return {Invalid{}}; }
    static CheckpointError changed() { return {Changed{}}; }

    /// The detail of `unreadable` for an item that is not a plain file.
    static constexpr const char* notRegularFileDetail =
        "Expected a regular file, not a folder, link or special file.";

    std::string message() const;
    bool operator==(const CheckpointError&) const = default;
};

}  // namespace orvane
