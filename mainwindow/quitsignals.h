#pragma once

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) end the program as Quit does: every event
// loop returns, so the caller can close the window and save, and the exit status is 0.

// Once, after the application object exists.
void quitOnTerminationSignals();
