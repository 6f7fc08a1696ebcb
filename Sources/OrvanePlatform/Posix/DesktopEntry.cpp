/*
 * Parses the text of a desktop entry and later expands its Exec line into the arguments of a
 * command. Parsing gathers the main group's raw values first and interprets them afterwards,
 * because a translated name depends on the caller's list of locales. Exec passes through two
 * layers in a fixed order: string escapes are undone, then quotes are split into arguments. Field
 * codes stay in those arguments until commandLine replaces them, so one parsed entry can serve
 * many launches. Malformed text yields a failure with a reason instead of an entry.
 */
#include "Posix/DesktopEntry.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "Posix/KeyFileText.h"

namespace orvane::platform {

namespace {

/// The escapes of the string type. An unknown escape stays as written, so that the quoting
/// rules of "Exec" still see the backslashes they own.
std::string unescaped(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // In an Exec value, two backslashes and a dollar sign become one backslash and the
            // dollar here; inside quotes, splitExec then reduces that to a plain dollar.
            case '\\':
                out += '\\';
                break;
            default:
                out += raw[i];
                out += raw[i + 1];
                break;
        }
        // Skips the escaped character as well, so the second of two backslashes does not begin
        // another escape.
        ++i;
    }
    return out;
}

// Splits at semicolons before undoing the other escapes, so "a\;b;c;" gives "a;b" and "c". Empty
// items are dropped, and the closing semicolon is optional.
std::vector<std::string> listValue(std::string_view raw) {
    std::vector<std::string> items;
    std::string current;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (raw[i] == ';') {
            if (!current.empty()) items.push_back(unescaped(current));
            current.clear();
        } else {
            current += raw[i];
        }
    }
    if (!current.empty()) items.push_back(unescaped(current));
    return items;
}

bool validKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

}  // namespace

// Builds the suffixes to try for translated keys, most specific first. "sr_RS.UTF-8@latin" gives
// "sr_RS@latin", "sr_RS", "sr@latin" and "sr". An empty list means the untranslated name is used.
std::vector<std::string> messageLocales() {
    const char* value = nullptr;
    // The first variable that is set and not empty decides; an empty one counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            value = v;
            break;
        }
    if (!value) return {};
    std::string locale(value);
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
    std::string modifier;
    // The modifier stands after the encoding, so it must be cut off first; cutting at the dot
    // would throw it away.
    if (auto at = locale.find('@'); at != std::string::npos) {
        modifier = locale.substr(at);
        locale.resize(at);
    }
    if (auto dot = locale.find('.'); dot != std::string::npos) locale.resize(dot);
    std::string language = locale, country;
    if (auto underscore = locale.find('_'); underscore != std::string::npos) {
        language = locale.substr(0, underscore);
        country = locale.substr(underscore);
    }
    std::vector<std::string> list;
    if (!country.empty() && !modifier.empty()) list.push_back(language + country + modifier);
    if (!country.empty()) list.push_back(language + country);
    if (!modifier.empty()) list.push_back(language + modifier);
    list.push_back(language);
    return list;
}

