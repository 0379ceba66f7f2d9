#pragma once

// The macOS Quit request (the application menu's Quit, the Dock's, logging out) handled by the
// program itself, so it works while a modal dialog is open: with none open, the application
// terminates as usual; with one, the dialog's loop and then the main loop end, and the program
// closes and saves through its ordinary path.

namespace macquithandler {

// Once per run, after the application object exists and before the main window is built.
void install();
// What the quit event does; public so the behaviour can be checked without the system.
void handleQuit();

} // namespace macquithandler
