/*
 * Reads the text of a MIME association list into three tables and works out where such lists may
 * lie. The parser goes line by line, and the latest group heading decides which table an entry
 * joins. The file list is built from the XDG folders alone, without looking whether a file exists.
 */
#include "Posix/MimeAppsList.h"

#include "Posix/KeyFileText.h"

namespace orvane::platform {

namespace {

// Splits at semicolons and skips blank pieces, so "a.desktop; ;b.desktop;" gives two ids.
std::vector<std::string> ids(std::string_view value) {
    std::vector<std::string> list;
    while (!value.empty()) {
        auto end = value.find(';');
        auto id = trimmedKeyFileText(value.substr(0, end));
        if (!id.empty()) list.emplace_back(id);
        value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
    }
    return list;
}

}  // namespace

MimeAppsList MimeAppsList::parse(std::string_view text) {
    MimeAppsList list;
    // Null before the first heading and inside unknown groups, whose entries are skipped.
    Table* group = nullptr;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trimmedKeyFileText(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            group = line == "[Default Applications]"   ? &list.defaults
                    : line == "[Added Associations]"   ? &list.added
                    : line == "[Removed Associations]" ? &list.removed
                                                       : nullptr;
            continue;
        }
        auto equals = line.find('=');
        if (!group || equals == std::string_view::npos) continue;
        auto type = trimmedKeyFileText(line.substr(0, equals));
        if (type.empty()) continue;
        // A type that occurs again in the same group adds to its list, and a type without ids
        // still gets an empty entry.
        auto& entries = (*group)[std::string(type)];
        for (auto& id : ids(line.substr(equals + 1))) entries.push_back(std::move(id));
    }
    return list;
}

std::vector<std::string> MimeAppsList::files(const XdgDirectories& directories) {
    std::vector<std::string> folders{directories.configHome};
    for (const auto& d : directories.configDirs) folders.push_back(d);
    folders.push_back(directories.dataHome + "/applications");
    for (const auto& d : directories.dataDirs) folders.push_back(d + "/applications");
    std::vector<std::string> files;
    // With the desktop "gnome" and the folder "/etc/xdg", this gives
    // "/etc/xdg/gnome-mimeapps.list", then "/etc/xdg/mimeapps.list".
    for (const auto& folder : folders) {
        for (const auto& desktop : directories.currentDesktops)
            files.push_back(folder + "/" + desktop + "-mimeapps.list");
        files.push_back(folder + "/mimeapps.list");
    }
    return files;
}

}  // namespace orvane::platform
