#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// The rules by which a typed or spoken name picks an installed application: what is
/// trimmed, how bundle names compare, which candidate wins, and the terminal aliases. The
/// window opener applies them to what the workspace lists.
struct AppSearch {
    /// The name without Unicode space separators and tabs at either end (line breaks stay).
    static std::string trimmedQuery(std::string_view name);
    /// The comparison key: lower case by the root locale, nothing else folded.
    static std::string key(std::string_view query);

    /// The key of a bundle at `path`: its last component without the extension, lower-cased;
    /// none when the extension is not exactly `extension`.
    static std::optional<std::string> candidateKey(std::string_view path,
                                                   std::string_view extension);

    /// The first candidate equal to `key`, else the first beginning with it, else the first
    /// containing it; none for an empty key or no hit.
    static std::optional<std::size_t> bestCandidate(std::string_view key,
                                                    const std::vector<std::string>& candidates);

    /// A terminal's lower-case name to its bundle identifier.
    static const std::map<std::string, std::string>& terminalBundleIDs();
    /// The lookup key of a terminal name: lower case, every ".app" removed, spaces and tabs
    /// trimmed; "terminal" when no name is given.
    static std::string terminalKey(const std::optional<std::string>& name);
};

}  // namespace orvane
