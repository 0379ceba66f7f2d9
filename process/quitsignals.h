#pragma once

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) end the program as Quit does: a quit event
// ends every event loop, so the caller can close the window and save, and the exit status is 0.
// A quit may come while a start-up dialog runs its own loop, before the main loop: the start-up
// sequence asks quitRequested() and stops there.

// Once, after the application object exists.
void quitOnTerminationSignals();
// True once a quit event has reached the application: from a signal, the macOS Quit request,
// or anything else that posts one.
bool quitRequested();
// True once SIGTERM or SIGINT came, even before the event loop has read it: nobody waits for an
// answer then, so closing asks nothing.
bool quitBySignal();
