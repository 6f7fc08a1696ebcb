/*
 * Checks a requested layout without changing it. The tree is flattened into a list of items for
 * the count and per-item checks, then walked once more for what the list cannot show. Url items go
 * through a small parser that first limits the characters, then cuts scheme, user part, host and
 * port off one view from left to right, so later steps can rely on earlier ones. The first failed
 * check decides the result.
 */
#include "AI/ArrangeSpec.h"

#include <string_view>

namespace orvane {

namespace {

bool isASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isASCIIDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The cast matters where char is signed: without it, bytes of 0x80 and up would be negative and
// never pass the comparison.
bool isUnreservedOrSubDelim(char c) {
    return isASCIILetter(c) || isASCIIDigit(c) ||
           std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;  // UTF-8 of international names
}

/// Every byte is one a URL may hold and every "%" starts an escape: no white space, no
/// control characters, nothing that a shell or an opener could read another way.
bool hasOnlyURLCharacters(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" has size 3 and goes on to the digit checks.
            if (index + 2 >= text.size() || !isHexDigit(text[index + 1]) ||
                !isHexDigit(text[index + 2]))
                return false;
            index += 2;
        } else if (!isUnreservedOrSubDelim(c) &&
                   std::string_view(":/?#[]@").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string lowercasedASCII(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace

/// Scheme "://" [user "@"] host [":" port] [path].
bool ArrangeSpec::isWebAddress(std::string_view text) {
    if (!hasOnlyURLCharacters(text)) return false;
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isASCIILetter(text.front())) return false;
    std::string scheme = lowercasedASCII(text.substr(0, colon));
    if (scheme != "http" && scheme != "https") return false;
    std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) return false;
    rest.remove_prefix(2);
    // With no delimiter, find_first_of gives npos and substr keeps the whole rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Cuts at the last "@", so "a@b@host" leaves "host". The user part may hold a colon, so it
    // must be gone before the port is looked for.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // A bracketed host may hold colons of its own, so the port is sought only behind the closing
    // bracket; close == 1 means empty brackets.
    if (authority.starts_with("[")) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
    } else {
        if (std::size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.empty()) return false;
        // Stray brackets fail here. A "%" may pass because its two hex digits were checked at the
        // start.
        for (char c : host) {
            if (!isUnreservedOrSubDelim(c) && c != '%') return false;
        }
    }
    // Outside brackets the split is at the first colon, so "host:1:2" gives the port "1:2" and
    // fails here; an empty port passes.
    for (char c : port) {
        if (!isASCIIDigit(c)) return false;
    }
    return true;
}

namespace {

std::string_view trimmingSpacesAndTabs(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool hasEmptyContainer(const ArrangeNode& node) {
    if (const auto* tabs = node.tabsIfAny()) return tabs->items.empty();
    const auto& split = *node.splitIfAny();
    return hasEmptyContainer(*split.first) || hasEmptyContainer(*split.second);
}

}  // namespace

Result<void, AIToolError> ArrangeSpec::validate() const {
    std::vector<ArrangeItem> items = layout.items();
    if (items.empty()) return Failure{AIToolError{"layout has no items"}};
    if (items.size() > maxItems) {
        return Failure{AIToolError{"layout has " + std::to_string(items.size()) +
                                   " items; at most " + std::to_string(maxItems)}};
    }
    for (const auto& item : items) {
        if (const auto* app = std::get_if<ArrangeApp>(&item.value)) {
            if (trimmingSpacesAndTabs(app->name).empty())
                return Failure{AIToolError{"app name is empty"}};
        } else if (const auto* url = std::get_if<ArrangeURL>(&item.value)) {
            if (!isWebAddress(url->text))
                return Failure{AIToolError{"not a web address: " + url->text}};
        }
    }
    // The flat list misses an empty container beside a full one: a split of a one-item container
    // and an empty one still yields one item.
    if (hasEmptyContainer(layout)) return Failure{AIToolError{"a container has no items"}};
    return {};
}

}  // namespace orvane
