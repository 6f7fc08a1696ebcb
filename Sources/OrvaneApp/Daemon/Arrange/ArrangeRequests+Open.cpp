/*
 * Turns one arrangement item into one placed window. An existing window is only looked up; for an
 * application, web page or terminal the order is fixed: note the windows already there, act, then
 * poll until a document window outside that baseline is in the model. A running application may
 * instead answer with a window it already has. The polling sleeps on the calling thread, so open
 * can block for about the arrival limit.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "AppServices.h"
#include "Concurrency/Scheduler.h"
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Diagnostics/InputTrace.h"
#include "Opening/AppSearch.h"
#include "Opening/OpenerScripts.h"
#include "Protocol/StateError.h"
#include "Support/Overloaded.h"
#include "Windows/WindowClassifier.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

constexpr double pollInterval = 0.025;
// The time-out message in waitForNewWindow spells this limit out as 12 s, so the two change
// together.
constexpr double arrivalLimitSeconds = 12;

std::string appName(const WindowOpener::App& app) {
    return OpenerScripts::bundleName(app.url);
}

std::string wholeMilliseconds(std::chrono::steady_clock::duration elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f",
                  std::chrono::duration<double, std::milli>(elapsed).count());
    return text;
}

// With home /Users/me, ~/Code becomes /Users/me/Code, because substr(1) keeps the slash; a form
// such as ~other/Code is returned unchanged.
std::string expandingTilde(const std::string& path, const std::string& home) {
    if (path == "~") return home;
    if (path.starts_with("~/")) return home + path.substr(1);
    return path;
}

}  // namespace

// Yields the placed window with a word on how it came, or an error for this item alone.
// `excluding` holds windows that may not be the answer, such as those earlier items took, and
// `prePlace` is used only for applications. It reads through the port, so the caller must not hold
// the model lock.
Result<ArrangeOutcome::Placed, OpenError> ArrangeRequests::open(
    const ArrangeItem& item, const std::set<uint32_t>& excluding,
    const std::optional<Rect>& prePlace) {
    using Placed = ArrangeOutcome::Placed;
    using Opened = Result<Placed, OpenError>;
    const std::string label = item.label();
    // Headless, only windows already in the model can be placed.
    if (services_.headless && !std::holds_alternative<ArrangeItem::Window>(item.value))
        return Failure{OpenError{"A headless Tindra cannot open apps"}};
    auto& workspace = services_.platform.workspace;
    // Shared ending of the kinds that start something. The baseline must be taken before the
    // start, or a window that comes quickly would count as old.
    auto waited = [&](const WindowOpener::App& app, const std::set<uint32_t>& baseline,
                      const std::optional<Rect>& rect, std::string how,
                      std::optional<std::string> note) -> Opened {
        auto window = waitForNewWindow(app, baseline, excluding, rect);
        if (!window.ok()) return Failure{window.error()};
        return Placed{label, window.value(), std::move(how), std::move(note)};
    };
    return std::visit(
        Overloaded{
            [&](const ArrangeItem::Window& window) -> Opened {
                bool known = false;
                port_.readModel([&](const OrvaneState& state) {
                    known = state.windows.contains(window.windowID);
                });
                if (!known)
                    return Failure{
                        OpenError{errorDescription(stateErrors::WindowNotFound{window.windowID})}};
                // One window in two leaves of the arrangement would break the layout.
                if (excluding.contains(window.windowID))
                    return Failure{OpenError{"Window " + std::to_string(window.windowID) +
                                             " is already placed by an earlier item"}};
                return Placed{label, window.windowID, "existing window", std::nullopt};
            },
            [&](const ArrangeItem::App& request) -> Opened {
                auto app = services_.opener.app(request.name);
                if (!app) return Failure{OpenError{"No app named " + request.name}};
                auto baseline = arrivalBaseline(*app);
                std::string how = "launched";
                // For a running application the order is: a new window through its menu if asked
                // for, then a window it already has, then opening it again. A menu press that
                // fails therefore falls through to an existing window rather than to an error.
                if (!workspace.runningApplications(app->bundleID).empty()) {
                    if (request.newWindow && services_.opener.pressNewWindowMenuItem(*app)) {
                        return waited(*app, baseline, prePlace, "new window", std::nullopt);
                    }
                    if (auto existing = existingWindow(*app, excluding))
                        return Placed{label, *existing, "existing window", std::nullopt};
                    how = "reopened";
                }
                // A start that fails shows up as the wait's time-out.
                platform::OpenConfiguration configuration;
                configuration.activates = true;
                workspace.openApplication(app->url, configuration, nullptr);
                return waited(*app, baseline, prePlace, how, std::nullopt);
            },
            [&](const ArrangeItem::URL& page) -> Opened {
                // Single open requests are not validated as a whole: the address must still
                // be a web page's, never a switch or another scheme for the browser.
                if (!ArrangeSpec::isWebAddress(page.text))
                    return Failure{OpenError{"not a web address: " + page.text}};
                auto browser = services_.opener.defaultBrowser();
                if (!browser) return Failure{OpenError{"No default browser"}};
                auto baseline = arrivalBaseline(*browser);
                if (auto opened = services_.opener.open(page.text, *browser); !opened.ok())
                    return Failure{opened.error()};
                return waited(*browser, baseline, std::nullopt,
                              "new " + appName(*browser) + " window", std::nullopt);
            },
            [&](const ArrangeItem::Terminal& request) -> Opened {
                auto terminal = services_.opener.terminal(request.app);
                if (!terminal)
                    return Failure{
                        OpenError{"No terminal named " + request.app.value_or("Terminal")}};
                // A missing folder, or one that trims to nothing, means the home folder; trimming
                // comes first so that stray blanks do not hide a leading tilde.
                std::string folder = request.cwd ? AppSearch::trimmedQuery(*request.cwd) : "";
                if (folder.empty()) folder = "~";
                folder = expandingTilde(folder, workspace.homeDirectory());
                // The overload taking an error code makes a path that cannot be examined count as
                // no folder instead of throwing.
                std::error_code error;
                if (!std::filesystem::is_directory(folder, error))
                    return Failure{OpenError{"No folder " + request.cwd.value_or(folder)}};
                auto baseline = arrivalBaseline(*terminal);
                auto opened = services_.opener.openTerminal(*terminal, request.command, folder);
                if (!opened.ok()) return Failure{opened.error()};
                return waited(*terminal, baseline, std::nullopt,
                              "new " + appName(*terminal) + " window", opened.value());
            }},
        item.value);
}

// Windows of the application that cannot count as new: those the model has recorded, on screen or
// not, joined with those on screen now that the model may not know yet. A window that is neither
// is left out, and so counts as an arrival once it shows.
std::set<uint32_t> ArrangeRequests::arrivalBaseline(const WindowOpener::App& app) {
    std::set<uint32_t> baseline;
    port_.readModel([&](const OrvaneState& state) {
        for (const auto& [id, record] : state.windows)
            if (record.bundleID == app.bundleID) baseline.insert(id);
    });
    for (const auto& [id, onScreen] : services_.opener.windowVisibility(app))
        if (onScreen) baseline.insert(id);
    return baseline;
}

// Polls until a window of the application is on screen, outside both sets and recorded by the
// model as a document, then returns it. Each round asks for the visible windows first and
// refreshes the model only when there is a candidate.
Result<uint32_t, OpenError> ArrangeRequests::waitForNewWindow(const WindowOpener::App& app,
                                                              const std::set<uint32_t>& before,
                                                              const std::set<uint32_t>& excluding,
                                                              const std::optional<Rect>& prePlace) {
    auto& runtime = services_.platform.runtime;
    auto& clock = runtime.clock();
    auto& trace = InputTrace::shared();
    const std::string name = appName(app);
    const auto start = clock.uptime();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(arrivalLimitSeconds));
    // Stays false until a round ends with candidates but no document; it limits the first trace to
    // one line and picks the error after the time-out.
    bool seen = false;
    bool newDocumentTried = false;
    std::set<uint32_t> prePlaced;
    while (clock.uptime() < deadline) {
        std::vector<uint32_t> candidates;
        for (const auto& [id, onScreen] : services_.opener.windowVisibility(app))
            if (onScreen && !before.contains(id) && !excluding.contains(id))
                candidates.push_back(id);
        if (candidates.empty()) {
            runtime.sleepFor(pollInterval);
            continue;
        }
        if (!seen) {
            trace.log([&] {
                return "open: " + name + " window on screen after " +
                       wholeMilliseconds(clock.uptime() - start) + "ms";
            });
        }
        if (prePlace) {
            auto running = services_.platform.workspace.runningApplications(app.bundleID);
            if (!running.empty()) {
                const platform::Pid pid = running.front().pid;
                for (uint32_t window : candidates) {
                    // insert reports whether the window is new to the set, so each is queued for
                    // the rectangle at most once, although later rounds meet it again.
                    if (!prePlaced.insert(window).second) continue;
                    // Only a document window goes to the rectangle: a panel or a sheet
                    // stays where its application put it.
                    std::weak_ptr<ArrangeRequests> weak = weak_from_this();
                    // Classifying and moving run on another queue so that the polling goes on; the
                    // weak reference lets a queued job end quietly when the requests object is
                    // gone.
                    services_.axQueue->async([weak, window, pid, rect = *prePlace] {
                        auto self = weak.lock();
                        if (!self) return;
                        WindowClassifier classifier(self->services_.platform.ax,
                                                    self->services_.appServices->tabbedBrowsers);
                        auto verdict = classifier.classify(window, pid);
                        if (verdict && verdict->kind == WindowKind::document)
                            self->services_.windowSystem->setFrame(window, rect);
                    });
                }
            }
        }
        // Without this read of the desktop, the lookup below could miss a window that has just
        // opened.
        port_.refreshLiveSnapshot();
        std::vector<WindowRecord> kept;
        port_.readModel([&](const OrvaneState& state) {
            for (uint32_t window : candidates)
                if (const WindowRecord* record = state.windows.record(window))
                    kept.push_back(*record);
        });
        // With several documents at once the lowest number wins: of 41 and 38, 38 is returned,
        // whatever order the candidates came in.
        std::optional<uint32_t> document;
        for (const auto& record : kept)
            if (record.kind == WindowKind::document && (!document || record.id < *document))
                document = record.id;
        if (document) {
            trace.log([&] {
                return "open: " + name + " window " + std::to_string(*document) + " ready after " +
                       wholeMilliseconds(clock.uptime() - start) + "ms";
            });
            return *document;
        }
        // all_of is true for an empty list, so the emptiness test keeps a candidate that the model
        // has not recorded yet from passing for a panel.
        const bool onlyTransient =
            !kept.empty() && std::all_of(kept.begin(), kept.end(), [](const WindowRecord& r) {
                return r.kind == WindowKind::transient;
            });
        if (!newDocumentTried && onlyTransient) {
            // Set before the press and whatever its result, so the menu item is tried once per
            // wait and cannot pile up documents.
            newDocumentTried = true;
            if (services_.opener.pressNewDocumentMenuItem(app))
                trace.log([&] { return "open: " + name + " showed only a panel; pressed New"; });
        }
        seen = true;
        runtime.sleepFor(pollInterval);
    }
    if (seen) return Failure{OpenError{name + " opened a window that is not a document window"}};
    return Failure{OpenError{"No " + name + " window appeared within 12 s"}};
}

// The first document of the application that is neither minimized nor in full screen ends the
// search. Failing that, the first minimized or full-screen one is returned, and null when there is
// none.
std::optional<uint32_t> ArrangeRequests::existingWindow(const WindowOpener::App& app,
                                                        const std::set<uint32_t>& excluding) {
    port_.refreshLiveSnapshot();
    std::optional<uint32_t> shown;
    std::optional<uint32_t> first;
    port_.readModel([&](const OrvaneState& state) {
        for (const auto& [id, record] : state.windows) {
            if (record.bundleID != app.bundleID || record.kind != WindowKind::document ||
                excluding.contains(id))
                continue;
            if (!record.isMinimized() && !record.isInUserFullScreen()) {
                shown = id;
                return;
            }
            if (!first) first = id;
        }
    });
    return shown ? shown : first;
}

}  // namespace orvane
