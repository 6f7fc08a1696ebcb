/*
 * Keeps an index of installed applications and answers lookups by id, path, running process, MIME
 * type and URL scheme. Every index lookup takes the mutex and goes through index(), which compares
 * folder times and rebuilds when something differs; references into the index hold only while that
 * lock does. Building walks the roots in order, lets the first readable entry claim an id, and
 * puts entries shown in menus ahead of the others. Lookup by path for launching reads the file
 * directly instead. Public methods return copies, so callers hold nothing that a rebuild could
 * replace.
 */
#include "Posix/DesktopApplications.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Posix/MimeAppsList.h"

namespace orvane::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view suffix = ".desktop";
/// Deeper nesting than any desktop uses.
constexpr int maxFolderDepth = 6;
/// An entry file larger than this is not read (real ones are a few kilobytes).
constexpr std::uintmax_t maxEntrySize = 1 << 20;

/// ASCII lower case, for comparing a window's class with an entry's names.
std::string folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The length test comes first because the subtraction would otherwise wrap and substr would throw.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Nanoseconds since the epoch, so two changes within one second can still differ: 5 s and 7 ns
// give 5000000007. None when the path cannot be examined.
std::optional<std::int64_t> modificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Resolves links and dots so that two spellings of one program compare equal. The file has to
// exist; any error gives none.
std::optional<std::string> canonical(const std::string& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved.string();
}

}  // namespace

// Both references are kept, so the runtime and the processes must outlive this object.
DesktopApplications::DesktopApplications(Runtime& runtime, Processes& processes)
    : runtime_(runtime), processes_(processes) {}

// Prints once for each path and modification time, so a rebuild stays quiet about a known bad
// entry while an edited one is reported again. Changes reported_, so the mutex must be held.
void DesktopApplications::report(const std::string& path, const std::string& reason) {
    const auto key = std::make_pair(path, modificationTime(path).value_or(0));
    if (!reported_.insert(key).second) return;
    std::fprintf(stderr, "orvane: skipping desktop entry %s: %s\n", path.c_str(), reason.c_str());
}

