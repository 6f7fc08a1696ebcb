/*
 * Compiles a pattern once and runs each call through a fresh ICU matcher on a UTF-16 copy of the
 * text. The compiled pattern is shared and const, while the matcher and the error status stay
 * local to the call. A null compiled pattern marks one that failed, and both operations test for
 * it first.
 */
#include "Support/UnicodeRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace orvane {

struct UnicodeRegex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {
icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}
}  // namespace

UnicodeRegex::UnicodeRegex(std::string_view pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> made(icu::RegexPattern::compile(
        fromUTF8(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    // Leaving here keeps compiled_ null, which is what isValid() reports.
    if (U_FAILURE(status) || !made) return;
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::move(made);
    compiled_ = std::move(compiled);
}

std::optional<UnicodeRegex::Captures> UnicodeRegex::wholeMatch(std::string_view text) const {
    if (!compiled_) return std::nullopt;
    // The matcher refers to this string without copying it, so the string must outlive the matcher
    // and cannot be a temporary.
    const icu::UnicodeString input = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return std::nullopt;
    if (!matcher->matches(status) || U_FAILURE(status)) return std::nullopt;
    Captures captures;
    const int32_t groups = matcher->groupCount();
    captures.reserve(static_cast<std::size_t>(groups));
    for (int32_t group = 1; group <= groups; ++group) {
        // A start of -1 marks a group that took no part, while group() would give an empty string
        // for it. "(a)|(b)" on "b" yields an absent first entry and "b" second, so group n stays
        // at index n - 1.
        if (matcher->start(group, status) < 0 || U_FAILURE(status)) {
            if (U_FAILURE(status)) return std::nullopt;
            captures.emplace_back();
            continue;
        }
        icu::UnicodeString captured = matcher->group(group, status);
        if (U_FAILURE(status)) return std::nullopt;
        captures.emplace_back(toUTF8(captured));
    }
    return captures;
}

std::string UnicodeRegex::replacingAll(std::string_view text, std::string_view replacement) const {
    if (!compiled_) return std::string(text);
    const icu::UnicodeString input = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return std::string(text);
    // A replacement text reads "$1" and "\" specially; quote both so it is taken as it is.
    icu::UnicodeString literal;
    const icu::UnicodeString given = fromUTF8(replacement);
    for (int32_t index = 0; index < given.length(); ++index) {
        const char16_t unit = given.charAt(index);
        // The replacement "$1" goes to ICU as "\$1" and comes out as the two characters "$1".
        if (unit == u'$' || unit == u'\\') literal.append(u'\\');
        literal.append(unit);
    }
    icu::UnicodeString result = matcher->replaceAll(literal, status);
    return U_FAILURE(status) ? std::string(text) : toUTF8(result);
}

}  // namespace orvane
