/*
 * Answers accessibility calls with `invalidUIElement`, apart from `pidOf`, and reports requests to
 * open something as failed before returning. Two parts do real work: `launchNewInstance` spawns
 * this program's own executable when it was given a `Processes`, and `get` and `set` share an
 * in-memory table of preferences under one mutex.
 */
#include "Null/NullDesktop.h"

#include <cstdlib>

namespace orvane::platform {

namespace {
/// There is nothing to open: openers hear so at once, on the calling thread.
constexpr const char* nothingToOpen = "No applications can be opened without a desktop.";
}  // namespace

NullDesktop::NullDesktop(Pid ownPid, Processes* processes)
    : ownPid_(ownPid), processes_(processes) {}

// No other application exists, so every element names nothing.
AXError NullDesktop::copyAttribute(const AXElement&, std::string_view, AXValue& out) {
    // The output is reset as well, so a caller that reuses a variable does not read an earlier
    // value as this answer.
    out = std::monostate{};
    return AXError::invalidUIElement;
}
AXError NullDesktop::setAttribute(const AXElement&, std::string_view, const AXValue&) {
    return AXError::invalidUIElement;
}
AXError NullDesktop::isAttributeSettable(const AXElement&, std::string_view, bool& out) {
    out = false;
    return AXError::invalidUIElement;
}
AXError NullDesktop::performAction(const AXElement&, std::string_view) {
    return AXError::invalidUIElement;
}
AXError NullDesktop::windowNumber(const AXElement&, WindowNumber& out) {
    out = 0;
    return AXError::invalidUIElement;
}
AXError NullDesktop::pidOf(const AXElement& element, Pid& out) {
    // The pid travels inside the element, so this needs no lookup and succeeds even when no such
    // process exists.
    out = element.pid;
    return AXError::success;
}
std::shared_ptr<AXObserver> NullDesktop::createObserver(Pid, ObserverCallback, AXError& error) {
    error = AXError::invalidUIElement;
    return nullptr;
}

std::string NullDesktop::homeDirectory() {
    const char* home = std::getenv("HOME");
    // An unset HOME falls back to the root directory; one that is set but empty is returned as it
    // is.
    return home ? home : "/";
}

void NullDesktop::openApplication(std::string_view, const OpenConfiguration&,
                                  OpenCompletion completion) {
    // The completion runs before this call returns, so the caller must not hold a lock that the
    // completion takes.
    if (completion) completion(std::string(nothingToOpen));
}
void NullDesktop::openURLs(const std::vector<std::string>&, std::string_view,
                           const OpenConfiguration&, OpenCompletion completion) {
    if (completion) completion(std::string(nothingToOpen));
}
std::optional<std::string> NullDesktop::launchApplication(std::string_view,
                                                          const std::vector<std::string>&) {
    // The returned string is the error text, not a result.
    return std::string(nothingToOpen);
}
void NullDesktop::launchNewInstance(const std::vector<std::string>& arguments,
                                    OpenCompletion completion) {
    // This text stands when there is no `Processes` to spawn with; each branch below replaces it.
    std::optional<std::string> error = std::string(nothingToOpen);
    if (processes_) {
        if (auto executable = processes_->ownExecutablePath()) {
            auto spawned = processes_->spawnDetached(*executable, arguments);
            // An empty optional reports success. A failure is prefixed with the path, as in
            // "/opt/app: reason".
            error =
                spawned.ok()
                    ? std::nullopt
                    : std::optional<std::string>(*executable + ": " + spawned.error().description);
        } else {
            error = "This program\u2019s own executable cannot be found";
        }
    }
    if (completion) completion(error);
}

std::optional<PlistValue> NullDesktop::get(std::string_view domain, std::string_view key) {
    std::lock_guard lock(mutex_);
    auto d = preferences_.find(domain);
    if (d == preferences_.end()) return std::nullopt;
    auto k = d->second.find(key);
    if (k == d->second.end()) return std::nullopt;
    // The value is copied while the lock is still held, so a later `set` cannot change what the
    // caller got.
    return k->second;
}

void NullDesktop::set(std::string_view domain, std::string_view key,
                      std::optional<PlistValue> value) {
    std::lock_guard lock(mutex_);
    // This creates the domain's table even when the key is only being removed. The empty table
    // does no harm, since `get` answers nullopt for a missing domain and a missing key alike.
    auto& table = preferences_[std::string(domain)];
    // A new value replaces an earlier one. Removing goes through `find`, so removing an absent key
    // does nothing.
    if (value)
        table.insert_or_assign(std::string(key), std::move(*value));
    else if (auto it = table.find(key); it != table.end())
        table.erase(it);
}

}  // namespace orvane::platform