// Called with the mutex held, since it may report. A file that is missing or cannot be opened
// gives none silently; one that is too large or does not parse is also reported.
std::optional<DesktopEntry> DesktopApplications::readEntry(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    if (size > maxEntrySize) {
        report(path, "larger than 1 MiB");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = DesktopEntry::parse(text.str(), messageLocales());
    if (!parsed.ok()) {
        report(path, parsed.error());
        return std::nullopt;
    }
    return std::move(parsed).value();
}

// Uses the path below the first root that contains it, with slashes turned into dashes:
// "/r/kde4/kate.desktop" under "/r" becomes "kde4-kate". The character after the root must be a
// slash, so "/r-old/x.desktop" is not taken as lying under "/r". A path outside every root gets
// its bare filename.
std::string DesktopApplications::idOfPath(const std::string& path,
                                          const std::vector<std::string>& roots) const {
    std::string relative;
    for (const auto& root : roots)
        if (path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
            path[root.size()] == '/') {
            relative = path.substr(root.size() + 1);
            break;
        }
    if (relative.empty()) relative = fs::path(path).filename().string();
    std::replace(relative.begin(), relative.end(), '/', '-');
    if (endsWith(relative, suffix)) relative.resize(relative.size() - suffix.size());
    return relative;
}

// A name containing a slash is checked as it stands. Any other is tried in each absolute PATH
// folder in turn, and the first executable match wins.
std::optional<std::string> DesktopApplications::resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        if (processes_.isExecutableFile(program)) return program;
        return std::nullopt;
    }
    const auto path = processes_.environment("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    // The last folder has no colon after it, so end becomes the path's length and start then
    // passes it, ending the loop. Equality is allowed because a trailing colon leaves one empty,
    // skipped folder.
    while (start <= path.size()) {
        auto end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const auto folder = path.substr(start, end - start);
        // An empty or relative entry would make the result depend on the working folder.
        if (!folder.empty() && folder.front() == '/') {
            auto candidate = folder + "/" + program;
            if (processes_.isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Collects entries root by root into a shown and an undisplayed list, then joins the two. The
// result keeps two rules other methods rely on: each id in order has an entry in byID, and ids are
// unique. Called with the mutex held, because reading entries may report.
DesktopApplications::Index DesktopApplications::build(const XdgDirectories& directories) {
    Index index;
    index.roots = directories.applicationRoots();
    std::set<std::string, std::less<>> taken;
    std::vector<Indexed> shown, notShown;
    for (const auto& root : index.roots) {
        // Depth-first, a folder's own entries before its subfolders'.
        std::vector<std::pair<std::string, int>> pending{{root, 0}};
        while (!pending.empty()) {
            auto [folder, depth] = pending.back();
            pending.pop_back();
            auto stamp = modificationTime(folder);
            // A missing folder is stamped -1, so its later creation counts as a change. The time
            // is taken before the listing, so a change made during the walk can show up at the
            // next comparison.
            index.folderStamps.emplace_back(folder, stamp.value_or(-1));
            if (!stamp) continue;
            index.folders.push_back(folder);
            std::vector<std::string> files, subfolders;
            std::error_code error;
            for (fs::directory_iterator it(folder, error), end; !error && it != end;
                 it.increment(error)) {
                const auto path = it->path().string();
                std::error_code typeError;
                if (it->is_directory(typeError)) {
                    // Linked folders are not entered: a link back up would repeat the tree.
                    if (depth < maxFolderDepth && !it->is_symlink(typeError))
                        subfolders.push_back(path);
                } else if (endsWith(path, suffix)) {
                    files.push_back(path);
                }
            }
            // Directory iteration has no fixed order, and files such as "b-c.desktop" and
            // "b/c.desktop" share the id "b-c". Sorting, with a folder's own files handled first,
            // makes the winner the same each time.
            std::sort(files.begin(), files.end());
            // Descending, because pending is a stack: "b" is pushed before "a", so "a" is popped
            // first.
            std::sort(subfolders.rbegin(), subfolders.rend());
            for (auto& s : subfolders) pending.emplace_back(std::move(s), depth + 1);
            for (const auto& path : files) {
                auto id = idOfPath(path, {root});
                if (taken.count(id)) continue;
                auto entry = readEntry(path);
                // An unreadable entry is as good as absent, so a later folder's may count.
                if (!entry) continue;
                // The id is claimed before the checks below, so an entry that is hidden, is no
                // application or lacks its TryExec program still blocks entries of that id in
                // later folders.
                taken.insert(id);
                if (entry->hidden || !entry->isApplication()) continue;
                Indexed indexed{Application{id, path, std::move(*entry)}, std::nullopt};
                const auto& e = indexed.app.entry;
                if (e.tryExec && !resolveProgram(*e.tryExec)) continue;
                // front() exists because parsing fails for an application without a program. The
                // canonical path is what applicationOfProcess compares; an entry whose program is
                // not found stays indexed without one.
                if (auto program = resolveProgram(e.arguments.front()))
                    indexed.program = canonical(*program);
                (e.noDisplay ? notShown : shown).push_back(std::move(indexed));
            }
        }
    }
    // Entries meant for menus come before helpers, so a process finds its real application.
    for (auto* list : {&shown, &notShown})
        for (auto& indexed : *list) {
            // The id is copied into order before the next statement moves the entry away.
            index.order.push_back(indexed.app.id);
            index.byID.emplace(indexed.app.id, std::move(indexed));
        }
    return index;
}

// Rebuilds when the roots derived from the environment differ or any stamped folder has a new
// time, as happens when an entry is added, removed or renamed in it. The returned reference is
// valid until the next rebuild, so callers keep the mutex while using it.
const DesktopApplications::Index& DesktopApplications::index() {
    const auto directories = XdgDirectories::fromEnvironment();
    bool fresh = index_ && index_->roots == directories.applicationRoots();
    if (fresh)
        for (const auto& [folder, stamp] : index_->folderStamps)
            if (modificationTime(folder).value_or(-1) != stamp) {
                fresh = false;
                break;
            }
    if (!fresh) index_ = build(directories);
    return *index_;
}

std::vector<std::string> DesktopApplications::applicationFolders() {
    std::lock_guard lock(mutex_);
    return index().folders;
}

// Touches no member state and needs no lock. An error part way through gives none rather than a
// partial list.
std::optional<std::vector<std::string>> DesktopApplications::listDirectory(
    std::string_view folder) {
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error) return std::nullopt;
    std::vector<std::string> paths;
    for (fs::directory_iterator end; !error && it != end; it.increment(error))
        paths.push_back(it->path().string());
    if (error) return std::nullopt;
    return paths;
}

// Accepts the id with or without its ending, so "org.gnome.Terminal.desktop" and
// "org.gnome.Terminal" find the same entry.
std::optional<DesktopApplications::Application> DesktopApplications::application(
    std::string_view bundleID) {
    if (endsWith(bundleID, suffix)) bundleID.remove_suffix(suffix.size());
    std::lock_guard lock(mutex_);
    const auto& byID = index().byID;
    auto it = byID.find(bundleID);
    if (it == byID.end()) return std::nullopt;
    return it->second.app;
}

std::optional<std::string> DesktopApplications::applicationPath(std::string_view bundleID) {
    auto app = application(bundleID);
    if (!app) return std::nullopt;
    return app->path;
}

// Finds the entry through its id and then requires the same path, which rules out a file shadowed
// by an earlier folder. Paths are compared as text, so the path must be spelled as the index has
// it. Hidden entries are not in the index at all.
std::optional<std::string> DesktopApplications::menuName(std::string_view path) {
    const std::string file(path);
    if (!endsWith(file, suffix)) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto& idx = index();
    auto it = idx.byID.find(idOfPath(file, idx.roots));
    if (it == idx.byID.end() || it->second.app.path != file || it->second.app.entry.noDisplay)
        return std::nullopt;
    return it->second.app.entry.name;
}

// Reads the file on each call and checks neither the index, NoDisplay nor TryExec, so it also
// serves files outside the roots. The lock is for readEntry, which may record a report.
std::optional<DesktopApplications::Application> DesktopApplications::applicationAt(
    std::string_view path) {
    const std::string file(path);
    if (!endsWith(file, suffix)) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto entry = readEntry(file);
    if (!entry || entry->hidden || !entry->isApplication()) return std::nullopt;
    return Application{idOfPath(file, XdgDirectories::fromEnvironment().applicationRoots()), file,
                       std::move(*entry)};
}

std::optional<std::string> DesktopApplications::bundleIdentifierOfBundle(std::string_view path) {
    auto app = applicationAt(path);
    if (!app) return std::nullopt;
    return app->id;
}

// Tries StartupWMClass first, then the executable. If several entries share that executable, the
// window's class or instance must equal an entry's id or name, ignoring case; otherwise the answer
// is none.
std::optional<DesktopApplications::Application> DesktopApplications::applicationOfProcess(
    std::string_view windowClass, std::string_view windowInstance,
    const std::optional<std::string>& executable) {
    std::lock_guard lock(mutex_);
    const auto& idx = index();
    if (!windowClass.empty() || !windowInstance.empty())
        for (const auto& id : idx.order) {
            const auto& indexed = idx.byID.find(id)->second;
            // An empty StartupWMClass is ignored, since it would equal an empty class or instance
            // and claim an unrelated window.
            const auto& wmClass = indexed.app.entry.startupWMClass;
            if (wmClass && !wmClass->empty() &&
                (*wmClass == windowClass || *wmClass == windowInstance))
                return indexed.app;
        }
    if (!executable) return std::nullopt;
    const auto exe = canonical(*executable);
    if (!exe) return std::nullopt;
    // These pointers lead into the index, which stays in place while the lock is held.
    std::vector<const Indexed*> sharing;
    for (const auto& id : idx.order) {
        const auto& indexed = idx.byID.find(id)->second;
        // Both sides are canonical paths. An entry without a program holds no value and so cannot
        // equal exe, which has one here.
        if (indexed.program == exe) sharing.push_back(&indexed);
    }
    if (sharing.empty()) return std::nullopt;
    // A program asked after without a window: its first entry.
    if (sharing.size() == 1 || (windowClass.empty() && windowInstance.empty()))
        return sharing.front()->app;
    // Launchers of one program (a terminal behind "Calculator" and "Music" entries): only the
    // one the window names is this process's. Taking the first would make "open music" bring
    // any running terminal forward instead of starting anything.
    auto names = [&](const Indexed& indexed, std::string_view text) {
        if (text.empty()) return false;
        const std::string said = folded(text);
        return folded(indexed.app.id) == said || folded(indexed.app.entry.name) == said;
    };
    for (const Indexed* indexed : sharing)
        if (names(*indexed, windowClass) || names(*indexed, windowInstance)) return indexed->app;
    return std::nullopt;
}

// Reads the lists before taking the lock, then looks in three stages: defaults of every list,
// added associations, and types declared by the entries themselves. Only installed applications
// are returned, with ids lacking their ending.
std::optional<std::string> DesktopApplications::defaultApplicationID(std::string_view mimeType) {
    const auto directories = XdgDirectories::fromEnvironment();
    std::vector<MimeAppsList> lists;
    for (const auto& file : MimeAppsList::files(directories)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        lists.push_back(MimeAppsList::parse(text.str()));
    }
    std::lock_guard lock(mutex_);
    const auto& idx = index();
    // Turns a listed "foo.desktop" into the index's "foo", or gives none when no such entry is
    // indexed.
    auto installed = [&](std::string id) -> std::optional<std::string> {
        if (endsWith(id, suffix)) id.resize(id.size() - suffix.size());
        if (idx.byID.count(id)) return id;
        return std::nullopt;
    };
    auto entries = [&](const MimeAppsList::Table& table) -> const std::vector<std::string>* {
        auto it = table.find(mimeType);
        return it == table.end() ? nullptr : &it->second;
    };
    for (const auto& list : lists)
        if (auto ids = entries(list.defaults))
            for (const auto& id : *ids)
                if (auto found = installed(id)) return found;
    // A removal holds for its own file and every less important one.
    std::set<std::string> removed;
    // If the first list removes an application and the second adds it, it is skipped. If the first
    // adds it and the second removes it, it is returned before the removal is read. Defaults were
    // settled above, so removals do not affect them.
    for (const auto& list : lists) {
        if (auto ids = entries(list.removed))
            for (const auto& id : *ids) removed.insert(installed(id).value_or(id));
        if (auto ids = entries(list.added))
            for (const auto& id : *ids)
                if (auto found = installed(id); found && !removed.count(*found)) return found;
    }
    // Index order puts entries shown in menus first, so an undisplayed helper is chosen only when
    // no shown entry declares the type.
    for (const auto& id : idx.order) {
        const auto& types = idx.byID.find(id)->second.app.entry.mimeTypes;
        if (!removed.count(id) && std::find(types.begin(), types.end(), mimeType) != types.end())
            return id;
    }
    return std::nullopt;
}

// Takes the text before the first colon as the scheme, so "HTTPS:x" is looked up as
// "x-scheme-handler/https". Text without a colon, with nothing before it, or with another
// character such as a slash there gives none.
std::optional<std::string> DesktopApplications::applicationPathToOpen(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme(url.substr(0, colon));
    for (char c : scheme)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    // Schemes are case-insensitive, while the MIME type lookup compares exactly.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto id = defaultApplicationID("x-scheme-handler/" + scheme);
    if (!id) return std::nullopt;
    return applicationPath(*id);
}

}  // namespace orvane::platform
