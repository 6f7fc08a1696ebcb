/*
 * Resolves what a user typed to an installed application and gets applications to show a new
 * window, document, page or terminal. The finders return an `App` only once both its fields are
 * filled, and the acting methods take that pair, so a caller looks up first and acts second. Menu
 * presses go through `menuItems`, which hands back enabled items with normalised titles for plain
 * string comparison. Terminals and browsers are started with arguments from `OpenerScripts`, or
 * handed to the workspace. Nothing is cached between calls, so the running applications, menus and
 * window rows are read afresh each time.
 */
#include "Windows/WindowOpener.h"

#include <set>

#include "Opening/AppSearch.h"
#include "Opening/KnownBundles.h"
#include "Opening/OpenerScripts.h"
#include "Support/UnicodeText.h"
#include "WindowList.h"
#include "Windows/AXRead.h"

namespace orvane {

namespace {

/// Any secure web page: the system's default browser opens it.
constexpr const char* probeAddress = "https://example.com";

// Lower-cases, then strips spaces, full stops and ellipses from both ends, so that menu titles can
// be compared with `==`: "New Window…" becomes "new window". Characters inside the title stay, and
// a title made only of trimmable characters becomes empty.
std::string normalisedTitle(std::string_view title) {
    std::string text = UnicodeText::lowercased(title);
    // Returns 0 for a character that must stay, which ends the calling loop. The front case reads
    // `text[at]` and the back case `text[at - 1]`, so both need a non-empty remainder; the loops
    // check `first < last` before each call.
    auto trimmable = [&](std::size_t at, bool front) -> std::size_t {
        // The byte length of a trimmable character at `at` (front) or ending at `at` (back).
        static const std::string ellipsis = "\u2026";
        if (front) {
            if (text[at] == ' ' || text[at] == '.') return 1;
            if (text.compare(at, ellipsis.size(), ellipsis) == 0) return ellipsis.size();
        } else {
            if (text[at - 1] == ' ' || text[at - 1] == '.') return 1;
            // The offsets are unsigned: without this test, subtracting the ellipsis length near
            // the start of the text would wrap round to a huge position and `compare` would throw.
            if (at >= ellipsis.size() &&
                text.compare(at - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
                return ellipsis.size();
        }
        return 0;
    };
    std::size_t first = 0, last = text.size();
    while (first < last) {
        std::size_t n = trimmable(first, true);
        if (n == 0) break;
        first += n;
    }
    while (last > first) {
        std::size_t n = trimmable(last, false);
        if (n == 0) break;
        last -= n;
    }
    return text.substr(first, last - first);
}

// Gives null both for an absent key and for a value of another type, so callers handle the two
// alike. The pointer refers into `row` and is valid only as long as that entry is.
template <class T>
const T* member(const platform::PlistDict& row, std::string_view key) {
    auto it = row.find(std::string(key));
    if (it == row.end()) return nullptr;
    return std::get_if<T>(&it->second.value);
}

}  // namespace

WindowOpener::WindowOpener(platform::Platform& platform, WindowListRows windowListRows)
    : platform_(platform), windowListRows_(std::move(windowListRows)) {}

std::optional<WindowOpener::App> WindowOpener::app(std::string_view name) {
    auto& workspace = platform_.workspace;
    const std::string query = AppSearch::trimmedQuery(name);
    // A dot only makes the query a possible bundle identifier. When no application has it, the
    // search goes on by name, so a name that merely contains a dot can still be found.
    if (query.find('.') != std::string::npos) {
        if (auto path = workspace.applicationPath(query)) {
            // The bundle's own identifier, so that it compares equal to what the model
            // records for its windows whatever the case it was typed in.
            std::string bundleID = workspace.bundleIdentifierOfBundle(*path).value_or(query);
            return App{bundleID, *path};
        }
    }
    const std::string key = AppSearch::key(query);
    // Stops before the name searches, because an empty key is contained in every name.
    if (key.empty()) return std::nullopt;
    for (const auto& running : workspace.runningApplications()) {
        if (!running.localizedName || AppSearch::key(*running.localizedName) != key) continue;
        if (running.bundleIdentifier && running.bundlePath)
            return App{*running.bundleIdentifier, *running.bundlePath};
        // Only the first running application of this name counts. If it lacks an identifier or a
        // path, the installed bundles are searched instead.
        break;
    }
    const std::string extension = workspace.bundleExtension();
    // Parallel lists: `keys[i]` is a name for `paths[i]`, so every push must go to both. A bundle
    // with a shown name takes two places, for example 0 for its file name and 1 for the shown one,
    // both with the same path.
    std::vector<std::string> paths, keys;
    for (const auto& folder : workspace.applicationFolders()) {
        auto entries = workspace.listDirectory(folder);
        // A folder that cannot be listed is skipped, and the remaining ones are still searched.
        if (!entries) continue;
        for (const auto& path : *entries) {
            if (auto candidate = AppSearch::candidateKey(path, extension)) {
                paths.push_back(path);
                keys.push_back(std::move(*candidate));
                // The name the desktop shows for it (a desktop entry's Name) finds it too.
                if (auto shown = workspace.applicationName(path)) {
                    paths.push_back(path);
                    keys.push_back(AppSearch::key(*shown));
                }
            }
        }
    }
    // The result is an index into `keys`, which serves equally for `paths`.
    auto best = AppSearch::bestCandidate(key, keys);
    if (!best) return std::nullopt;
    auto bundleID = workspace.bundleIdentifierOfBundle(paths[*best]);
    // A best match without an identifier ends the search with nothing; the next best is not tried.
    if (!bundleID) return std::nullopt;
    return App{*bundleID, paths[*best]};
}

std::optional<WindowOpener::App> WindowOpener::defaultBrowser() {
    // Only asks which application would open the address; no page is opened here.
    auto path = platform_.workspace.applicationPathToOpen(probeAddress);
    if (!path) return std::nullopt;
    auto bundleID = platform_.workspace.bundleIdentifierOfBundle(*path);
    if (!bundleID) return std::nullopt;
    return App{*bundleID, *path};
}

// Tries the alias table, then the user's own terminal emulator, then the general name search. An
// alias whose application is not installed falls through to the later steps, and a missing name
// never reaches `app`.
std::optional<WindowOpener::App> WindowOpener::terminal(const std::optional<std::string>& name) {
    const auto& table = AppSearch::terminalBundleIDs();
    const std::string key = AppSearch::terminalKey(name);
    if (auto known = table.find(key); known != table.end()) {
        if (auto path = platform_.workspace.applicationPath(known->second))
            return App{known->second, *path};
    }
    // Where there is no Terminal application, "Terminal" is the user's terminal emulator:
    // its application when known, else the program itself.
    if (key == "terminal")
        if (auto user = userTerminal()) {
            if (user->applicationPath)
                if (auto id = platform_.workspace.bundleIdentifierOfBundle(*user->applicationPath))
                    return App{*id, *user->applicationPath};
            // Reached when there is no application path or its bundle has no identifier. The pair
            // then describes a bare program: a name derived from it stands in for the identifier,
            // and the program takes the place of the bundle's location.
            return App{OpenerScripts::bundleName(user->program), user->program};
        }
    if (name) return app(*name);
    return std::nullopt;
}

std::map<uint32_t, bool> WindowOpener::windowVisibility(const App& app) {
    // An application may run as several processes, so rows are matched against the set of all
    // their pids.
    std::set<platform::Pid> pids;
    for (const auto& running : platform_.workspace.runningApplications(app.bundleID))
        pids.insert(running.pid);
    std::map<uint32_t, bool> visibility;
    // With no process there can be no matching row, so the window list is not read at all.
    if (pids.empty()) return visibility;
    namespace keys = platform::WindowList;
    for (const auto& value : windowListRows_()) {
        const auto* row = std::get_if<platform::PlistDict>(&value.value);
        if (!row) continue;
        const auto* pid = member<std::int64_t>(*row, keys::ownerPID);
        const auto* layer = member<std::int64_t>(*row, keys::layer);
        const auto* number = member<std::int64_t>(*row, keys::number);
        if (!pid || !layer || !number || *layer != 0) continue;
        // The range is checked before the number is narrowed to 32 bits; otherwise 4294967296
        // would turn into window 0.
        if (*number < 0 || *number > UINT32_MAX || !pids.contains(static_cast<platform::Pid>(*pid)))
            continue;
        const auto* onScreen = member<bool>(*row, keys::isOnscreen);
        // A row without the on-screen flag counts as off screen but still gets an entry. Should a
        // number appear twice, the later row wins.
        visibility[static_cast<uint32_t>(*number)] = onScreen && *onScreen;
    }
    return visibility;
}

// Walks from the menu bar to its titles, to the menu under each title, to that menu's entries;
// submenus are not entered. An unreadable bar gives an empty list, while an unreadable menu is
// merely skipped. Only the first running process is asked.
std::vector<std::pair<platform::AXElement, std::string>> WindowOpener::menuItems(const App& app) {
    std::vector<std::pair<platform::AXElement, std::string>> items;
    auto running = platform_.workspace.runningApplications(app.bundleID);
    if (running.empty()) return items;
    auto& ax = platform_.ax;
    auto bar = AXRead::element(ax, ax.application(running.front().pid), "AXMenuBar");
    if (!bar) return items;
    auto menus = AXRead::elements(ax, *bar, "AXChildren");
    if (!menus) return items;
    // The first menu is the system's own and is never searched.
    for (std::size_t index = 1; index < menus->size(); ++index) {
        // A menu bar child is just the title; the menu itself is that child's first child, and the
        // entries hang one level below.
        auto opened = AXRead::elements(ax, (*menus)[index], "AXChildren");
        if (!opened || opened->empty()) continue;
        auto entries = AXRead::elements(ax, opened->front(), "AXChildren");
        if (!entries) continue;
        for (const auto& entry : *entries) {
            auto title = AXRead::text(ax, entry, "AXTitle");
            // Disabled entries are dropped here, so the pressing methods can take the first title
            // that fits.
            if (!title || !AXRead::isTrue(ax, entry, "AXEnabled")) continue;
            items.emplace_back(entry, normalisedTitle(*title));
        }
    }
    return items;
}

bool WindowOpener::press(const platform::AXElement& item) {
    return platform_.ax.performAction(item, "AXPress") == platform::AXError::success;
}

bool WindowOpener::pressNewWindowMenuItem(const App& app) {
    auto items = menuItems(app);
    // An exact title anywhere in the menus beats a looser one in an earlier menu, hence two passes
    // over the same items. The first match decides: if its press fails, the result is false and no
    // other item is tried.
    for (const auto& [item, title] : items)
        if (title == "new window") return press(item);
    for (const auto& [item, title] : items) {
        std::string_view t(title);
        // Accepts titles with words in between, such as "New Finder Window", which arrives here as
        // "new finder window". The comparisons can be in lower case because `menuItems` has
        // already folded the title.
        if (t.starts_with("new ") && t.ends_with(" window") &&
            t.find("private") == std::string_view::npos &&
            t.find("incognito") == std::string_view::npos &&
            t.find("tor ") == std::string_view::npos)
            return press(item);
    }
    return false;
}

bool WindowOpener::pressNewDocumentMenuItem(const App& app) {
    // Both titles are tested in one pass, so menu order decides between them. "New…" matches too,
    // since its ellipsis has been trimmed.
    for (const auto& [item, title] : menuItems(app))
        if (title == "new" || title == "new document") return press(item);
    return false;
}

Result<void, WindowOpener::OpenError> WindowOpener::run(const std::string& path,
                                                        const std::vector<std::string>& arguments) {
    // Multiplying before the cast keeps fractions of a second: a limit of 1.5 would give 1500
    // milliseconds.
    auto limit = std::chrono::milliseconds(
        static_cast<std::int64_t>(OpenerScripts::runTimeLimitSeconds * 1000));
    auto outcome = platform_.processes.runToExitWithin(path, arguments, limit);
    if (!outcome.ok()) return Failure{OpenError{outcome.error().description}};
    if (outcome.value().timedOut) return Failure{OpenError{OpenerScripts::runTimedOut(path)}};
    const auto& status = outcome.value().status;
    // A program ended by a signal is a failure whatever its exit code says.
    if (!status.signalled && status.code == 0) return {};
    return Failure{
        OpenError{OpenerScripts::runFailure(path, outcome.value().standardError, status.code)}};
}

Result<void, WindowOpener::OpenError> WindowOpener::launch(
    const App& app, const std::vector<std::string>& arguments) {
    // The workspace returns a text only on failure, so a value here means an error.
    if (auto error = platform_.workspace.launchApplication(app.url, arguments))
        return Failure{OpenError{*error}};
    return {};
}

Result<void, WindowOpener::OpenError> WindowOpener::open(const std::string& address,
                                                         const App& browser) {
    // Arguments come back only for browsers with new-window options of their own; the others go on
    // to the workspace call below.
    if (auto arguments = OpenerScripts::browserArguments(browser.bundleID, address))
        return launch(browser, *arguments);
    // Safari has no build here: the page goes to the default browser.
    const std::string application = browser.bundleID == KnownBundles::safari ? "" : browser.url;
    // No outcome is read back, so success from this branch means only that the page was requested.
    platform_.workspace.openURLs({address}, application, platform::OpenConfiguration{}, nullptr);
    return {};
}

std::optional<platform::TerminalProgram> WindowOpener::userTerminal() {
    return platform_.workspace.userTerminal();
}

Result<std::optional<std::string>, WindowOpener::OpenError> WindowOpener::openTerminal(
    const App& terminal, const std::optional<std::string>& command, const std::string& folder) {
    using Note = std::optional<std::string>;
    // Carries a launch result over to this method's return type: an error passes through, and
    // success becomes an empty note.
    auto noNote = [](Result<void, OpenError> ran) -> Result<Note, OpenError> {
        if (!ran.ok()) return Failure{ran.error()};
        return Note{};
    };
    const std::string shell =
        platform_.processes.environment("SHELL").value_or(OpenerScripts::defaultShell);
    if (terminal.bundleID == KnownBundles::ghostty)
        return noNote(launch(terminal, OpenerScripts::ghosttyArguments(folder, command, shell)));
    if (terminal.bundleID == KnownBundles::warp || terminal.bundleID == KnownBundles::warpOnLinux) {
        // The link is built from the folder alone, so the command cannot travel with it and goes
        // into the note instead.
        auto ran = launch(terminal, {OpenerScripts::warpNewWindowLink(folder)});
        if (!ran.ok()) return Failure{ran.error()};
        return OpenerScripts::warpNote(command);
    }
    // The terminals driven by scripts elsewhere, and the user's own: the user's terminal
    // emulator, started in the folder.
    const auto user = userTerminal();
    const bool scripted =
        terminal.bundleID == KnownBundles::terminal || terminal.bundleID == KnownBundles::iTerm;
    if (scripted && !user)
        return Failure{OpenError{"No terminal named " + OpenerScripts::bundleName(terminal.url)}};
    // Terminal and iTerm accept whatever emulator the user has. Another terminal must be that very
    // emulator, compared by application path when there is one and by program otherwise; if not,
    // it is reported as unsupported.
    if (user && (scripted || (user->applicationPath ? *user->applicationPath == terminal.url
                                                    : user->program == terminal.url))) {
        // Unlike `run`, this does not wait for the program to end, so only a failure to start it
        // is reported.
        auto spawned = platform_.processes.spawnDetachedIn(
            folder, user->program, OpenerScripts::terminalArguments(command, shell));
        if (!spawned.ok())
            return Failure{OpenError{OpenerScripts::launchFailed(
                user->applicationPath.value_or(user->program), spawned.error().description)}};
        return Note{};
    }
    return Failure{OpenError{OpenerScripts::unsupportedTerminal(terminal.url)}};
}

}  // namespace orvane
