/*
 * Every call from the program is recorded under one mutex, and the test reads the records back as
 * copies. Alerts take their answers from a queue filled beforehand, so they return without waiting
 * for a person. The way back into the program is the menu and the reopen handler, which are
 * fetched under the lock but run after its release.
 */
#include "Sim/RecordingUI.h"

namespace orvane::platform {

int RecordingUI::runModalAlert(const Alert& alert) {
    // No lock is taken here, because the forwarded call locks the same non-recursive mutex.
    return runModalAlertForAnswer(alert).response;
}

AlertAnswer RecordingUI::runModalAlertForAnswer(const Alert& alert) {
    std::lock_guard lock(mutex_);
    alerts_.push_back(alert);
    // An alert that asks for activation counts in the same total as `activateSelf`.
    if (alert.activateFirst) ++activations_;
    if (responses_.empty()) return {alertFirstButtonReturn, alert.textField.value_or(""), false};
    AlertAnswer answer = responses_.front();
    responses_.pop_front();
    return answer;
}

void RecordingUI::setStatusTitle(std::string title) {
    std::lock_guard lock(mutex_);
    titles_.push_back(std::move(title));
}

void RecordingUI::systemLog(std::string_view line) {
    std::lock_guard lock(mutex_);
    log_.emplace_back(line);
}

Subscription RecordingUI::beginActivity(std::uint64_t options, std::string reason) {
    std::lock_guard lock(mutex_);
    activities_.push_back(Activity{options, std::move(reason), false});
    const auto index = activities_.size() - 1;
    // The callback keeps an index, not a pointer, because a later `push_back` may move the
    // elements; the index stays right since no activity is ever removed. It also uses `this`, so
    // the object must still exist when it runs.
    return Subscription([this, index] {
        std::lock_guard lock(mutex_);
        activities_[index].ended = true;
    });
}

void RecordingUI::setActivationPolicy(ActivationPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

void RecordingUI::activateSelf() {
    std::lock_guard lock(mutex_);
    ++activations_;
}

void RecordingUI::showStatusItem(StatusItem item) {
    std::lock_guard lock(mutex_);
    statusItems_.push_back(std::move(item));
}

std::optional<ScreenRect> RecordingUI::statusButtonAccessibilityFrame() {
    std::lock_guard lock(mutex_);
    // A title alone is enough for a frame, even when no status item was shown.
    if (statusItems_.empty() && titles_.empty()) return std::nullopt;
    return statusButtonFrame;
}

std::shared_ptr<AccessibleElement> RecordingUI::accessibilityExtrasMenuBar() {
    std::lock_guard lock(mutex_);
    return extrasBar_;
}

void RecordingUI::setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement> bar) {
    std::lock_guard lock(mutex_);
    extrasBar_ = std::move(bar);
}

void RecordingUI::setReopenHandler(std::function<bool(bool)> handler) {
    std::lock_guard lock(mutex_);
    reopenHandler_ = std::move(handler);
}

std::shared_ptr<Menu> RecordingUI::openStatusMenu() {
    std::shared_ptr<Menu> menu;
    {
        std::lock_guard lock(mutex_);
        if (statusItems_.empty()) return nullptr;
        menu = statusItems_.back().menu;
    }
    // The update runs without the mutex, so program code it triggers can call methods such as
    // `setStatusTitle` without deadlock. The shared pointer keeps the menu alive meanwhile.
    if (menu) menu->update();
    return menu;
}

bool RecordingUI::chooseStatusMenuItem(std::string_view path) {
    const auto menu = openStatusMenu();
    // Opening first refreshes the menu before the path is looked up. A null menu gives false.
    return menu && menu->choose(menuPath(path));
}

std::optional<bool> RecordingUI::reopen(bool hasVisibleWindows) {
    std::function<bool(bool)> handler;
    {
        std::lock_guard lock(mutex_);
        // Copying the handler lets it call back into this object, even to replace itself, while it
        // runs.
        handler = reopenHandler_;
    }
    if (!handler) return std::nullopt;
    return handler(hasVisibleWindows);
}

std::vector<StatusItem> RecordingUI::statusItems() const {
    std::lock_guard lock(mutex_);
    return statusItems_;
}

void RecordingUI::scriptAlertResponses(std::vector<int> responses) {
    std::lock_guard lock(mutex_);
    // A new script replaces what is left of the old one: after 1 and 2 are scripted and one alert
    // is answered, scripting 5 drops the 2.
    responses_.clear();
    for (int response : responses) responses_.push_back(AlertAnswer{response, {}, false});
}

void RecordingUI::scriptAlertAnswers(std::vector<AlertAnswer> answers) {
    std::lock_guard lock(mutex_);
    responses_.assign(answers.begin(), answers.end());
}

void RecordingUI::setSignpostsEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    signpostsEnabled_ = enabled;
}

std::vector<Alert> RecordingUI::alerts() const {
    std::lock_guard lock(mutex_);
    return alerts_;
}
std::vector<std::string> RecordingUI::statusTitles() const {
    std::lock_guard lock(mutex_);
    return titles_;
}
std::vector<std::string> RecordingUI::logLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}
std::vector<RecordingUI::Signpost> RecordingUI::signpostEvents() const {
    std::lock_guard lock(mutex_);
    return signposts_;
}
std::vector<RecordingUI::Activity> RecordingUI::activities() const {
    std::lock_guard lock(mutex_);
    return activities_;
}
std::optional<ActivationPolicy> RecordingUI::activationPolicy() const {
    std::lock_guard lock(mutex_);
    return policy_;
}
int RecordingUI::activations() const {
    std::lock_guard lock(mutex_);
    return activations_;
}

bool RecordingUI::isEnabled() const {
    std::lock_guard lock(mutex_);
    return signpostsEnabled_;
}

std::uint64_t RecordingUI::makeSignpostID() {
    std::lock_guard lock(mutex_);
    return nextSignpost_++;
}

void RecordingUI::beginInterval(std::string_view name, std::uint64_t id, std::string_view message) {
    std::lock_guard lock(mutex_);
    // Recorded whatever `signpostsEnabled_` says; callers learn of that flag through `isEnabled`
    // and decide for themselves.
    signposts_.push_back(Signpost{true, std::string(name), id, std::string(message)});
}

void RecordingUI::endInterval(std::string_view name, std::uint64_t id, std::string_view message) {
    std::lock_guard lock(mutex_);
    signposts_.push_back(Signpost{false, std::string(name), id, std::string(message)});
}

}  // namespace orvane::platform
