// The console as a device: which handles show the display and give the keys, their
// modes taken for the run and given back, the control events that halt or end the
// run. The giving back happens once, from the program's thread or from the thread the
// system runs a control handler on, whichever comes first.
#pragma once

#include <windows.h>

namespace krelo::windows::consoleDevice {

// Chooses the handles: the display is standard output when it is a console screen
// buffer, else the console's own (CONOUT$) when there is one, else none; the keyboard
// is standard input when it is a console input. Changes nothing.
void open();

HANDLE displayHandle();   // INVALID_HANDLE_VALUE without a display
HANDLE keyboardHandle();  // INVALID_HANDLE_VALUE when standard input is no console

// The input mode that gives single keys as key events, from the mode saved: no line
// editing, echo, Ctrl-C processing, mouse events or terminal sequences; buffer size
// events only with sizeEvents.
DWORD keyInputMode(DWORD saved, bool sizeEvents);

// Saves the modes and the cursor, sets the input modes of the run (keyInputMode with
// buffer size events) and installs the control handler and the last-chance restore.
void take();

// The writer's cursor, where the give-back puts the console's, once the display was begun.
void placeWriter(int bufferColumn, int bufferRow, bool displayBegun);

// Holds off the give-back while the display is being written; false when the console
// was given back already (nothing more may be written then).
bool lockForWriting();
void unlock();

// The end of the run: modes, cursor shape and position given back. Later calls, and
// control events after it, do nothing.
void end();

// Control events as keys: true once for each Ctrl-C or Ctrl-Break signal since the
// last call; dropped by keyboardDiscard.
bool takeBreak();
bool takeInterrupt();
void dropSignals();

// Set while a signal is waiting; the prompt's wait wakes on it.
HANDLE signalEvent();

}  // namespace krelo::windows::consoleDevice
