/*
 * Turns workspace and Accessibility notifications into events for a single handler. start
 * subscribes to the workspace and then attaches observers to the running applications; later
 * launches and activations attach too, and a termination detaches. observers_ holds at most one
 * observer per pid, and only one whose registrations were all accepted. stop is final, because
 * stopped_ blocks a later start or attach. Work left on the queue checks alive_ before it uses the
 * object.
 */
#include "Windows/WindowEventObserver.h"

#include <utility>

namespace orvane {

using platform::AXError;
using platform::Pid;
using platform::RunningApplication;
using platform::SystemEvent;

WindowEventObserver::WindowEventObserver(EventHandler onEvent, platform::Accessibility& ax,
                                         platform::Workspace& workspace, Scheduler& mainQueue,
                                         TabbedBrowsers& tabbedBrowsers)
    : onEvent_(std::move(onEvent)),
      ax_(ax),
      workspace_(workspace),
      mainQueue_(mainQueue),
      tabbedBrowsers_(tabbedBrowsers) {}

WindowEventObserver::~WindowEventObserver() {
    stop();
}

void WindowEventObserver::emit(const Event& event) {
    if (onEvent_) onEvent_(event);
}

platform::Subscription WindowEventObserver::observe(
    SystemEvent event, std::function<void(const RunningApplication&)> react) {
    return workspace_.observe(event,
                              [react = std::move(react)](const platform::WorkspaceNote& note) {
                                  // A note that names no application is dropped.
                                  if (note.application) react(*note.application);
                              });
}

void WindowEventObserver::start() {
    // A second start would subscribe again and deliver every workspace event twice.
    if (stopped_ || !workspaceTokens_.empty()) return;
    // The handlers live in the subscriptions this object owns, so they never outlive it.
    workspaceTokens_.push_back(
        observe(SystemEvent::didLaunchApplication, [this](const RunningApplication& app) {
            attach(app, 0);
            emit(WindowSetMayHaveChanged{app.pid, true});
        }));
    workspaceTokens_.push_back(
        observe(SystemEvent::didActivateApplication, [this](const RunningApplication& app) {
            // Gives an application whose earlier attach failed another chance, with a fresh set of
            // retries; attach does nothing when an observer already exists.
            attach(app, 0);
            emit(FocusMayHaveChanged{app.pid});
            emit(AppActivated{app.pid});
            emit(WindowSetMayHaveChanged{app.pid, false});
        }));
    workspaceTokens_.push_back(
        observe(SystemEvent::didUnhideApplication, [this](const RunningApplication& app) {
            emit(WindowSetMayHaveChanged{app.pid, false});
        }));
    workspaceTokens_.push_back(
        observe(SystemEvent::didTerminateApplication, [this](const RunningApplication& app) {
            // Both records of the pid must go, as the system can reuse the number: a leftover
            // observer would make attach skip the new process, and a leftover browser entry would
            // affect the judgement of its windows.
            detach(app.pid);
            tabbedBrowsers_.remove(app.pid);
            emit(WindowSetMayHaveChanged{app.pid, false});
        }));
    workspaceTokens_.push_back(
        workspace_.observe(SystemEvent::activeSpaceDidChange,
                           [this](const platform::WorkspaceNote&) { emit(SpaceChanged{}); }));
    // The list is read after the subscriptions are in place, so an application launched in between
    // is not missed.
    attachOneByOne(workspace_.runningApplications());
}

// Handles one application per queue turn, so that other main-queue work can run between
// Accessibility calls that may block. Of three applications, the first is attached before start
// returns and the other two in turns of their own.
void WindowEventObserver::attachOneByOne(std::vector<RunningApplication> apps) {
    if (apps.empty() || stopped_) return;
    attach(apps.front(), 0);
    apps.erase(apps.begin());
    if (apps.empty()) return;
    mainQueue_.async([this, alive = std::weak_ptr<int>(alive_), rest = std::move(apps)]() mutable {
        if (alive.lock()) attachOneByOne(std::move(rest));
    });
}

void WindowEventObserver::attach(const RunningApplication& app, int attempt) {
    if (stopped_) return;
    if (app.activationPolicy != platform::ActivationPolicy::regular) return;
    if (app.pid < 1 || app.pid == workspace_.ownPid()) return;
    if (observers_.count(app.pid)) return;
    // Without trust nothing is retried: the next launch or activation attaches.
    if (!ax_.isProcessTrusted()) return;

    AXError error = AXError::success;
    auto observer = ax_.createObserver(
        app.pid,
        [this, alive = std::weak_ptr<int>(alive_)](const platform::AXElement& element,
                                                   std::string_view notification) {
            if (!alive.lock()) return;
            Pid pid = 0;
            // An element whose process cannot be read is reported with pid 0 instead of being
            // dropped, so receivers of the events must accept 0.
            if (ax_.pidOf(element, pid) != AXError::success) pid = 0;
            handle(notification, pid);
        },
        error);
    // A failed creation is not retried; only refused registrations are.
    if (error != AXError::success || !observer) return;

    const auto element = ax_.application(app.pid);
    bool refused = false;
    // Every name is registered even after a refusal, as the application may still answer
    // the later ones; the observer is only kept when none was refused.
    for (auto name : appNotifications) {
        const AXError result = observer->addNotification(element, name);
        if (result != AXError::success && result != AXError::notificationAlreadyRegistered)
            refused = true;
    }
    if (refused) {
        // The refused observer is never stored, and each retry creates a new one and registers
        // every name again.
        retryAttach(app, attempt + 1);
        return;
    }
    // Scheduled only once all names are accepted; detach undoes this step and the next.
    observer->setScheduled(true);
    observers_[app.pid] = std::move(observer);
}

void WindowEventObserver::retryAttach(const RunningApplication& app, int attempt) {
    // attach passes attempt + 1, so the first retry waits one retryStep and the second waits two.
    // Past maxRetries the application stays unobserved until another launch or activation event
    // attaches it.
    if (attempt > maxRetries) return;
    // Asked afresh, because `app` is an earlier snapshot and the application may have quit since.
    const auto now = workspace_.runningApplication(app.pid);
    if (!now || now->isTerminated) return;
    (void)mainQueue_.asyncAfter(delayFromSeconds(attempt * retryStep),
                                [this, alive = std::weak_ptr<int>(alive_), app, attempt] {
                                    // An activation during the wait may already have attached an
                                    // observer, which must not be replaced.
                                    if (!alive.lock() || stopped_ || observers_.count(app.pid))
                                        return;
                                    attach(app, attempt);
                                });
}

void WindowEventObserver::detach(Pid pid) {
    auto it = observers_.find(pid);
    if (it == observers_.end()) return;
    it->second->setScheduled(false);
    observers_.erase(it);
}

void WindowEventObserver::handle(std::string_view notification, Pid pid) {
    if (notification == "AXFocusedWindowChanged" || notification == "AXMainWindowChanged") {
        emit(FocusMayHaveChanged{pid});
        emit(WindowSetMayHaveChanged{pid, false});
    } else if (notification == "AXWindowMoved" || notification == "AXWindowResized") {
        emit(GeometryMayHaveChanged{});
    } else {
        // Every remaining name ends here, so a notification added to appNotifications needs a
        // branch only if it should emit something else.
        emit(WindowSetMayHaveChanged{pid, false});
    }
}

void WindowEventObserver::stop() {
    // Set before the teardown, so that an attach or a waiting retry that runs from here on adds no
    // observer.
    stopped_ = true;
    for (auto& token : workspaceTokens_) token.reset();
    workspaceTokens_.clear();
    while (!observers_.empty()) detach(observers_.begin()->first);
}

std::vector<Pid> WindowEventObserver::observedPIDs() const {
    std::vector<Pid> pids;
    for (const auto& [pid, observer] : observers_) pids.push_back(pid);
    return pids;
}

}  // namespace orvane
