/*
 * Counts open brackets in one pass without recursion, so the text's depth costs no stack. Bracket
 * kinds are not matched and the syntax is not checked: true speaks for the depth alone.
 */
#include "Codec/JSONDepth.h"

#include <cstring>

namespace orvane {

bool jsonNestingWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        switch (*at++) {
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                // Without the test, a stray closer would wrap the unsigned count and later openers
                // would be undercounted.
                if (depth > 0) --depth;
                break;
            case '"':
                // Skip to the closing quote; a backslash hides the byte after it.
                for (;;) {
                    const char* stop = static_cast<const char*>(
                        std::memchr(at, '"', static_cast<std::size_t>(end - at)));
                    if (stop == nullptr) return true;  // an unterminated string holds no nesting
                    // An odd run of backslashes escapes the quote, so the search goes on; after an
                    // even run, as in \\", the string ends.
                    std::size_t backslashes = 0;
                    for (const char* back = stop; back > at && back[-1] == '\\'; --back)
                        ++backslashes;
                    at = stop + 1;
                    if (backslashes % 2 == 0) break;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace orvane
