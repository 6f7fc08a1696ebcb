/*
 * Models an application's windows on top of a simulated desktop: each window keeps its own state
 * and passes frame, level and order on to the desktop, while the host finds windows by number
 * through raw pointers. Drawing is batched: a change marks the window, and one queued display
 * cycle redraws marked windows that are visible and out of date. Queued tasks, subscriptions and
 * windows check a shared alive flag before they touch the host, because they can outlast it.
 */
#include "SimWindowHost.h"

#include <algorithm>
#include <cmath>

#include "SimWindow.h"

namespace orvane::platform {
namespace {

// Flips the y axis between a bottom-left and a top-left origin. On a main display 900 high, a
// rectangle with y 100 and height 200 gets y 900 - (100 + 200) = 600.
Rect toDesktop(const ScreenRect& r, double mainHeight) {
    return {r.x, mainHeight - (r.y + r.height), r.width, r.height};
}

}  // namespace

SimWindowHost::SimWindowHost(SimDesktop& desktop, Runtime& runtime)
    : desktop_(desktop), runtime_(runtime), alive_(std::make_shared<bool>(true)) {}

// Callers own the windows and may keep them longer than the host; clearing the flag makes usable()
// false for them.
SimWindowHost::~SimWindowHost() {
    *alive_ = false;
}

double SimWindowHost::mainHeight() const {
    return desktop_.bounds(desktop_.mainDisplay()).height;
}

std::shared_ptr<Window> SimWindowHost::makeWindow(const ScreenRect& frame, std::int32_t level) {
    SimWindowSpec spec;
    spec.pid = desktop_.ownPid();
    spec.frame = toDesktop(frame, mainHeight());
    spec.layer = level;
    spec.subrole = "AXUnknown";
    spec.closeButton = false;
    spec.allSpaces = true;  // overlays join every space
    const WindowNumber number = desktop_.openWindow(spec);
    // Opening yields the number, but the window has to stay hidden until it is ordered in.
    desktop_.setOrderedOut(number);
    ++counters_.makes;
    auto window = std::make_shared<SimWindow>(*this, number, frame, level, alive_);
    // The map does not own the window. SimWindow::close erases the entry, and the destructor calls
    // close, so the pointer does not dangle.
    windows_[number] = window.get();
    return window;
}

std::shared_ptr<Window> SimWindowHost::makeOpaqueWindow(const ScreenRect& frame,
                                                        std::int32_t level) {
    auto window = makeWindow(frame, level);
    static_cast<SimWindow&>(*window).opaque_ = true;
    return window;
}

std::shared_ptr<Window> SimWindowHost::makeManagedWindow(const ScreenRect& frame,
                                                         std::int32_t level,
                                                         const ManagedWindowStyle& style) {
    SimWindowSpec spec;
    spec.pid = desktop_.ownPid();
    spec.frame = toDesktop(frame, mainHeight());
    spec.layer = level;
    spec.title = style.title;
    spec.closeButton = style.closable;
    const WindowNumber number = desktop_.openWindow(spec);
    desktop_.setOrderedOut(number);
    ++counters_.makes;
    auto window = std::make_shared<SimWindow>(*this, number, frame, level, alive_);
    window->managed_ = style;
    windows_[number] = window.get();
    return window;
}

std::vector<WindowNumber> SimWindowHost::ownWindows() {
    std::vector<WindowNumber> out;
    for (WindowNumber n : desktop_.zOrder()) {
        auto it = windows_.find(n);
        if (it != windows_.end() && it->second->isVisible()) out.push_back(n);
    }
    return out;
}

Window* SimWindowHost::ownWindow(WindowNumber number) {
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : it->second;
}

// Hidden windows are not filtered out here, unlike in ownWindows; their state carries the visible
// flag instead.
std::vector<OwnWindowState> SimWindowHost::ownWindowStates() {
    std::vector<OwnWindowState> out;
    for (WindowNumber n : desktop_.zOrder()) {
        auto it = windows_.find(n);
        if (it == windows_.end()) continue;
        const SimWindow& w = *it->second;
        out.push_back(
            {n, w.isVisible(), w.ignoresMouse(), w.alpha(), !covered_.count(n), w.frame()});
    }
    return out;
}

Subscription SimWindowHost::observeOwnWindows(std::function<void()> changed) {
    const std::uint64_t id = nextOwnObserver_++;
    ownObservers_.emplace(id, std::move(changed));
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a) ownObservers_.erase(id);
    });
}

void SimWindowHost::setCovered(WindowNumber number, bool covered) {
    if (covered)
        covered_.insert(number);
    else
        covered_.erase(number);
    ownWindowsChanged();
}

// Observers are told from a main queue task, not inside the call that made the change. Each call
// queues its own task, so three changes give three notices.
void SimWindowHost::ownWindowsChanged() {
    if (ownObservers_.empty()) return;
    std::weak_ptr<bool> alive = alive_;
    runtime_.mainQueue().async([this, alive] {
        if (auto a = alive.lock(); !a || !*a) return;
        // Iterates over a copy, since a callback may add or end an observation.
        const auto observers = ownObservers_;
        for (const auto& [id, changed] : observers) changed();
    });
}

