/*
 * Keeps a local picture of the X windows and tracks how far the server's events have caught up
 * with our own requests. `Desktop` stores window facts with indexes by process and by owner
 * window, and takes no lock itself. `X11Mirror` notes the sequence number of each write, advances
 * `handled_` as events are processed and lets other threads wait for that point. It also records
 * per window which place and size were asked for and what came back. `writesLock_` guards the
 * sequence numbers, the waiters and the placements.
 */
#include "X11/X11Mirror.h"

#include <algorithm>
#include <chrono>

namespace orvane::platform {

void X11Mirror::Desktop::setClientList(bool stacking,
                                       std::optional<std::vector<xcb_window_t>> list) {
    (stacking ? clientListStacking_ : clientList_) = std::move(list);
    // The stacking list wins when there is one, whichever of the two was just set; with neither,
    // the order is emptied.
    const auto& order = clientListStacking_ ? clientListStacking_ : clientList_;
    managerOrder_.assign(order ? *order : std::vector<xcb_window_t>{});
}

const X11WindowFacts* X11Mirror::Desktop::find(xcb_window_t window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

// Changes made through this pointer bypass the indexes. A new `pid` or `transientFor` has to go
// through `store`, or the window stays listed under the old one.
X11WindowFacts* X11Mirror::Desktop::edit(xcb_window_t window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

void X11Mirror::Desktop::store(X11WindowFacts facts) {
    const xcb_window_t window = facts.window;
    auto [it, fresh] = windows_.try_emplace(window);
    // Must come before the overwrite, since the old facts say which entries to remove. A window
    // going from process 10 to 20 leaves the set of 10 here and joins that of 20 below.
    if (!fresh) unindex(it->second);
    it->second = std::move(facts);
    index(it->second);
}

void X11Mirror::Desktop::erase(xcb_window_t window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    unindex(it->second);
    windows_.erase(it);
}

// Null stands for no windows; an empty set does not occur, because `unindex` removes a set with
// its last window.
const std::unordered_set<xcb_window_t>* X11Mirror::Desktop::windowsOf(Pid pid) const {
    auto it = byProcess_.find(pid);
    return it == byProcess_.end() ? nullptr : &it->second;
}

const std::unordered_set<xcb_window_t>* X11Mirror::Desktop::dialogsOf(xcb_window_t owner) const {
    auto it = byOwner_.find(owner);
    return it == byOwner_.end() ? nullptr : &it->second;
}

void X11Mirror::Desktop::index(const X11WindowFacts& facts) {
    if (facts.pid) byProcess_[*facts.pid].insert(facts.window);
    if (facts.transientFor != XCB_NONE) byOwner_[facts.transientFor].insert(facts.window);
}

void X11Mirror::Desktop::unindex(const X11WindowFacts& facts) {
    auto drop = [&](auto& map, auto key) {
        auto it = map.find(key);
        if (it == map.end()) return;
        it->second.erase(facts.window);
        if (it->second.empty()) map.erase(it);
    };
    if (facts.pid) drop(byProcess_, *facts.pid);
    if (facts.transientFor != XCB_NONE) drop(byOwner_, facts.transientFor);
}

// Makes a window we hid look as if it still stood, viewable, at its remembered place. It needs
// facts as freshly read from the server: it sets `viewable` itself, so a second run over the same
// facts would take the window for mapped again and drop its entry.
void X11Mirror::Desktop::presentParked(xcb_window_t window, xcb_atom_t hiddenState) {
    X11WindowFacts* found = edit(window);
    if (!found) return;
    X11WindowFacts& f = *found;
    auto entry = parked.find(window);
    // Parked by an earlier run of ours, and still iconic.
    if (entry == parked.end() && f.parkedAt && !f.viewable && f.isIconic())
        entry = parked.emplace(window, Parked{(*f.parkedAt)[0], (*f.parkedAt)[1]}).first;
    if (entry == parked.end()) return;
    // Mapped again: at our asking, or by someone else (a task bar) once it was hidden.
    if (f.viewable && (entry->second.leaving || entry->second.seenHidden)) {
        parked.erase(entry);
        return;
    }
    // Until this is set, a viewable window without `leaving` is one whose hiding has not shown up
    // yet, so it stays parked.
    if (!f.viewable) entry->second.seenHidden = true;
    f.x = entry->second.x;
    f.y = entry->second.y;
    f.viewable = true;
    if (f.isIconic()) f.wmState = 1;
    std::erase(f.netStates, hiddenState);
}

std::pair<std::int32_t, std::int32_t> X11Mirror::Desktop::mainOrigin() const {
    for (const auto& m : monitors)
        if (m.primary) return {m.x, m.y};
    if (!monitors.empty()) return {monitors.front().x, monitors.front().y};
    return {0, 0};
}

// A write without a window counts towards the latest write, but is not found when asking about a
// particular window.
void X11Mirror::noteWrite(xcb_window_t window, std::uint32_t sequence, bool stateWrite) {
    std::lock_guard lock(writesLock_);
    lastWrite_ = sequence;
    if (stateWrite) lastStateWrite_ = sequence;
    if (window != XCB_NONE) unseen_[window] = sequence;
}

// Asked with XCB_NONE it answers for the latest write to anything. The number returned can be
// given to `awaitHandled`; none means the events have caught up.
std::optional<std::uint32_t> X11Mirror::unseenWrite(xcb_window_t window) const {
    std::lock_guard lock(writesLock_);
    std::optional<std::uint32_t> write;
    if (window == XCB_NONE) {
        write = lastWrite_;
    } else if (auto it = unseen_.find(window); it != unseen_.end()) {
        write = it->second;
    }
    if (write && before(handled_, *write)) return write;
    return std::nullopt;
}

std::optional<std::uint32_t> X11Mirror::unseenStateWrite() const {
    std::lock_guard lock(writesLock_);
    if (lastStateWrite_ && before(handled_, *lastStateWrite_)) return lastStateWrite_;
    return std::nullopt;
}

void X11Mirror::handled(std::uint32_t sequence) {
    {
        std::lock_guard lock(writesLock_);
        // Does not go backwards: a number before the current one leaves it as it is.
        if (!before(sequence, handled_)) handled_ = sequence;
        // Writes seen are forgotten, so the map holds only the ones in flight.
        if (!unseen_.empty())
            std::erase_if(unseen_,
                          [&](const auto& entry) { return !before(handled_, entry.second); });
        // Only a waiter whose event has come is woken: the event thread handles every
        // event, and a wake-up of every waiter per event costs more than the events.
        if (std::none_of(awaited_.begin(), awaited_.end(),
                         [&](std::uint32_t s) { return !before(handled_, s); }))
            return;
    }
    handledChanged_.notify_all();
}

// Returns at once when the sequence is already handled. False means the time ran out or the mirror
// was stopped, even if the event had come by then.
bool X11Mirror::awaitHandled(std::uint32_t sequence, double seconds) const {
    std::unique_lock lock(writesLock_);
    awaited_.push_back(sequence);
    const bool seen = handledChanged_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return stopped_ || !before(handled_, sequence);
    });
    // Takes out one entry, so another thread waiting for the same number keeps its own.
    awaited_.erase(std::find(awaited_.begin(), awaited_.end(), sequence));
    return seen && !stopped_;
}

// An answer that is overdue no longer counts as awaited, though the record keeps it until
// `answered` or a new request replaces it.
bool X11Mirror::Placement::awaitingAnswer() const {
    return awaited && awaitedUntil > std::chrono::steady_clock::now();
}

bool X11Mirror::Placement::answeredWith(Extent asked, Extent now) const {
    return answeredFor == asked && given == now;
}

// A part not given is not compared. After asking for corner 10, 20 and size 800 by 600, the same
// corner alone matches, but with 800 by 500 it does not.
bool X11Mirror::Placement::askedBefore(std::optional<Corner> at, std::optional<Extent> size) const {
    if (!askedAt && !askedSize) return false;
    return (!at || askedAt == at) && (!size || askedSize == size);
}

X11Mirror::Placement X11Mirror::placement(xcb_window_t window) const {
    std::lock_guard lock(writesLock_);
    auto it = placements_.find(window);
    return it == placements_.end() ? Placement{} : it->second;
}

// A newer request replaces the one awaited, so answers to the older one are then too early for
// `answered`.
void X11Mirror::expectAnswer(xcb_window_t window, std::uint32_t sequence, double seconds,
                             std::optional<Extent> asked) {
    std::lock_guard lock(writesLock_);
    auto& record = placements_[window];
    // A move that follows a resize before its answer came is answered with the size that
    // resize asked for.
    if (!asked && record.awaited) asked = record.awaitedSize;
    record.awaited = sequence;
    record.awaitedUntil = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    record.awaitedSize = asked;
}

void X11Mirror::answered(xcb_window_t window, std::optional<std::uint32_t> sequence,
                         std::optional<Extent> size) {
    {
        std::lock_guard lock(writesLock_);
        auto it = placements_.find(window);
        if (it == placements_.end() || !it->second.awaited) return;
        auto& record = it->second;
        // An answer from before the awaited request belongs to an earlier one and is ignored.
        // Without a sequence number the answer is taken as it is.
        if (sequence && before(*sequence, *record.awaited)) return;
        if (record.awaitedSize) {
            // No size given clears the pair, so `answeredWith` does not go on matching an older
            // answer. After a mere move the pair stays as it was.
            record.answeredFor = size ? record.awaitedSize : std::nullopt;
            record.given = size;
        }
        record.awaited.reset();
        record.awaitedSize.reset();
    }
    handledChanged_.notify_all();
}

// A part not given keeps its earlier value, so a move does not forget the size last asked for.
void X11Mirror::noteAsked(xcb_window_t window, std::optional<Corner> at,
                          std::optional<Extent> size) {
    std::lock_guard lock(writesLock_);
    auto& record = placements_[window];
    if (at) record.askedAt = at;
    if (size) record.askedSize = size;
}

void X11Mirror::noteStates(xcb_window_t window, bool maximized, bool leftFullScreen) {
    std::lock_guard lock(writesLock_);
    auto it = placements_.find(window);
    if (it == placements_.end()) {
        // A window with nothing to note gets no record, which keeps the map from growing with
        // every window seen.
        if (!maximized && !leftFullScreen) return;
        it = placements_.emplace(window, Placement{}).first;
    }
    it->second.maximized = maximized;
    // Set but not cleared here, so a later call with false does not lose it before
    // `takeLeftFullScreen` has read it.
    if (leftFullScreen) it->second.leftFullScreen = true;
}

// Answers true once for each time the flag was set, then clears it.
bool X11Mirror::takeLeftFullScreen(xcb_window_t window) {
    std::lock_guard lock(writesLock_);
    auto it = placements_.find(window);
    if (it == placements_.end() || !it->second.leftFullScreen) return false;
    it->second.leftFullScreen = false;
    return true;
}

void X11Mirror::forget(xcb_window_t window) {
    std::lock_guard lock(writesLock_);
    placements_.erase(window);
}

void X11Mirror::stop() {
    {
        std::lock_guard lock(writesLock_);
        // Set under the lock, so a waiter cannot check it and then fall asleep past the
        // notification. Later waits end at once with false.
        stopped_ = true;
    }
    handledChanged_.notify_all();
}

}  // namespace orvane::platform