// Goes through all lines once, checking the form of every group, then builds the entry from the
// main group. The first group must be "Desktop Entry". For an application, success guarantees that
// arguments is not empty and begins with a non-empty program, which callers rely on when they use
// front().
Result<DesktopEntry, std::string> DesktopEntry::parse(std::string_view text,
                                                      const std::vector<std::string>& locales) {
    std::map<std::string, std::string, std::less<>> keys;
    bool inMainGroup = false;
    bool sawGroup = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trimmedKeyFileText(text.substr(0, end));
        // The last line may lack a newline; the whole rest is then consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                return Failure{"line " + std::to_string(lineNumber) + " is not a group header"};
            auto group = line.substr(1, line.size() - 2);
            if (!sawGroup && group != "Desktop Entry")
                return Failure{std::string("no [Desktop Entry] group first")};
            sawGroup = true;
            // Keys of other groups are still checked for form but not stored, so a Name in an
            // action's group cannot stand in for the entry's own.
            inMainGroup = group == "Desktop Entry";
            continue;
        }
        if (!sawGroup) return Failure{std::string("no [Desktop Entry] group first")};
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            return Failure{"line " + std::to_string(lineNumber) + " is neither a key nor a group"};
        auto key = trimmedKeyFileText(line.substr(0, equals));
        // For "Name[de]" the base is "Name", and the differing lengths then require a closing
        // bracket. Without a bracket the base is the whole key.
        auto baseKey = key.substr(0, key.find('['));
        if (!validKey(baseKey) || (baseKey.size() != key.size() && key.back() != ']'))
            return Failure{"line " + std::to_string(lineNumber) + " has an invalid key"};
        // The first of a repeated key counts.
        if (inMainGroup)
            keys.emplace(std::string(key),
                         std::string(trimmedKeyFileText(line.substr(equals + 1))));
    }
    if (!sawGroup) return Failure{std::string("no [Desktop Entry] group")};

    auto get = [&](std::string_view key) -> const std::string* {
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : &it->second;
    };
    // Only the exact text "true" sets a flag; a missing key or any other value, such as "1",
    // counts as false.
    auto flag = [&](std::string_view key) {
        auto v = get(key);
        return v && *v == "true";
    };
    DesktopEntry entry;
    const auto* type = get("Type");
    const auto* name = get("Name");
    if (!type) return Failure{std::string("no Type")};
    if (!name) return Failure{std::string("no Name")};
    entry.type = unescaped(*type);
    entry.name = unescaped(*name);
    // The list runs from specific to general, so the first translation found is the best one; with
    // none, the plain Name stays.
    for (const auto& locale : locales)
        if (auto translated = get("Name[" + locale + "]")) {
            entry.name = unescaped(*translated);
            break;
        }
    entry.hidden = flag("Hidden");
    entry.noDisplay = flag("NoDisplay");
    entry.terminal = flag("Terminal");
    if (auto v = get("TryExec")) entry.tryExec = unescaped(*v);
    if (auto v = get("StartupWMClass")) entry.startupWMClass = unescaped(*v);
    if (auto v = get("Icon")) entry.icon = unescaped(*v);
    if (auto v = get("MimeType")) entry.mimeTypes = listValue(*v);
    if (auto v = get("Categories")) entry.categories = listValue(*v);
    // Other types need no Exec, and their arguments stay empty.
    if (entry.isApplication()) {
        const auto* exec = get("Exec");
        if (!exec || trimmedKeyFileText(*exec).empty()) return Failure{std::string("no Exec")};
        entry.exec = unescaped(*exec);
        auto split = splitExec(entry.exec);
        if (!split.ok()) return Failure{"Exec " + split.error()};
        entry.arguments = std::move(split).value();
    }
    return entry;
}

// Splits at unquoted blanks and removes the quotes, leaving field codes untouched. Quoted text
// joins what it touches, so a"b c"d is the single argument "ab cd". An unterminated quote or an
// empty first argument is a failure.
Result<std::vector<std::string>, std::string> DesktopEntry::splitExec(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an argument that is empty from no argument at all, so a pair of quotes with nothing
    // between them still counts, while repeated blanks add nothing.
    bool inArgument = false;
    for (std::size_t i = 0; i < exec.size();) {
        const char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
        } else if (c == '"') {
            inArgument = true;
            ++i;
            for (;;) {
                if (i >= exec.size()) return Failure{std::string("has an unterminated quote")};
                const char q = exec[i];
                if (q == '"') {
                    ++i;
                    break;
                }
                // Inside quotes a backslash escapes only a quote, backquote, dollar or backslash.
                // Before anything else it is an ordinary character and is kept.
                if (q == '\\' && i + 1 < exec.size()) {
                    const char next = exec[i + 1];
                    if (next == '"' || next == '`' || next == '$' || next == '\\') {
                        current += next;
                        i += 2;
                        continue;
                    }
                }
                current += q;
                ++i;
            }
        } else {
            inArgument = true;
            current += c;
            ++i;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));
    if (arguments.empty() || arguments.front().empty())
        return Failure{std::string("names no program")};
    return arguments;
}

