#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Subscription.h"

namespace orvane {

class DragSnapController;
class FourFingerInputGuard;
class ForeignHitTest;
class GreenButtonInterceptor;
class CentredDragLock;
class MultitouchGestureMonitor;
class OverviewController;
class TransientOverlays;
class AwayPlaceholderManager;
class VoiceWordsWindowController;
class WindowEdgeGuards;
class WindowEventObserver;
class WindowHighlight;
struct VoiceHearing;

/// The interface's start-up: a table of named steps in three phases, run in table order and
/// logged, and the subsystems its steps build that nothing else owns. Main thread.
class InterfaceStartup {
  public:
    /// When a step runs: at the READY line, in the first closure posted to the main queue
    /// (the stage's services), or in the second (the overlays, input watchers and menus).
    enum class Phase { ready, stage, overlays };
    struct Step {
        Phase phase;
        const char* name;
        std::function<void()> run;
    };

    InterfaceStartup();
    ~InterfaceStartup();
    InterfaceStartup(const InterfaceStartup&) = delete;
    InterfaceStartup& operator=(const InterfaceStartup&) = delete;

    /// The table; replaces the one given before. A step whose service this build does not
    /// have is run (and listed) all the same and leaves its field null.
    void use(std::vector<Step> steps) { steps_ = std::move(steps); }
    /// Runs the phase's steps in table order, each listed before it runs.
    void run(Phase phase);
    /// The steps that have run, in order; empty when headless.
    const std::vector<std::string>& log() const { return log_; }

    // What the steps built and nothing else owns. Each is declared after what it reads, so
    // that it goes first: the zoom button before its hit test, drag-to-snap before the
    // overlays' dismissal.
    std::unique_ptr<TransientOverlays> transients;
    std::unique_ptr<ForeignHitTest> hitTest;
    std::unique_ptr<GreenButtonInterceptor> greenButton;
    std::unique_ptr<DragSnapController> dragSnap;
    std::unique_ptr<WindowEdgeGuards> edgeGuards;
    /// Its event tap runs on a thread of its own from start-up to the end of the process.
    std::unique_ptr<CentredDragLock> centredDragLock;
    /// Both run from start-up to the end of the process; the guard reads the monitor.
    std::shared_ptr<MultitouchGestureMonitor> multitouch;
    std::unique_ptr<FourFingerInputGuard> inputGuard;
    std::unique_ptr<WindowEventObserver> windowEvents;
    std::shared_ptr<AwayPlaceholderManager> awayPlaceholders;
    /// The centre stage's debug notifications, observed only while the input trace is on.
    std::vector<platform::Subscription> centreDebugNotes;
    /// Kept for the life of the daemon; its handler holds the daemon weakly.
    platform::Subscription screenParameters;
    std::shared_ptr<OverviewController> overviewController;
    /// What spoken sessions share with the second recogniser.
    std::shared_ptr<VoiceHearing> voiceHearing;
    /// The Voice Words window, made by its first opening and kept for the run.
    std::shared_ptr<VoiceWordsWindowController> voiceWordsWindow;
    /// The one window highlight of the process (voice and the palette flash with it).
    std::shared_ptr<WindowHighlight> highlight;

  private:
    std::vector<Step> steps_;
    std::vector<std::string> log_;
};

}  // namespace orvane
