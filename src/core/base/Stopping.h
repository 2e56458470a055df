#pragma once

// A stop asked of the command that runs, whoever asks: the window's Stop, Ctrl+C, or a
// signal that ends the command line (SIGINT, SIGTERM, SIGHUP). It is one request for the
// whole program: the picture tools that run are ended at once and no new one starts
// (RunConsoleTool), no output is committed (CheckedSaveFile), and commands that can stop
// part-way ask between their steps (Host::StopRequested). Whoever starts a command clears
// it.

#include "Error.h"

namespace glyphsmith {

// Safe in a signal handler and on any thread.
void RequestStop();
bool IsStopRequested();
void ClearStopRequest();

// What ends work that a stop cut short; the front ends say it or keep quiet.
class StoppedError : public GlyphError {
public:
    StoppedError();
};

// StoppedError when a stop was asked.
void ThrowIfStopRequested();

} // namespace glyphsmith
