/*
 * Plays the part of the workspace: running applications, bundles in folders, launching, event
 * observers and preferences. Running applications live in a table by process and in a launch order
 * that must name the same processes; folders hold the bundles that can be started. Both
 * openApplication and launchApplication go through startApplication, which logs the request, may
 * add a process, and posts the launch before any activation. Completions and launch hooks are
 * queued on the main queue, not run inside the call. Opening requests and preference writes are
 * also logged in the model.
 */
#include <algorithm>

#include "Sim/SimDesktop.h"
#include "Sim/SimDesktopModel.h"

namespace orvane::platform {

namespace {

// Takes the last path component without its suffix: “/Applications/Foo.app” gives “Foo”. The size
// check keeps a name that is just “.app” from becoming empty.
std::string bundleName(std::string_view path) {
    auto slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Passing both ends makes strings of different length unequal. Only A to Z are folded, so the
// result does not depend on the locale and other bytes must match exactly.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

Pid SimDesktop::ownPid() {
    std::lock_guard lock(model_->mutex);
    return model_->ownPid;
}

std::vector<RunningApplication> SimDesktop::runningApplications() {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    std::vector<RunningApplication> list;
    // Oldest launch first. The lookup throws if the order names a process that is not in the
    // table.
    for (auto pid : model_->launchOrder) list.push_back(model_->running(model_->apps.at(pid)));
    return list;
}

std::optional<RunningApplication> SimDesktop::runningApplication(Pid pid) {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    auto it = model_->apps.find(pid);
    if (it == model_->apps.end()) return std::nullopt;
    return model_->running(it->second);
}

std::vector<RunningApplication> SimDesktop::runningApplications(std::string_view bundleID) {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    std::vector<RunningApplication> list;
    for (auto pid : model_->launchOrder) {
        const auto& app = model_->apps.at(pid);
        // The identifier must match exactly, including case, unlike in applicationPath. An
        // application without one does not match.
        if (app.spec.bundleID == bundleID) list.push_back(model_->running(app));
    }
    return list;
}

std::optional<RunningApplication> SimDesktop::frontmostApplication() {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    if (!model_->active) return std::nullopt;
    // The active process must still be in the table, or the lookup throws; whatever removes an
    // application has to clear the active one too.
    return model_->running(model_->apps.at(*model_->active));
}

// Returns whether the process exists, not whether anything changed: one that is already visible
// gives true and posts nothing.
bool SimDesktop::unhide(Pid pid) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->apps.find(pid);
    if (it == model_->apps.end()) return false;
    if (!it->second.hidden) return true;
    // Cleared before posting, so that the application passed to observers is built from the new
    // state.
    it->second.hidden = false;
    model_->postAX(pid, makeElement(ElementKind::application, pid, static_cast<std::uint32_t>(pid)),
                   "AXApplicationShown");
    model_->postNote(SystemEvent::didUnhideApplication, model_->running(it->second));
    return true;
}

bool SimDesktop::activate(Pid pid) {
    std::lock_guard lock(model_->mutex);
    if (!model_->apps.count(pid)) return false;
    model_->activate(pid);
    return true;
}

std::optional<std::string> SimDesktop::applicationPath(std::string_view bundleID) {
    std::lock_guard lock(model_->mutex);
    // Bundle identifiers are looked up without regard to case, as the system's launch
    // services do; the exact spelling wins.
    for (bool exact : {true, false}) {
        // The exact pass covers folders and running applications before the looser pass begins. If
        // a folder holds “com.a.b” and a running application has “com.a.B”, asking for “com.a.B”
        // returns the running one's path. Within one pass, folders win.
        auto same = [&](const std::optional<std::string>& id) {
            return id && (exact ? *id == bundleID : equalIgnoringASCIICase(*id, bundleID));
        };
        for (const auto& [folder, entries] : model_->folders)
            for (const auto& e : entries)
                if (e.bundle && same(e.bundleID)) return folder + "/" + e.name;
        // A running application without a bundle path cannot answer and is passed over.
        for (const auto& [pid, app] : model_->apps)
            if (same(app.spec.bundleID) && app.spec.bundlePath) return app.spec.bundlePath;
    }
    return std::nullopt;
}

// The longest matching prefix wins: with handlers for “x:” and “x:y”, the address “x:yz” goes to
// the second. Handlers with equal prefixes keep the earlier one.
std::optional<std::string> SimDesktop::applicationPathToOpen(std::string_view url) {
    std::lock_guard lock(model_->mutex);
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& handler : model_->urlHandlers)
        if (url.substr(0, handler.first.size()) == handler.first &&
            (!best || handler.first.size() > best->first.size()))
            best = &handler;
    if (!best) return std::nullopt;
    return best->second;
}

std::optional<std::string> SimDesktop::bundleIdentifierOfBundle(std::string_view path) {
    std::lock_guard lock(model_->mutex);
    for (const auto& [folder, entries] : model_->folders)
        for (const auto& e : entries)
            if (e.bundle && folder + "/" + e.name == path) return e.bundleID;
    for (const auto& [pid, app] : model_->apps)
        if (app.spec.bundlePath == path && app.spec.bundleID) return app.spec.bundleID;
    return std::nullopt;
}

std::optional<std::string> SimDesktop::applicationName(std::string_view path) {
    {
        // The block ends the lock before the base class is called, so methods of this class that
        // lock the mutex can be used from there.
        std::lock_guard lock(model_->mutex);
        if (auto shown = model_->shownNames.find(std::string(path));
            shown != model_->shownNames.end())
            return shown->second;
    }
    return Workspace::applicationName(path);
}

std::vector<std::string> SimDesktop::applicationFolders() {
    std::lock_guard lock(model_->mutex);
    // A fixed list with the user's own folder last. It is not checked against the model, so
    // listDirectory may still give nullopt for some of these.
    return {"/Applications",
            "/Applications/Utilities",
            "/System/Applications",
            "/System/Applications/Utilities",
            "/System/Library/CoreServices",
            model_->home + "/Applications"};
}

// A folder unknown to the model gives nullopt, a known but empty one an empty list. Entries that
// are not bundles are included, and the results are full paths.
std::optional<std::vector<std::string>> SimDesktop::listDirectory(std::string_view folder) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->folders.find(std::string(folder));
    if (it == model_->folders.end()) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& e : it->second) paths.push_back(it->first + "/" + e.name);
    return paths;
}

