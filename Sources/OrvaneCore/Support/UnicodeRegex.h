#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// A regular expression over Unicode text (ICU's syntax), compiled once and shared by every
/// copy: each call makes a matcher of its own, so one value serves any number of threads.
/// Text goes in and out as UTF-8; ill-formed bytes read as U+FFFD.
///
/// A pattern that does not compile, and any error while matching (ICU's stack or time
/// limits), count as no match: callers that try one rule after another go on to the next.
class UnicodeRegex {
  public:
    /// What one whole-text match captured, by group number from 1; a group that took no
    /// part in the match is absent.
    using Captures = std::vector<std::optional<std::string>>;

    explicit UnicodeRegex(std::string_view pattern, bool caseInsensitive = false);

    /// Whether the pattern compiled.
    bool isValid() const { return compiled_ != nullptr; }

    /// The captures when the pattern matches the whole text, else absent.
    std::optional<Captures> wholeMatch(std::string_view text) const;

    /// The text with every match replaced by `replacement`, taken literally (no group
    /// references). The text unchanged when nothing matches or matching fails.
    std::string replacingAll(std::string_view text, std::string_view replacement) const;

  private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace orvane