SimWindow* SimWindowHost::window(WindowNumber number) const {
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : it->second;
}

// Draws into a fresh buffer and leaves the window's presented picture alone. A width of 100.5 at
// scale 2 gives 201 pixels; an unknown window or one without content gives an empty buffer.
PixelBuffer SimWindowHost::render(WindowNumber number, double scale) const {
    SimWindow* w = window(number);
    if (!w || !w->content()) return {};
    const ScreenRect f = w->frame();
    PixelBuffer buffer(static_cast<int>(std::lround(f.width * scale)),
                       static_cast<int>(std::lround(f.height * scale)), scale);
    w->content()->render(buffer);
    return buffer;
}

void SimWindowHost::markForDisplay(WindowNumber number) {
    marked_.insert(number);
    // Marks made before the queued cycle runs join it, so several changes to a window cost one
    // redraw.
    if (cycleQueued_) return;
    cycleQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    runtime_.mainQueue().async([this, alive] {
        if (auto a = alive.lock(); a && *a) runDisplayCycle();
    });
}

void SimWindowHost::runDisplayCycle() {
    // Reset before drawing, and the marks are taken out with it, so a mark made during a redraw
    // queues another cycle instead of being lost.
    cycleQueued_ = false;
    const std::set<WindowNumber> marked = std::move(marked_);
    marked_.clear();
    for (WindowNumber number : marked) {
        // Looked up afresh for each number, because callbacks run by an earlier redraw may have
        // closed this window.
        SimWindow* w = window(number);
        // A hidden window is marked again when it is shown.
        if (!w || !w->visible_ || !w->content_) continue;
        if (!w->stale_ && !w->content_->needsDisplay()) continue;
        ++counters_.redraws;
        w->redraw();
    }
}

std::optional<Subscription> SimWindowHost::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    if (monitorsRefused_) return std::nullopt;
    // Global and local monitors share this counter but live in separate maps.
    const auto id = nextMonitor_++;
    global_[id] = {mask, std::move(handler)};
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, id, alive] {
        if (auto a = alive.lock(); a && *a) global_.erase(id);
    });
}

std::optional<Subscription> SimWindowHost::addLocalMonitor(EventMask mask, LocalHandler handler) {
    if (monitorsRefused_) return std::nullopt;
    const auto id = nextMonitor_++;
    local_[id] = {mask, std::move(handler)};
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, id, alive] {
        if (auto a = alive.lock(); a && *a) local_.erase(id);
    });
}

ScreenPoint SimWindowHost::location() {
    return desktop_.mouseLocation();
}

void SimWindowHost::set(const std::string& name) {
    cursorStack_.back() = name;
}
void SimWindowHost::push(const std::string& name) {
    cursorStack_.push_back(name);
}
void SimWindowHost::pop() {
    // The last entry stays, because set and current read the back of the stack and need it to be
    // non-empty.
    if (cursorStack_.size() > 1) cursorStack_.pop_back();
}
std::string SimWindowHost::current() const {
    return cursorStack_.back();
}

// ---- SimWindow

SimWindow::SimWindow(SimWindowHost& host, WindowNumber number, ScreenRect frame, std::int32_t level,
                     std::shared_ptr<bool> hostAlive)
    : host_(host), hostAlive_(hostAlive), number_(number), frame_(frame), level_(level) {}

SimWindow::~SimWindow() {
    close();
}

bool SimWindow::usable() const {
    auto alive = hostAlive_.lock();
    return !closed_ && alive && *alive;
}

void SimWindow::setLevel(std::int32_t level) {
    if (!usable() || level == level_) return;
    level_ = level;
    host_.desktop_.setWindowLayer(number_, level);
    // A visible window is also ordered again with the same call that orderFront uses; a hidden one
    // must not be, or it would appear.
    if (visible_) host_.desktop_.orderWindow(number_, std::nullopt, true);
}

void SimWindow::setFrame(const ScreenRect& frame) {
    if (!usable()) return;
    // Counts the call even when the frame turns out to be unchanged.
    ++host_.counters_.frameSets;
    if (frame == frame_) return;
    // A plain move keeps the presented picture; only a new size makes it stale.
    const bool resized = frame.width != frame_.width || frame.height != frame_.height;
    frame_ = frame;
    host_.desktop_.moveWindow(number_, toDesktop(frame, host_.mainHeight()));
    host_.ownWindowsChanged();
    if (resized) {
        stale_ = true;
        host_.markForDisplay(number_);
    }
}

void SimWindow::setAlpha(double alpha) {
    if (!usable()) return;
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    host_.ownWindowsChanged();
}

void SimWindow::setIgnoresMouse(bool ignores) {
    if (!usable()) return;
    ignoresMouse_ = ignores;
    host_.ownWindowsChanged();
}

