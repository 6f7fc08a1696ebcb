#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// A typed query in the forms the matcher compares, built once per keystroke. Its spaces are
/// never matched: `codes` come from the compact form. It is not trimmed here.
struct FuzzyQuery {
    /// The first scalar of each character of `foldedCompact`, 0 when none.
    std::vector<uint32_t> codes;
    std::string folded;
    /// `folded` without U+0020 spaces.
    std::string foldedCompact;

    FuzzyQuery() = default;
    explicit FuzzyQuery(std::string_view query);

    bool isEmpty() const { return codes.empty(); }
    bool operator==(const FuzzyQuery&) const = default;
};

}  // namespace orvane