std::string SimDesktop::homeDirectory() {
    std::lock_guard lock(model_->mutex);
    return model_->home;
}

// The start is already done, or has failed, when this returns; only the news of it is deferred.
// The completion gets nullopt on success.
void SimDesktop::openApplication(std::string_view path, const OpenConfiguration& configuration,
                                 OpenCompletion completion) {
    auto error = startApplication(path, configuration);
    if (completion) runtime_.mainQueue().async([completion, error] { completion(error); });
}

// Forces a new process even if the application is running, and returns the error directly instead
// of through a completion.
std::optional<std::string> SimDesktop::launchApplication(
    std::string_view path, const std::vector<std::string>& arguments) {
    OpenConfiguration configuration;
    configuration.createsNewInstance = true;
    configuration.arguments = arguments;
    return startApplication(path, configuration);
}

std::optional<TerminalProgram> SimDesktop::userTerminal() {
    std::lock_guard lock(model_->mutex);
    return model_->userTerminal;
}

void SimDesktop::setUserTerminal(std::optional<TerminalProgram> terminal) {
    std::lock_guard lock(model_->mutex);
    model_->userTerminal = std::move(terminal);
}

std::optional<std::string> SimDesktop::startApplication(std::string_view path,
                                                        const OpenConfiguration& configuration) {
    std::unique_lock lock(model_->mutex);
    // Logged before anything is looked up, so attempts that fail are recorded as well.
    model_->openRequests.push_back(
        OpenRequest{"application", {}, std::string(path), configuration});
    std::optional<std::string> bundleID;
    bool found = false;
    for (const auto& [folder, entries] : model_->folders)
        for (const auto& e : entries)
            if (e.bundle && folder + "/" + e.name == path) {
                found = true;
                bundleID = e.bundleID;
            }
    std::optional<Pid> pid;
    // The loop runs to the end, so the most recently launched process with this path is the one
    // reused. That works even if the path is not among the folders.
    if (!configuration.createsNewInstance)
        for (auto p : model_->launchOrder)
            if (model_->apps.at(p).spec.bundlePath == path) pid = p;
    std::function<void(Pid)> hook;
    // Only a path found as a bundle starts a process. The application is stored and added to the
    // launch order before the note is posted, so the tables are complete by then.
    if (!pid && found) {
        Model::App app;
        app.pid = model_->nextPid++;
        app.spec.bundleID = bundleID;
        app.spec.name = bundleName(path);
        app.spec.bundlePath = std::string(path);
        model_->apps[app.pid] = app;
        model_->launchOrder.push_back(app.pid);
        model_->postNote(SystemEvent::didLaunchApplication, model_->running(app));
        pid = app.pid;
        // The hook is copied while the lock is held and only for a new process; reusing a running
        // one does not trigger it.
        if (auto h = model_->openHooks.find(std::string(path)); h != model_->openHooks.end())
            hook = h->second;
    }
    // Activation follows the launch note and applies to a reused process as well as a new one.
    if (pid && configuration.activates) model_->activate(*pid);
    // The remaining steps use local copies only, so the mutex is not held while work is queued.
    lock.unlock();
    std::optional<std::string> error;
    if (!pid) error = "The application “" + bundleName(path) + "” can’t be opened.";
    // A hook is set only together with a process id, so reading the id here is valid.
    if (hook) runtime_.mainQueue().async([hook, launched = *pid] { hook(launched); });
    return error;
}

