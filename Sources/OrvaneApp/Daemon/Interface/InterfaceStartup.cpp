/*
 * Runs the start-up steps of one phase at a time, noting each name before its work begins.
 */
#include "Daemon/Interface/InterfaceStartup.h"

#include "Dragging/DragSnapController.h"
#include "Dragging/WindowEdgeGuards.h"
#include "Gestures/FourFingerInputGuard.h"
#include "Gestures/MultitouchGestureMonitor.h"
#include "Overlays/TransientOverlays.h"
#include "Overlays/WindowHighlight.h"
#include "Overview/OverviewController.h"
#include "Shortcuts/ForeignHitTest.h"
#include "Shortcuts/GreenButtonInterceptor.h"
#include "Stage/CentredDragLock.h"
#include "TabBars/AwayPlaceholderManager.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceWordsWindowController.h"
#include "Windows/WindowEventObserver.h"

namespace orvane {

// Defined here because the header only declares the subsystem types, and destroying their
// unique_ptr members needs the full definitions included above.
InterfaceStartup::InterfaceStartup() = default;
InterfaceStartup::~InterfaceStartup() = default;

void InterfaceStartup::run(Phase phase) {
    // A step must not call `use`, which would replace the table being walked.
    for (const Step& step : steps_) {
        if (step.phase != phase) continue;
        log_.emplace_back(step.name);
        step.run();
    }
}

}  // namespace orvane
