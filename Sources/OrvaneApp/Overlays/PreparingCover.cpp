/*
 * Keeps one cover window per display up while any token from `begin` is active. `present` matches
 * the windows to the connected screens and sets their text. Ending the last token books `dismiss`
 * for when the minimum showing time is over, and a `begin` before then cancels it. `dismiss` fades
 * the windows and closes them afterwards, unless a cover came back meanwhile. Callbacks given to
 * `whenShown` wait until every cover has been presented or the covers are gone.
 */
#include "PreparingCover.h"

#include <cstdio>

#include "ViewWindowContent.h"

namespace orvane {

namespace {
// Joins every space, stays put while spaces change, skipped by window cycling, and shows
// beside full-screen windows.
constexpr std::uint32_t coverCollection =
    platform::WindowCollection::canJoinAllSpaces | platform::WindowCollection::stationary |
    platform::WindowCollection::ignoresCycle | platform::WindowCollection::fullScreenAuxiliary;
}  // namespace

PreparingCover::PreparingCover(OverlayContext context,
                               std::function<void(const std::string&)> trace)
    : context_(context), trace_(std::move(trace)) {}

PreparingCover::~PreparingCover() {
    *alive_ = false;
    if (hideWork_) hideWork_->cancel();
    for (auto& [display, panel] : panels_) panel.window->close();
}

std::string PreparingCover::labelText(PreparingReason reason) {
    return std::string(preparingText(reason)) + "\u2026";
}

std::int64_t PreparingCover::begin(PreparingReason reason) {
    const std::int64_t token = ++nextToken_;
    active_[token] = reason;
    // A hide booked by an earlier `end` is called off, so the cover stays up for the new token.
    if (hideWork_) {
        hideWork_->cancel();
        hideWork_.reset();
    }
    present(reason);
    std::weak_ptr<bool> alive = alive_;
    // Ends a token its holder never ended. If it was ended in time, `end` finds no entry and
    // returns at once.
    context_.runtime.mainQueue().asyncAfter(delayFromSeconds(safetyEnd), [this, alive, token] {
        if (auto a = alive.lock(); a && *a) end(token);
    });
    return token;
}

void PreparingCover::end(std::int64_t token) {
    if (active_.erase(token) == 0) return;
    // Other work still needs the cover, so it stays and shows the newest remaining reason.
    if (auto reason = currentReason()) {
        present(*reason);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    auto work = std::make_shared<WorkItem>([this, alive] {
        if (auto a = alive.lock(); a && *a) dismiss();
    });
    hideWork_ = work;
    // If the minimum were 0.5 s, a cover shown at 10.0 and ended at 10.2 would wait 0.3 s, and one
    // ended at 11.0 would not wait.
    const double wait = std::max(0.0, shownAt_ + minimumShown - context_.now());
    // The queued closure and `hideWork_` share the work item, which lets `begin` cancel it after
    // it was queued.
    context_.runtime.mainQueue().asyncAfter(delayFromSeconds(wait), [work] { work->perform(); });
}

std::optional<PreparingReason> PreparingCover::currentReason() const {
    // Tokens grow, so the last entry is the newest: the text never depends on table order.
    if (active_.empty()) return std::nullopt;
    return active_.rbegin()->second;
}

PreparingCover::Panel PreparingCover::makePanel(const platform::ScreenRect& frame) {
    Panel panel;
    panel.window = context_.windows.makeWindow(frame, level);
    panel.window->setHasShadow(false);
    // The cover takes the mouse, keeping clicks from the desktop beneath until `dismiss` lets them
    // through.
    panel.window->setIgnoresMouse(false);
    panel.window->setCollectionBehavior(coverCollection);
    panel.view = std::make_shared<PreparingCoverView>(ui::ViewRect{0, 0, frame.width, frame.height},
                                                      context_.text, context_.animator,
                                                      context_.labelColor());
    panel.window->setContent(std::make_shared<ui::ViewWindowContent>(panel.view));
    return panel;
}

void PreparingCover::present(PreparingReason reason) {
    std::map<platform::DisplayID, platform::ScreenRect> screens;
    std::vector<platform::DisplayID> order;
    for (const platform::Screen& screen : context_.displays.screens()) {
        // Screens without a number can't be keyed, and a repeated number keeps the first frame
        // seen.
        if (!screen.screenNumber || screens.contains(*screen.screenNumber)) continue;
        screens[*screen.screenNumber] = screen.frame;
        order.push_back(*screen.screenNumber);
    }
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (screens.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.window->orderOut();
        it->second.window->close();
        it = panels_.erase(it);
    }
    // Read after the panels of vanished displays are dropped and before new ones are made, so it
    // tells whether any cover carried over.
    const bool wasUp = !panels_.empty();

    // A cover brought back from its fade-out is shown anew, so it owes its minimum again.
    bool cameBack = false;
    const std::string text = labelText(reason);
    for (platform::DisplayID display : order) {
        const platform::ScreenRect& frame = screens[display];
        auto found = panels_.find(display);
        if (found == panels_.end()) found = panels_.emplace(display, makePanel(frame)).first;
        Panel& panel = found->second;
        if (panel.window->frame() != frame) {
            panel.window->setFrame(frame);
            panel.view->setFrame({0, 0, frame.width, frame.height});
        }
        panel.view->setText(text);
        panel.view->startSpinning();
        // A cover already visible at full alpha is left as it is, so a further `begin` changes its
        // text without fading it in again.
        if (!panel.window->isVisible() || panel.window->alpha() < 1) {
            cameBack = cameBack || (panel.window->isVisible() && wasUp);
            // Callbacks registered from now on wait for the new showing instead of running at
            // once.
            onScreen_ = false;
            // A fade-out still running would take the alpha back down: it ends here.
            context_.animator.cancel("alpha:" + std::to_string(panel.window->number()));
            // The window goes straight to full alpha while the view inside fades in. The end of
            // `dismiss` relies on this: a window alpha above 0 tells it that the cover came back.
            panel.window->setAlpha(1);
            panel.window->setIgnoresMouse(false);
            panel.window->orderFront();
            std::weak_ptr<PreparingCoverView> view = panel.view;
            std::weak_ptr<bool> alive = alive_;
            context_.animator.animateValue("in:" + std::to_string(panel.window->number()), 0, 1,
                                           fadeIn, ui::TimingCurve::linear(),
                                           [this, alive, view](double value) {
                                               auto v = view.lock();
                                               if (!v) return;
                                               v->setAlpha(value);
                                               // Value 0 paints nothing visible, so the wait starts
                                               // with the first step above it. Later steps call
                                               // again, and `frameShows` returns early for them.
                                               if (auto a = alive.lock(); a && *a && value > 0)
                                                   frameShows();
                                           });
        }
    }
    if (trace_)
        trace_("preparing cover up (" + text + ") on " + std::to_string(panels_.size()) +
               " display(s)");
    // The minimum time restarts only for a fresh or returning cover; a mere change of text doesn't
    // prolong it.
    if (!wasUp || cameBack) shownAt_ = context_.now();
}

void PreparingCover::whenShown(std::function<void()> shown) {
    // With no cover up, or one already presented, there is nothing to wait for and the callback
    // runs before this returns.
    if (panels_.empty() || onScreen_) return shown();
    whenShown_.push_back(std::move(shown));
}

void PreparingCover::frameShows() {
    if (onScreen_ || awaitingScreen_ || panels_.empty()) return;
    awaitingScreen_ = true;
    // One counter is shared by all panels' callbacks: with two displays, the first takes it from 2
    // to 1 and stops, the second reaches 0 and releases the waiters.
    auto remaining = std::make_shared<std::size_t>(panels_.size());
    std::weak_ptr<bool> alive = alive_;
    for (auto& [display, panel] : panels_)
        panel.window->whenPresented([this, alive, remaining] {
            auto a = alive.lock();
            if (!a || !*a || --*remaining > 0) return;
            awaitingScreen_ = false;
            onScreen_ = true;
            // The list is moved out before the loop, so a callback that calls `whenShown` again
            // can't change what is being iterated.
            auto waiting = std::move(whenShown_);
            whenShown_.clear();
            for (auto& shown : waiting) shown();
        });
}

void PreparingCover::dismiss() {
    hideWork_.reset();
    if (trace_) {
        char line[64];
        std::snprintf(line, sizeof line, "preparing cover down after %.0f ms",
                      (context_.now() - shownAt_) * 1000);
        trace_(line);
    }
    // Holds the windows until the fade completes, even if `present` drops one from `panels_`
    // because its display went away.
    std::vector<std::shared_ptr<platform::Window>> fading;
    // A cover on its way out no longer holds the desktop: a click during the fade, when it
    // can hardly be seen, goes to what lies below it.
    for (auto& [display, panel] : panels_) {
        panel.window->setIgnoresMouse(true);
        fading.push_back(panel.window);
    }
    context_.animator.beginTransaction();
    for (const auto& window : fading)
        context_.animator.animateAlpha(window, 0, fadeOut, ui::TimingCurve::defaultCurve());
    std::weak_ptr<bool> alive = alive_;
    context_.animator.commitTransaction([this, alive, fading] {
        auto a = alive.lock();
        // A token begun during the fade needs the cover, so its windows must not be closed here.
        if (!a || !*a || !active_.empty()) return;
        // A cover brought back meanwhile is no longer this fade's to take down; its own
        // dismissal does that.
        for (const auto& window : fading)
            if (window->alpha() > 0) return;
        for (const auto& window : fading) {
            window->orderOut();
            window->close();
        }
        panels_.clear();
        // Nothing is left to wait for.
        onScreen_ = awaitingScreen_ = false;
        // Waiters that never saw a presented frame are released too, so that nobody waits on a
        // cover that is gone.
        auto waiting = std::move(whenShown_);
        whenShown_.clear();
        for (auto& shown : waiting) shown();
    });
}

std::shared_ptr<platform::Window> PreparingCover::panel(platform::DisplayID display) const {
    auto it = panels_.find(display);
    return it == panels_.end() ? nullptr : it->second.window;
}

PreparingCoverView* PreparingCover::view(platform::DisplayID display) const {
    auto it = panels_.find(display);
    return it == panels_.end() ? nullptr : it->second.view.get();
}

}  // namespace orvane
