#ifndef NATALBOX_HOST_TERMINAL_H_
#define NATALBOX_HOST_TERMINAL_H_

// What signal handlers may ask of the terminal host; each is
// async-signal-safe. How the two are tied: host/signals.h.

// Modes, colours, autowrap and cursor back as the user had them; the screen
// stays. Raw mode stays off until ResumeTerminal.
void SuspendTerminal();
// Running again after a stop: in the foreground, raw mode again and the
// whole screen sent anew at once; in the background, the terminal is left
// to whoever holds it, until a continue in the foreground.
void ResumeTerminal();
// The terminal changed its size: the screen is drawn for it at once.
void NoteTerminalResized();
// The break key was pressed: a wait for a key sees it at once.
void NoteBreakKey();

#endif  // NATALBOX_HOST_TERMINAL_H_
