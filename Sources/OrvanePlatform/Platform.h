#pragma once

#include "Accessibility.h"
#include "AudioDevices.h"
#include "AudioFiles.h"
#include "CaptureService.h"
#include "Cursors.h"
#include "DesktopGeneration.h"
#include "DisplayServer.h"
#include "EventMonitors.h"
#include "EventTaps.h"
#include "GestureDomains.h"
#include "MemoryPressure.h"
#include "MotionPreference.h"
#include "Pasteboard.h"
#include "Pointer.h"
#include "Preferences.h"
#include "Processes.h"
#include "Runtime.h"
#include "ScreenCapture.h"
#include "SpeechModelLibrary.h"
#include "SpeechRecognizer.h"
#include "SystemUI.h"
#include "TouchDevices.h"
#include "Window.h"
#include "WindowServer.h"
#include "Workspace.h"

namespace orvane::platform {

/// Everything the program asks of the operating system, as the program entry assembles it
/// from one backend. The objects behind the references outlive every user of the struct.
struct Platform {
    Accessibility& ax;
    WindowServer& windowServer;
    DisplayServer& displays;
    Workspace& workspace;
    Preferences& preferences;
    Processes& processes;
    Runtime& runtime;
    SystemUI& ui;
    /// Backends without one leave it out: captures then find no display.
    ScreenCapture& screenCapture = ScreenCapture::none();
    /// Our own windows, input monitors, the pointer and cursors; null on a backend with
    /// no screen (the null one).
    WindowHost* windows = nullptr;
    EventMonitors* monitors = nullptr;
    Pointer* pointer = nullptr;
    Cursors* cursors = nullptr;
    /// Stills and streams of displays and windows; null where the backend has none of its
    /// own.
    CaptureService* capture = nullptr;
    /// Session event taps; null where nobody supplied any (the null backend refuses them).
    EventTaps* eventTaps = nullptr;
    /// The trackpads' raw contact frames; null where there are none to read (the sim's
    /// program backend, the null one).
    TouchDevices* touchDevices = nullptr;
    /// The system's gesture preferences; null: a desktop without any
    /// (`GestureDomains::withoutSystemGestures()`).
    GestureDomains* gestureDomains = nullptr;
    /// The clipboard of our text fields; null where there is none (the null backend).
    Pasteboard* pasteboard = nullptr;
    /// A window list as fresh as the window-list helper's, kept by the backend itself, which
    /// the window-list service asks in place of the helper; null: the helper answers.
    WindowServer* windowList = nullptr;
    /// The count of the backend's mirror of the desktop; null: the backend keeps none, and
    /// every read of the desktop is a fresh one.
    DesktopGeneration* desktopGeneration = nullptr;
    /// The microphones, sound files and on-device recogniser of spoken commands; null where
    /// the program entry gave none (no voice sessions then).
    AudioDevices* audioDevices = nullptr;
    AudioFiles* audioFiles = nullptr;
    SpeechRecognizer* speechRecognizer = nullptr;
    /// The second recogniser's model library; null: none (its engine is never asked).
    SpeechModelLibrary* speechModels = nullptr;
    /// The desktop's reduce-motion choice; null where the desktop keeps none (motion plays).
    MotionPreference* motion = nullptr;
    /// Tells when the system runs short of memory; null where nothing can tell.
    MemoryPressureSource* memoryPressure = nullptr;
};

}  // namespace orvane::platform
