/*
 * Connects or disconnects one server entry in a TOML file by scanning lines, without building a
 * document tree. editTOML checks the bytes, then passes each line through uncomment, bare and
 * validValue, and refuses the whole file at the first construct outside this small subset. The
 * scan collects table names, full key names and the line numbers of the entry itself. Only after
 * the last line does it choose: report no change, cut the recorded lines from the original bytes,
 * or append a new table.
 */
#include <charconv>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Assistants/AssistantConfig.h"
#include "Assistants/AssistantJSONText.h"

namespace orvane {

namespace {

constexpr std::string_view entryTable = "mcp_servers.orvane";

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

/// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUTF8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        uint32_t scalar;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            scalar = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            scalar = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            scalar = b & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (c & 0x3F);
        }
        // Indexed by sequence length: a scalar below the entry would have fitted a shorter form.
        // C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes; C0 80 gives 0, less than 0x80, and is
        // refused.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (scalar < smallest[length] || scalar > 0x10FFFF ||
            (scalar >= 0xD800 && scalar <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The parts are views into the text, which must outlive them. N separators give N + 1 parts, so
// empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Accepts only the spelling std::to_string would write back: "007", "+5" and "-0" are refused, as
// are "1.5" and "1_000", where parsing stops early, and numbers beyond 64 bits.
bool isCanonicalInteger(std::string_view text) {
    int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    return std::to_string(number) == text;
}

}  // namespace

Result<std::string, AssistantConfig::Failure> AssistantConfig::uncomment(std::string_view line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote == 0) {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '#')
                return std::string(line.substr(0, i));
        } else if (quote == '"' && c == '\\') {
            // Skips the escaped character, so the \" in "a\"#b" does not close the string and the
            // '#' stays inside it. Single-quoted strings have no escapes.
            ++i;
        } else if (c == quote) {
            quote = 0;
        }
    }
    if (quote != 0) return orvane::Failure{AssistantConfig::Failure::invalid};
    return std::string(line);
}

std::optional<std::string> AssistantConfig::tomlString(std::string_view text) {
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string_view inside = text.substr(1, text.size() - 2);
        if (inside.find('\'') == std::string_view::npos) return std::string(inside);
    }
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    // TOML and JSON read these two differently: "\/" is no TOML escape, and JSON's "\u" takes
    // halves of surrogate pairs that TOML refuses.
    if (text.find("\\/") != std::string_view::npos || text.find("\\u") != std::string_view::npos) {
        return std::nullopt;
    }
    return AssistantJSONText::decode(text);
}

bool AssistantConfig::validValue(std::string_view text) {
    if (text == "true" || text == "false" || tomlString(text) || isCanonicalInteger(text)) {
        return true;
    }
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    std::string_view inside = trim(text.substr(1, text.size() - 2));
    if (inside.empty()) return true;
    // Splitting ignores quotes, so ["a,b"] falls into two pieces that are not strings and is
    // refused. A trailing comma is refused through its empty last piece.
    for (std::string_view part : split(inside, ',')) {
        if (!tomlString(trim(part))) return false;
    }
    return true;
}

// Empty text passes, so callers test for that themselves.
bool AssistantConfig::bare(std::string_view text) {
    for (char c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') return false;
    }
    return true;
}

