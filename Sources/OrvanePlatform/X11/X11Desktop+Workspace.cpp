/*
 * Works out which applications run on an X display and files subscriptions to system events. X
 * knows windows, not applications, so scanApplications walks the client windows, groups them by
 * process and merges in what processFacts learns from /proc and describeApplication; the queries
 * filter its list or narrow the scan to one process. Those facts stay cached under
 * processFactsLock_ until forgetProcess drops them. Handlers go into state_ under its mutex, and
 * the returned Subscription takes them out again.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

// A file that cannot be opened, such as one of a process that has just ended, gives an empty
// string.
std::string readFirstLine(const std::string& path) {
    std::string line;
    std::ifstream in(path);
    std::getline(in, line);
    return line;
}

std::optional<std::string> executableOf(Pid pid) {
    char buffer[4096];
    const auto path = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminator, so the string is built from the returned length. For a
    // process that has ended or may not be inspected the call fails, and the caller gets no path.
    const auto n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

Pid X11Desktop::ownPid() {
    return static_cast<Pid>(::getpid());
}

// A cached entry counts only while class and instance match, since both go into
// describeApplication. The lock is free during the file reads, so two threads may do the same work
// at once; the later result stays.
X11Desktop::ProcessFacts X11Desktop::processFacts(Pid pid, const std::string& windowClass,
                                                  const std::string& windowInstance) {
    {
        std::lock_guard lock(processFactsLock_);
        if (auto it = processFacts_.find(pid); it != processFacts_.end() &&
                                               it->second.windowClass == windowClass &&
                                               it->second.windowInstance == windowInstance)
            return it->second;
    }
    ProcessFacts facts;
    facts.windowClass = windowClass;
    facts.windowInstance = windowInstance;
    facts.executablePath = executableOf(pid);
    RunningApplication described;
    described.executablePath = facts.executablePath;
    describeApplication(described, windowClass, windowInstance);
    facts.bundleIdentifier = described.bundleIdentifier;
    facts.bundlePath = described.bundlePath;
    facts.localizedName = described.localizedName;
    facts.commandName = readFirstLine("/proc/" + std::to_string(pid) + "/comm");
    std::lock_guard lock(processFactsLock_);
    processFacts_[pid] = facts;
    return facts;
}

// The event code calls this with the state mutex held, so code holding processFactsLock_ must not
// take that mutex. Without the erase, a later process given the same number could be shown with
// the old one's path and name.
void X11Desktop::forgetProcess(Pid pid) {
    {
        std::lock_guard lock(processFactsLock_);
        processFacts_.erase(pid);
    }
    // A process that ended is no running application, whatever its windows still say.
    mirror_.touch();
}

// Takes a cached entry whatever its class, as the command name does not depend on windows. A miss
// is not stored: an entry needs the class and instance, which are not known here.
std::string X11Desktop::commandName(Pid pid) {
    {
        std::lock_guard lock(processFactsLock_);
        if (auto it = processFacts_.find(pid); it != processFacts_.end())
            return it->second.commandName;
    }
    return readFirstLine("/proc/" + std::to_string(pid) + "/comm");
}

std::vector<RunningApplication> X11Desktop::scanApplications(std::optional<Pid> only) {
    awaitStateWrites();
    auto& ewmh = x_->ewmh();
    const xcb_window_t focused = focusedTopLevel();
    // What a scan needs of each window, read without copying the rest of its facts; `name`
    // indexes `names`, -1 for a window without a class.
    struct Seen {
        Pid pid;
        int name;
        bool counted, viewable, normal, focused;
    };
    std::vector<Seen> seen;
    std::vector<std::pair<std::string, std::string>> names;
    forEachClient(true, only, [&](const X11WindowFacts& f) {
        if (!f.pid) return;
        // A normal top-level window makes the process an ordinary application.
        const bool normal =
            !f.overrideRedirect && f.transientFor == XCB_NONE &&
            (f.windowTypes.empty() || f.hasWindowType(ewmh._NET_WM_WINDOW_TYPE_NORMAL));
        int name = -1;
        if (!f.className.empty()) {
            name = static_cast<int>(names.size());
            names.emplace_back(f.className, f.instanceName);
        }
        seen.push_back(
            {*f.pid, name, !f.overrideRedirect, f.viewable, normal, f.window == focused});
    });
    std::map<Pid, RunningApplication> apps;
    std::map<Pid, std::pair<std::string, std::string>> classes;
    std::map<Pid, std::pair<int, int>> shownAndIconified;
    std::vector<Pid> order;
    // Front to back, so the process of the frontmost window comes first.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        const auto& f = *it;
        auto [entry, inserted] = apps.try_emplace(f.pid);
        auto& app = entry->second;
        if (inserted) {
            order.push_back(f.pid);
            app.pid = f.pid;
            app.activationPolicy = ActivationPolicy::accessory;
        }
        // The frontmost window that has a class names the process; classless ones in front of it
        // are passed over.
        if (!classes.count(f.pid) && f.name >= 0)
            classes[f.pid] = names[static_cast<std::size_t>(f.name)];
        if (f.counted) {
            auto& [shown, iconified] = shownAndIconified[f.pid];
            ++(f.viewable ? shown : iconified);
        }
        if (f.normal) app.activationPolicy = ActivationPolicy::regular;
        if (f.focused) app.isActive = true;
    }
    std::vector<RunningApplication> list;
    list.reserve(order.size());
    for (auto pid : order) {
        auto& app = apps[pid];
        const auto& [windowClass, windowInstance] = classes[pid];
        const auto facts = processFacts(pid, windowClass, windowInstance);
        app.executablePath = facts.executablePath;
        // The window class names the application until a desktop entry does.
        if (!windowClass.empty()) {
            app.bundleIdentifier = windowClass;
            app.localizedName = windowClass;
        }
        // All three are replaced together, even by a missing name, so that identifier and name
        // come from the same source. The command name below then fills the gap.
        if (facts.bundleIdentifier) {
            app.bundleIdentifier = facts.bundleIdentifier;
            app.bundlePath = facts.bundlePath;
            app.localizedName = facts.localizedName;
        }
        const auto [shown, iconified] = shownAndIconified[pid];
        // Example: 0 shown and 2 iconified is hidden, 1 shown and 2 iconified is not. A process
        // with nothing but override-redirect windows has 0 and 0, and is not hidden either.
        app.isHidden = shown == 0 && iconified > 0;
        if (!app.localizedName && !facts.commandName.empty()) app.localizedName = facts.commandName;
        list.push_back(app);
    }
    return list;
}

std::vector<RunningApplication> X11Desktop::runningApplications() {
    return scanApplications();
}

std::optional<RunningApplication> X11Desktop::runningApplication(Pid pid) {
    for (auto& app : scanApplications(pid))
        if (app.pid == pid) return app;
    return std::nullopt;
}

// Counts without the file reads of a full scan. A change to how scanApplications counts has to be
// made here too.
bool X11Desktop::isHidden(Pid pid) {
    // As a scan counts them: hidden when no window of it shows and one is iconified.
    awaitStateWrites();
    int shown = 0, iconified = 0;
    forEachClient(true, pid, [&](const X11WindowFacts& f) {
        if (f.pid && !f.overrideRedirect) ++(f.viewable ? shown : iconified);
    });
    return shown == 0 && iconified > 0;
}

std::vector<RunningApplication> X11Desktop::runningApplications(std::string_view bundleID) {
    std::vector<RunningApplication> list;
    for (auto& app : scanApplications())
        if (app.bundleIdentifier && *app.bundleIdentifier == bundleID) list.push_back(app);
    return list;
}

std::optional<RunningApplication> X11Desktop::frontmostApplication() {
    // Only the process of the focused window can be in front.
    awaitStateWrites();
    const xcb_window_t focused = focusedTopLevel();
    const auto pid = mirror_.read([&](const X11Mirror::Desktop& d) -> std::optional<Pid> {
        const auto* f = d.find(focused);
        return f ? f->pid : std::nullopt;
    });
    if (!pid) return std::nullopt;
    // The focus may have moved since it was read above, so the scan's own view of it decides.
    for (auto& app : scanApplications(pid))
        if (app.isActive) return app;
    return std::nullopt;
}

std::string X11Desktop::homeDirectory() {
    return userHomeDirectory();
}

// postNote finds the handler again by this id at delivery. The Subscription holds the state
// weakly, so ending it once the state is gone does nothing.
Subscription X11Desktop::observe(SystemEvent event, NoteHandler handler) {
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    state_->noteHandlers[id] = {event, std::move(handler)};
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->noteHandlers.erase(id);
        }
    });
}

Subscription X11Desktop::observeDistributed(std::string name, NoteHandler handler) {
    // Nothing on X11 posts the distributed notifications the daemon listens for; the
    // registration is kept so that ending it behaves as everywhere.
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    state_->distributedHandlers[id] = {std::move(name), std::move(handler)};
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->distributedHandlers.erase(id);
        }
    });
}

}  // namespace orvane::platform
