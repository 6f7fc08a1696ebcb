/*
 * Debounces layout writes: schedule parks the newest state in pending_ and arms one delayed task,
 * and writePending turns the parked state into a snapshot and saves it under the autosave name.
 * flush and rotateSession go through runOnQueue, so their work shares the queue with the delayed
 * write and lastWritten_ needs no lock. rotateSession has to run before the first write of a
 * session, or it would store this session's layout as the previous one.
 */
#include "Persistence/LayoutAutosave.h"

#include <algorithm>

#include "Concurrency/SerialQueue.h"
#include "Support/UnicodeText.h"

namespace orvane {

const std::set<std::string>& LayoutAutosave::names() {
    static const std::set<std::string> both{name, previousSessionName};
    return both;
}

bool LayoutAutosave::isReservedName(std::string_view name) {
    // Compares the file stem rather than the raw name: "autosave " is trimmed to "autosave", which
    // equals "Autosave" once case is ignored.
    const std::string stored = SavedWorkspaceStore::sanitized(name);
    return std::any_of(names().begin(), names().end(), [&](const std::string& reserved) {
        return UnicodeText::equalIgnoringCase(stored, reserved);
    });
}

std::shared_ptr<LayoutAutosave> LayoutAutosave::create(std::shared_ptr<SavedWorkspaceStore> store,
                                                       double delay) {
    return create(std::move(store), delay,
                  std::make_shared<SerialQueue>(queueLabel, QualityOfService::utility),
                  SystemClock::shared());
}

std::shared_ptr<LayoutAutosave> LayoutAutosave::create(std::shared_ptr<SavedWorkspaceStore> store,
                                                       double delay,
                                                       std::shared_ptr<Scheduler> queue,
                                                       const Clock& clock) {
    return std::make_shared<LayoutAutosave>(Token{}, std::move(store), delay, std::move(queue),
                                            clock);
}

LayoutAutosave::LayoutAutosave(Token, std::shared_ptr<SavedWorkspaceStore> store, double delay,
                               std::shared_ptr<Scheduler> queue, const Clock& clock)
    : store_(std::move(store)), queue_(std::move(queue)), clock_(clock), delay_(delay) {}

void LayoutAutosave::schedule(OrvaneState state) {
    schedule(std::make_shared<const OrvaneState>(std::move(state)));
}

void LayoutAutosave::schedule(std::shared_ptr<const OrvaneState> state) {
    if (!state || !pending_.offer(std::move(state))) return;
    // The weak capture lets the autosave be destroyed while a write is armed; the task then does
    // nothing.
    queue_->asyncAfter(delayFromSeconds(delay_), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->writePending();
    });
}

void LayoutAutosave::writePending() {
    auto state = pending_.take();
    if (!state) return;
    auto snapshot = SavedWorkspaceSnapshot::capturing(**state, name,
                                                      Date::fromTimePoint(clock_.wallTime()), true);
    if (snapshot.slots.empty()) return;
    // lastWritten_ lives in memory only, so the first layout with windows is written even if the
    // file already holds the same one.
    if (lastWritten_ && lastWritten_->hasSameLayout(snapshot)) return;
    // Remembered only after a successful save, so a failed one does not make the same layout look
    // unchanged next time.
    if (store_->save(snapshot)) lastWritten_ = std::move(snapshot);
}

void LayoutAutosave::runOnQueue(const std::function<void()>& work) {
    // Already on the queue, nothing else can run there meanwhile: run in place.
    if (!queue_->sync(work)) work();
}

void LayoutAutosave::flush() {
    runOnQueue([this] { writePending(); });
}

void LayoutAutosave::rotateSession() {
    runOnQueue([this] {
        auto previous = store_->load(name);
        if (!previous || previous->slots.empty()) return;
        (void)store_->save(previous->renamed(previousSessionName));
    });
}

void LayoutAutosave::suspend() {
    // rotateSession does not go through pending_, so it still works after this.
    pending_.close();
}

}  // namespace orvane
