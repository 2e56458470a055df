#pragma once

#include "core/base/Host.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace glyphsmith::cli {

// The host of the command line: questions are answered from the options, the log is kept
// for --log and --verbose. Messages are collected: a command that fails reports the last
// one as its error, a command that succeeds prints the others as warnings. Information
// (a command telling how it went) is printed on standard output at once.
class CliHost : public Host {
public:
    bool overwrite = false;                // "Rewrite?" questions
    bool goOnOverMismatch = false;         // a patch whose lines do not match the firmware
    bool answerYes = false;                // every other question but the large-preview one
    std::optional<QString> inputAnswer;    // input boxes: this text, or cancel
    std::optional<QString> saveFileAnswer; // save dialogs: this name, or cancel
    bool verbose = false;                  // echo log lines to standard error
    // Keep a count of the work done on one line of standard error (StandardErrorIsTerminal).
    bool progress = false;

    const QStringList& LogLines() const { return log_; }
    // The text of the last message shown, or empty.
    QString LastMessage() const { return messages_.isEmpty() ? QString() : messages_.last(); }
    // Why a command that gave up did so: the last message shown, or the question answered
    // No after it, with the option that answers Yes. Empty when there was neither.
    QString LastRefusal() const { return lastRefusal_; }
    // Prints the messages shown so far as warnings, once, each of their lines a warning
    // line; but for `error`, the message the command ends with, printed as its error.
    void PrintWarnings(const QString& error = QString());

    void Log(const QString& line) override;
    void AppendToLastLogLine(const QString& text) override;
    void SetStatusText(int panel, const QString& text) override;
    void SetProgress(int percent) override;
    void ProcessEvents() override { }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
    void ShowToolError(const QString& text) override;
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> ChooseSaveFile(const QString& filter, const std::optional<QString>& proposedName) override;
    // Prints "PICTURE: reduced to N colours, quality Q" on standard output.
    void FitApplied(const QString& picture, const QString& description) override;
    void BeginProcessing() override { }
    void EndProcessing() override;

private:
    QStringList log_;
    QStringList messages_;
    QString lastRefusal_;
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