// Starts no application and does not check the path: the request is logged and the completion is
// told of success.
void SimDesktop::openURLs(const std::vector<std::string>& urls, std::string_view applicationPath,
                          const OpenConfiguration& configuration, OpenCompletion completion) {
    {
        std::lock_guard lock(model_->mutex);
        model_->openRequests.push_back(
            OpenRequest{"urls", urls, std::string(applicationPath), configuration});
    }
    if (completion) runtime_.mainQueue().async([completion] { completion(std::nullopt); });
}

// Logs the request as a new, inactive instance but adds no process. The outcome is the scripted
// error, copied under the lock for the later completion.
void SimDesktop::launchNewInstance(const std::vector<std::string>& arguments,
                                   OpenCompletion completion) {
    std::optional<std::string> error;
    {
        std::lock_guard lock(model_->mutex);
        OpenConfiguration configuration;
        configuration.activates = false;
        configuration.createsNewInstance = true;
        configuration.arguments = arguments;
        model_->openRequests.push_back(OpenRequest{"newInstance", {}, "", configuration});
        error = model_->launchNewInstanceError;
    }
    if (completion) runtime_.mainQueue().async([completion, error] { completion(error); });
}

void SimDesktop::revealInFileViewer(const std::vector<std::string>& paths) {
    std::lock_guard lock(model_->mutex);
    model_->openRequests.push_back(OpenRequest{"reveal", paths, "", {}});
}

Subscription SimDesktop::observe(SystemEvent event, NoteHandler handler) {
    std::lock_guard lock(model_->mutex);
    // One counter numbers the system, distributed and reconfiguration handlers. The subscription
    // keeps just this id and a bare model pointer, so it must not be used once the model is gone.
    const auto id = model_->nextHandler++;
    model_->eventHandlers[id] = {event, std::move(handler)};
    return Subscription([m = model_.get(), id] {
        std::lock_guard lock(m->mutex);
        m->eventHandlers.erase(id);
    });
}

Subscription SimDesktop::observeDistributed(std::string name, NoteHandler handler) {
    std::lock_guard lock(model_->mutex);
    const auto id = model_->nextHandler++;
    model_->distributedHandlers[id] = {std::move(name), std::move(handler)};
    return Subscription([m = model_.get(), id] {
        std::lock_guard lock(m->mutex);
        m->distributedHandlers.erase(id);
    });
}

// ---- Preferences

std::optional<PlistValue> SimDesktop::get(std::string_view domain, std::string_view key) {
    // Both lookups use find, so reading an unknown domain or key does not create an entry for it.
    std::lock_guard lock(model_->mutex);
    auto d = model_->preferences.find(domain);
    if (d == model_->preferences.end()) return std::nullopt;
    auto k = d->second.find(key);
    if (k == d->second.end()) return std::nullopt;
    return k->second;
}

void SimDesktop::set(std::string_view domain, std::string_view key,
                     std::optional<PlistValue> value) {
    std::lock_guard lock(model_->mutex);
    // The log takes its copy of the value first, because the value is moved into the table below.
    // Writes that change nothing are logged too.
    model_->preferenceWrites.push_back(
        PreferenceWrite{std::string(domain), std::string(key), value});
    auto& table = model_->preferences[std::string(domain)];
    // No value means removal. Removing the last key, or a key from an unknown domain, leaves an
    // empty table for that domain.
    if (value)
        table.insert_or_assign(std::string(key), std::move(*value));
    else if (auto it = table.find(key); it != table.end())
        table.erase(it);
}

// Writes are visible to get at once, so there is nothing to flush; the call is counted by domain
// and reports success.
bool SimDesktop::synchronize(std::string_view domain) {
    std::lock_guard lock(model_->mutex);
    ++model_->synchronizations[std::string(domain)];
    return true;
}

}  // namespace orvane::platform
