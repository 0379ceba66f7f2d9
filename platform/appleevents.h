#pragma once

// The few pieces of the macOS application runtime the quit handler needs, behind names of our
// own. On macOS they are Cocoa's (appleevents_apple.mm: NSAppleEventManager, the launch
// notification, NSApp's terminate); elsewhere a stand-in (appleevents_standin.cpp) lets the
// handler be installed and driven, as the system would, by tests.

#include <functional>

namespace appleevents {

// False until the application object reports that it has finished launching.
bool hasFinishedLaunching();
// Runs `then` once, when the application has finished launching.
void whenFinishedLaunching(std::function<void()> then);
// `handler` answers the quit Apple event (class 'aevt', id 'quit'): the application menu's
// Quit, the Dock's, or logging out.
void setQuitEventHandler(std::function<void()> handler);
// The application's own terminate request, which closes the windows and saves as usual.
void terminateApplication();

// The stand-in only: what the system would do (nothing on macOS).
void finishLaunching();
void sendQuitEvent();

} // namespace appleevents