namespace {

// Steps over each code as a pair, so "%%f", a literal percent followed by "f", does not count as a
// target code.
bool hasTargetCode(const std::string& argument) {
    for (std::size_t i = 0; i + 1 < argument.size(); ++i) {
        if (argument[i] != '%') continue;
        const char code = argument[i + 1];
        if (code == 'f' || code == 'F' || code == 'u' || code == 'U') return true;
        ++i;
    }
    return false;
}

}  // namespace

bool DesktopEntry::takesTargets() const {
    for (const auto& a : arguments)
        if (hasTargetCode(a)) return true;
    return false;
}

// Only a code standing alone can become several arguments. One inside a longer argument, as in
// "--files=%F", receives just the first target, so start runs such an entry once for each.
bool DesktopEntry::takesManyTargets() const {
    for (const auto& a : arguments)
        if (a == "%F" || a == "%U") return true;
    return false;
}

// Puts the options just before the first argument with a target code, or at the end followed by
// the targets when there is none. With the option "--new" and targets a and b, "edit %F -v"
// becomes "edit --new a b -v", and plain "edit" becomes "edit --new a b". No shell is involved, so
// each target remains one argument whatever blanks it holds.
std::vector<std::string> DesktopEntry::commandLine(const std::vector<std::string>& targets,
                                                   std::string_view entryPath,
                                                   const std::vector<std::string>& options) const {
    std::vector<std::string> line;
    bool placedOptions = false;
    for (const auto& argument : arguments) {
        if (!placedOptions && hasTargetCode(argument)) {
            line.insert(line.end(), options.begin(), options.end());
            placedOptions = true;
        }
        if (argument == "%F" || argument == "%U" || argument == "%f" || argument == "%u") {
            const bool many = argument[1] == 'F' || argument[1] == 'U';
            // The single codes stop after the first target. Without targets the loop adds nothing,
            // and the argument vanishes instead of becoming an empty one.
            for (std::size_t t = 0; t < targets.size() && (many || t == 0); ++t)
                line.push_back(targets[t]);
            continue;
        }
        // Standing alone, this code makes two arguments, or none without an icon. Inside a longer
        // argument it falls to the default case below and is removed.
        if (argument == "%i") {
            if (icon) {
                line.push_back("--icon");
                line.push_back(*icon);
            }
            continue;
        }
        std::string expanded;
        bool hadCode = false;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%' || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            const char code = argument[++i];
            // A doubled percent is only an escape and does not count as a code.
            hadCode = hadCode || code != '%';
            switch (code) {
                case '%':
                    expanded += '%';
                    break;
                case 'c':
                    expanded += name;
                    break;
                case 'k':
                    expanded += entryPath;
                    break;
                case 'f':
                case 'u':
                case 'F':
                case 'U':
                    // An embedded code turns "--file=%f" into "--file=/a" for the target "/a", and
                    // into "--file=" when there are no targets.
                    if (!targets.empty()) expanded += targets.front();
                    break;
                default:
                    break;  // deprecated (%d %D %n %N %v %m) and unknown codes go
            }
        }
        // Drops an argument that consisted only of codes and came out empty, such as "%d". One
        // written as empty quotes has no code and is passed on.
        if (hadCode && expanded.empty()) continue;
        line.push_back(std::move(expanded));
    }
    // With no target code to mark a place, the targets are still handed over, after the options.
    if (!placedOptions) {
        line.insert(line.end(), options.begin(), options.end());
        line.insert(line.end(), targets.begin(), targets.end());
    }
    return line;
}

}  // namespace orvane::platform
