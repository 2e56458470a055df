#pragma once

#include "core/base/Host.h"
#include "core/base/Notice.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace glyphsmith::cli {

// The host of the command line: the log is kept for --log and --verbose, and the step and
// progress of a long command shown on one line of standard error when it is a terminal.
// What the commands say is told here too: information (a command telling how it went) on
// standard output at once, a picture tool's failure as a warning at once, every other
// notice kept and printed as warnings once the command is over.
class CliHost : public Host {
public:
    bool verbose = false; // echo log lines to standard error
    // Keep a count of the work done on one line of standard error (StandardErrorIsTerminal).
    bool progress = false;

    const QStringList& LogLines() const { return log_; }
    // What a command said beside what it did: its notices, not its refusal.
    void Tell(const Outcome& outcome);
    void Tell(const Notice& notice);
    // Prints the notices kept so far as warnings, once, each of their lines a warning line;
    // but for `error`, the message the command ends with, printed as its error.
    void PrintWarnings(const QString& error = QString());

    void Log(const QString& line) override;
    void AppendToLastLogLine(const QString& text) override;
    void SetStep(const QString& text) override;
    void SetProgress(int percent) override;
    void ProcessEvents() override { }

private:
    QStringList log_;
    QStringList warnings_;
    qsizetype printed_ = 0;
    QString status_;
    int percent_ = 0;
    QElapsedTimer shown_; // when the progress line was last written

    void ShowProgress();
};

// Whether standard error is a terminal, where a progress line can be rewritten in place.
bool StandardErrorIsTerminal();

// A message text as one terminal line per line: the system's texts break lines with
// LF CR or CR LF. Bytes of a file name that are no UTF-8 show as "\xFF".
QString TerminalText(QString text);

// A failure as the command line says it, on one line: "FILE: ..." when it is about a file
// (the line of a box's text that names the file gives its reason after the message), and
// the other lines of a box's text joined.
QString ErrorLine(const QString& message, const QString& file = {});
// ErrorLine of whatever was thrown; call it in a catch block with std::current_exception().
QString ErrorLine(std::exception_ptr failure);

// Writes the whole text, in the terminal's encoding, to a stream, after the progress line
// is cleared.
void PutText(const QString& text, std::FILE* stream);
// Writes a line to standard error.
void PrintError(const QString& text);

// Clears the progress line, if one is shown, before other output.
void ClearProgressLine();

} // namespace glyphsmith::cli
