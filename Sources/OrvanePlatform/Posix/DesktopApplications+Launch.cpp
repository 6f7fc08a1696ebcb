/*
 * Starts applications from their desktop entries, starts further copies of this program, finds a
 * terminal and shows folders through xdg-open. A launch reads the entry afresh, expands it into
 * one or more command lines, resolves each program to an executable and spawns it detached.
 * Failures travel back as a sentence for the user, and completions are posted to the main queue.
 * The shared index is touched only in the terminal search, under its lock; helpers that lock for
 * themselves are called before that lock is taken.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "Posix/DesktopApplications.h"

namespace orvane::platform {

namespace {

// Falls back to the file's stem when the entry could not be read or its Name is empty, so
// "/x/foo.desktop" is called "foo" in the message.
std::string displayName(const std::string& path,
                        const std::optional<DesktopApplications::Application>& app) {
    if (app && !app->entry.name.empty()) return app->entry.name;
    return std::filesystem::path(path).stem().string();
}

}  // namespace

// Hands the result to the main queue instead of calling back directly, so the caller's stack has
// no part in the completion. An empty completion is dropped here, which lets callers pass one
// without checking.
void DesktopApplications::complete(OpenCompletion completion, std::optional<std::string> error) {
    if (!completion) return;
    runtime_.mainQueue().async(
        [completion = std::move(completion), error = std::move(error)] { completion(error); });
}

void DesktopApplications::launch(std::string_view path, const std::vector<std::string>& targets,
                                 const OpenConfiguration& configuration,
                                 OpenCompletion completion) {
    // The start itself runs synchronously on the calling thread; only its answer goes through the
    // queue.
    complete(std::move(completion), start(path, targets, configuration));
}

std::optional<std::string> DesktopApplications::start(std::string_view path,
                                                      const std::vector<std::string>& targets,
                                                      const OpenConfiguration& configuration) {
    const std::string file(path);
    // Reads the file itself rather than the index, so an entry that menus do not show, or one
    // outside the applications folders, can still be started. The call takes and releases the
    // mutex, so it must not be held here.
    const auto app = applicationAt(file);
    const auto cannotOpen = [&](const std::string& reason) {
        return "The application “" + displayName(file, app) + "” can’t be opened: " + reason;
    };
    if (!app) return cannotOpen("it is no usable desktop entry");
    // A target that begins with a dash would reach the program as one of its options.
    for (const auto& target : targets)
        if (target.empty() || target.front() == '-')
            return cannotOpen("“" + target + "” is no file or address");

    const auto& entry = app->entry;
    // An entry that takes one target at a time runs once for each.
    std::vector<std::vector<std::string>> commands;
    const auto& options = configuration.arguments;
    // With targets a and b, an entry with "%f" gives two commands and one with "%F" gives one. An
    // entry without target codes also gives one, since commandLine then appends both targets.
    if (targets.size() > 1 && entry.takesTargets() && !entry.takesManyTargets()) {
        for (const auto& target : targets)
            commands.push_back(entry.commandLine({target}, file, options));
    } else {
        commands.push_back(entry.commandLine(targets, file, options));
    }
    // The terminal becomes the program to resolve below, and the entry's own command follows "-e"
    // as its arguments.
    if (entry.terminal)
        for (auto& command : commands)
            command.insert(command.begin(), {"x-terminal-emulator", "-e"});

    // The first failure ends the loop and is the answer for the whole launch; commands spawned
    // before it are not undone.
    for (const auto& command : commands) {
        // Codes that expand to nothing leave no argument, so a line made only of "%f" is empty
        // when there are no targets or options. The check must precede front().
        if (command.empty()) return cannotOpen("its Exec line names no program");
        const auto program = resolveProgram(command.front());
        if (!program) return cannotOpen(command.front() + " was not found");
        auto spawned = processes_.spawnDetached(*program, {command.begin() + 1, command.end()});
        if (!spawned.ok()) return cannotOpen(spawned.error().description);
    }
    return std::nullopt;
}

// Asks applicationOfProcess with no window names, so only the executable is compared. That call
// locks the mutex, which is not recursive, so the lock for the fallback search is taken only
// afterwards.
std::optional<TerminalProgram> DesktopApplications::userTerminal() {
    if (auto program = resolveProgram("x-terminal-emulator")) {
        auto app = applicationOfProcess("", "", program);
        return TerminalProgram{*program, app ? std::optional(app->path) : std::nullopt};
    }
    std::lock_guard lock(mutex_);
    const auto& idx = index();
    // Follows the index order, so terminals meant for menus are preferred to undisplayed ones. An
    // entry whose program was not found is passed over.
    for (const auto& id : idx.order) {
        const auto& indexed = idx.byID.find(id)->second;
        const auto& categories = indexed.app.entry.categories;
        if (indexed.program &&
            std::find(categories.begin(), categories.end(), "TerminalEmulator") != categories.end())
            return TerminalProgram{*indexed.program, indexed.app.path};
    }
    return std::nullopt;
}

void DesktopApplications::launchNewInstance(const std::vector<std::string>& arguments,
                                            OpenCompletion completion) {
    const auto executable = processes_.ownExecutablePath();
    if (!executable)
        return complete(std::move(completion),
                        std::string("This program’s own executable cannot be found"));
    auto spawned = processes_.spawnDetached(*executable, arguments);
    if (!spawned.ok())
        return complete(std::move(completion), *executable + ": " + spawned.error().description);
    complete(std::move(completion), std::nullopt);
}

// Works out the parent folder of each path and opens it once: "/a/x" and "/a/y" open "/a" a single
// time. Empty paths and paths that cannot be made absolute are skipped, and a failed spawn does
// not stop the rest.
void DesktopApplications::revealInFileViewer(const std::vector<std::string>& paths) {
    const auto opener = resolveProgram("xdg-open");
    if (!opener) {
        std::fprintf(stderr, "orvane: cannot show files: xdg-open was not found\n");
        return;
    }
    std::set<std::string> opened;
    for (const auto& path : paths) {
        if (path.empty()) continue;
        std::error_code error;
        // Absolute, so the folder can never be read as one of xdg-open's options.
        auto folder =
            std::filesystem::absolute(std::filesystem::path(path), error).lexically_normal();
        if (error) continue;
        // A trailing slash survives normalisation as an empty filename, so one parent_path only
        // strips the slash. "/a/b" and "/a/b/" therefore both give "/a".
        if (folder.has_filename())
            folder = folder.parent_path();
        else
            folder = folder.parent_path().parent_path();
        if (!opened.insert(folder.string()).second) continue;
        auto spawned = processes_.spawnDetached(*opener, {folder.string()});
        if (!spawned.ok())
            std::fprintf(stderr, "orvane: cannot show %s: %s\n", folder.c_str(),
                         spawned.error().description.c_str());
    }
}

}  // namespace orvane::platform