Result<std::optional<std::string>, AssistantConfig::Failure> AssistantConfig::editTOML(
    std::string_view bytes, bool connect) const {
    if (!isUTF8(bytes)) return orvane::Failure{AssistantConfig::Failure::invalid};
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if ((b < 32 && b != '\t' && b != '\n' && b != '\r') || b == 127) {
            return orvane::Failure{AssistantConfig::Failure::invalid};
        }
    }
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            // Only the \r of a \r\n pair is dropped. Every \n is kept, so a line number found in
            // `text` names the same line in `bytes`, which the removal below relies on.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
            return orvane::Failure{AssistantConfig::Failure::invalid};
        }
        text += bytes[i];
    }

    std::set<std::string> tables;
    std::set<std::string> keys;
    // Zero-based numbers of the entry's header, command and args lines. Blank and comment-only
    // lines inside the entry are not recorded and so survive a removal.
    std::set<std::size_t> ownLines;
    std::string table;
    bool inEntry = false;
    std::optional<std::string> command;
    bool hasArgs = false;

    const std::vector<std::string_view> lines = split(text, '\n');
    for (std::size_t number = 0; number < lines.size(); ++number) {
        auto uncommented = uncomment(lines[number]);
        if (!uncommented.ok()) return orvane::Failure{uncommented.error()};
        const std::string_view line = trim(*uncommented);
        if (line.empty()) continue;
        // True when uncomment cut something off. On the entry's own lines that is a conflict,
        // since removing the line would delete the comment with it.
        const bool hasComment = trim(lines[number]) != line;

        if (line.front() == '[') {
            if (line.back() != ']') return orvane::Failure{AssistantConfig::Failure::invalid};
            std::string name;
            // Rebuilding the name from trimmed parts makes [ a . b ] equal to [a.b] for the
            // duplicate test. A header [[a]] leaves "[a]" here, which is not bare and is refused.
            for (std::string_view part : split(line.substr(1, line.size() - 2), '.')) {
                part = trim(part);
                if (part.empty() || !bare(part))
                    return orvane::Failure{AssistantConfig::Failure::invalid};
                if (!name.empty()) name += '.';
                name += part;
            }
            if (!tables.insert(name).second)
                return orvane::Failure{AssistantConfig::Failure::invalid};
            // Cutting only the entry's own lines would leave a subtable such as
            // mcp_servers.orvane.env behind.
            if (name.starts_with(std::string(entryTable) + "."))
                return orvane::Failure{AssistantConfig::Failure::conflict};
            table = name;
            inEntry = name == entryTable;
            if (inEntry) {
                if (hasComment) return orvane::Failure{AssistantConfig::Failure::conflict};
                ownLines.insert(number);
            }
            continue;
        }

        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return orvane::Failure{AssistantConfig::Failure::invalid};
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (key.empty() || !bare(key)) return orvane::Failure{AssistantConfig::Failure::invalid};
        std::string fullName = table.empty() ? std::string(key) : table + "." + std::string(key);
        if (!keys.insert(fullName).second)
            return orvane::Failure{AssistantConfig::Failure::invalid};
        if (!validValue(value)) return orvane::Failure{AssistantConfig::Failure::invalid};
        if (inEntry) {
            if (key == "command") {
                // A valid value that is no string, such as true or 5, leaves this empty and ends
                // as a conflict after the loop.
                command = tomlString(value);
            } else if (key == "args") {
                std::string compact;
                for (char c : value) {
                    if (c != ' ' && c != '\t') compact += c;
                }
                if (compact != "[]") return orvane::Failure{AssistantConfig::Failure::conflict};
                hasArgs = true;
            } else {
                return orvane::Failure{AssistantConfig::Failure::conflict};
            }
            if (hasComment) return orvane::Failure{AssistantConfig::Failure::conflict};
            ownLines.insert(number);
        }
    }

    // A key that is also a table's path (a root key "mcp_servers", a key "orvane" in the
    // table "mcp_servers") would make the file mean something other than its lines suggest.
    std::vector<std::string> checked(tables.begin(), tables.end());
    // The entry's path is checked even when its table is absent, so that the table is not appended
    // to a file holding a key it clashes with.
    checked.emplace_back(entryTable);
    for (const std::string& name : checked) {
        // Tests each dotted prefix, then the full name. For "mcp_servers.orvane" the first dot is
        // at 11, giving "mcp_servers"; the next search gives npos, for which substr returns the
        // whole name.
        for (std::size_t dot = 0;; ++dot) {
            dot = name.find('.', dot);
            if (keys.count(name.substr(0, dot)))
                return orvane::Failure{AssistantConfig::Failure::invalid};
            if (dot == std::string::npos) break;
        }
    }

    if (tables.count(std::string(entryTable))) {
        if (!command || *command != binary || !hasArgs)
            return orvane::Failure{AssistantConfig::Failure::conflict};
        if (connect) return std::optional<std::string>();
        // Cuts from the original bytes, not from `text`, so the remaining lines keep their \r\n
        // endings.
        const std::vector<std::string_view> rawLines = split(bytes, '\n');
        std::string out;
        out.reserve(bytes.size());
        for (std::size_t number = 0; number < rawLines.size(); ++number) {
            if (ownLines.count(number)) continue;
            out += rawLines[number];
            if (number + 1 < rawLines.size()) out += '\n';
        }
        return std::optional<std::string>(std::move(out));
    }
    if (!connect) return std::optional<std::string>();
    std::string out(bytes);
    // The header needs a line of its own, which "a = 1" without a final newline would deny it. At
    // the end of the file no existing key can fall into the new table.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "[";
    out += entryTable;
    out += "]\ncommand = " + AssistantJSONText::literal(binary, false) + "\nargs = []\n";
    return std::optional<std::string>(std::move(out));
}

}  // namespace orvane
