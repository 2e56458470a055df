#pragma once

// Ctrl+C, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and closing the console) ask
// the command to stop (core/base/Stopping.h): the running picture tools end, no output is
// committed, and the command unwinds, its temporary folders removed. The program then ends
// as the signal would have ended it. A second signal ends it at once.

namespace glyphsmith::cli {

void CatchStopSignals();
// Whether a signal asked the command to stop.
bool StoppedBySignal();
// Ends the program as the signal that stopped it would have: a shell sees 128 + its number.
[[noreturn]] void EndAsStopped();

} // namespace glyphsmith::cli
