#pragma once

#include "Model/OrvaneState.h"
#include "Reducer/Reduction.h"

namespace orvane {

/// What the entry does around every command's rule: before it, the frozen displays are
/// pruned and the display membership derived; after it, frozen displays are pruned again
/// and windows aligned with their layouts where anything is frozen, membership derived
/// again, and effects aimed at away windows dropped.
namespace StateReducer {

/// Steps 1 and 2: a state as every rule receives it.
void prepareForRule(OrvaneState& state);
/// Steps 5 to 7 on a rule's successful result; `frozenBefore` tells whether the state
/// handed to the rule had a frozen display.
void settleAfterRule(Reduction& reduction, bool frozenBefore);

// Entry (StateReducer+Entry.cpp).

/// The effects without frames, focus, parking and unparking of minimised or
/// user-full-screen windows.
Effects sparingAway(Effects effects, const OrvaneState& in);

// Display membership (StateReducer+DisplayMembership.cpp).

/// Points every window held by a main pane tree of a connected display (current key)
/// at that display, when the record names the tree's workspace
/// (StateReducer+DisplayMembership.cpp).
void deriveDisplayMembership(OrvaneState& state);

// Frozen displays (StateReducer+FrozenDisplays.cpp).

/// Drops frozen displays that are no longer connected (only while some display is),
/// homes of displays that are not frozen or of workspaces that are gone, and gives
/// every frozen display without a home the active workspace.
void pruneFrozenDisplays(OrvaneState& in);

/// Makes every window record's workspace and display agree with the layouts (current
/// key) that hold the window; a window held by several workspaces keeps one of them:
/// the container of a floating app, else the workspace its record names, else the first.
void alignWindowsWithTheirLayouts(OrvaneState& in);

}  // namespace StateReducer
}  // namespace orvane
