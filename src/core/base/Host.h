#pragma once

#include "Stopping.h"

#include <QString>

namespace glyphsmith {

// What a command may do while it runs: write diagnostic lines to the log, say which step it
// is on and how far it has come (letting the window repaint meanwhile), and ask whether the
// user wants it to stop. It asks nothing else and shows nothing: a command takes what it
// needs as arguments and returns what it has to say in its outcome (Notice.h); the window and
// the command line decide what to ask, before or after.
class Host {
public:
    virtual ~Host() = default;

    // Diagnostic lines (the log pane); never translated.
    virtual void Log(const QString& line) = 0;
    virtual void AppendToLastLogLine(const QString& text) = 0;

    // The step a long command is on ("Deleting images...").
    virtual void SetStep(const QString& text) = 0;
    // How far it has come, in whole percent.
    virtual void SetProgress(int percent) = 0;
    // Lets the window repaint in the middle of a long command.
    virtual void ProcessEvents() = 0;
    // The user asked a long command to stop ("Stop processing", Ctrl+C, a signal: the one
    // stop request of Stopping.h); commands that can stop part-way ask between their steps.
    virtual bool StopRequested() { return IsStopRequested(); }
};

} // namespace glyphsmith