void SimWindow::orderFront() {
    if (!usable()) return;
    ++host_.counters_.orderFronts;
    visible_ = true;
    host_.desktop_.orderWindow(number_, std::nullopt, true);
    host_.markForDisplay(number_);
    host_.ownWindowsChanged();
}

void SimWindow::orderOut() {
    if (!usable()) return;
    ++host_.counters_.orderOuts;
    visible_ = false;
    // Hiding drops key status directly, so the resign handler is not called, unlike in loseKey.
    key_ = false;
    host_.desktop_.setOrderedOut(number_);
    host_.ownWindowsChanged();
}

void SimWindow::order(OrderPlace place, WindowNumber relativeTo) {
    if (!usable()) return;
    visible_ = true;
    // Zero stands for no relative window, so the place applies to the order as a whole.
    if (relativeTo == 0) {
        host_.desktop_.orderWindow(number_, std::nullopt, place == OrderPlace::above);
    } else {
        host_.desktop_.orderWindow(number_, relativeTo, place == OrderPlace::above);
    }
    host_.markForDisplay(number_);
}

void SimWindow::makeKey() {
    if (!usable()) return;
    // Numbers are collected first, because resign handlers may close windows and so change the map
    // or free a window; each number is looked up again before use.
    std::vector<WindowNumber> resigning;
    for (auto& [n, w] : host_.windows_)
        if (w != this && w->key_) resigning.push_back(n);
    const bool was = key_;
    key_ = true;
    for (WindowNumber n : resigning)
        if (SimWindow* w = host_.window(n)) w->loseKey();
    // Runs after the others have resigned, and only if the window was not key before. The local
    // copy keeps the handler alive if it replaces itself.
    if (auto became = became_; became && !was) became();
}

void SimWindow::loseKey() {
    if (!key_) return;
    key_ = false;
    if (auto resigned = resigned_) resigned();
}

void SimWindow::setContent(std::shared_ptr<WindowContent> content) {
    if (!usable()) return;
    ++host_.counters_.contentSets;
    // Detaches the old content, which may live on elsewhere and would otherwise keep marking this
    // window.
    if (content_) content_->setDisplayRequest({});
    content_ = std::move(content);
    stale_ = true;
    if (!content_) return;
    std::weak_ptr<bool> alive = hostAlive_;
    SimWindowHost* host = &host_;
    // Captures the host and the number, not the window, so a late request from the content finds
    // no window and is skipped by the cycle.
    content_->setDisplayRequest([host, alive, number = number_] {
        if (auto a = alive.lock(); a && *a) host->markForDisplay(number);
    });
    host_.markForDisplay(number_);
}

void SimWindow::display() {
    // Draws at once without waiting for the cycle, and does not ask whether the window is visible.
    if (!usable() || !content_ || (!stale_ && !content_->needsDisplay())) return;
    ++host_.counters_.presents;
    redraw();
}

void SimWindow::whenPresented(std::function<void()> presented) {
    if (!usable()) return;
    whenPresented_.push_back(std::move(presented));
    // Forces a redraw even if the content reports no change; otherwise the callback could wait
    // indefinitely. For a hidden window it waits until the window is shown or display is called.
    stale_ = true;
    host_.markForDisplay(number_);
}

void SimWindow::redraw() {
    const bool stale = stale_;
    // Cleared before drawing, so that content or callbacks that make the picture stale again are
    // not overridden.
    stale_ = false;
    const int w = static_cast<int>(std::lround(frame_.width));
    const int h = static_cast<int>(std::lround(frame_.height));
    // As a window on screen keeps its picture: only what changed is drawn into it again.
    if (!stale && presented_.width == w && presented_.height == h && !presented_.bytes.empty()) {
        content_->renderChanges(presented_);
    } else {
        // A full render starts from zeroed bytes, so a buffer of the right size is reused but
        // wiped of the old picture.
        if (presented_.width == w && presented_.height == h)
            std::fill(presented_.bytes.begin(), presented_.bytes.end(), std::uint8_t{0});
        else
            presented_ = PixelBuffer(w, h, 1);
        content_->render(presented_);
    }
    // Moved out before the calls, so a callback that registers another one leaves it for the next
    // redraw and does not disturb this loop.
    auto waiting = std::move(whenPresented_);
    whenPresented_.clear();
    for (auto& presented : waiting) presented();
}

void SimWindow::close() {
    if (closed_) return;
    // Set first, so that a nested or repeated close returns at once. The content is detached even
    // when the host is gone; the steps after the alive check need the host.
    closed_ = true;
    if (content_) content_->setDisplayRequest({});
    auto alive = hostAlive_.lock();
    if (!alive || !*alive) return;
    host_.windows_.erase(number_);
    host_.marked_.erase(number_);
    host_.desktop_.closeWindow(number_);
    host_.ownWindowsChanged();
}

}  // namespace orvane::platform
