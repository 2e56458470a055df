#pragma once

#include "core/Host.h"

#include <QStringList>

namespace glyphsmith::cli {

// The host of the command line: questions are answered from the options, messages go
// to standard error, the log is kept for --log and --verbose.
class CliHost : public Host {
public:
    // Answers for the dialogs of a command.
    bool answerYes = false;                  // questions: Yes
    std::optional<QString> inputAnswer;      // input boxes: this text, or cancel
    std::optional<QString> saveFileAnswer;   // save dialogs: this name, or cancel
    bool verbose = false;                    // echo log lines to standard error

    const QStringList& LogLines() const { return log_; }
    // The first message shown with an error icon: a refusal that ends the command.
    const QString& Refusal() const { return refusal_; }
    const QString& LastWarning() const { return lastWarning_; }

    void Log(const QString& line) override;
    void AppendToLastLogLine(const QString& text) override;
    void SetStatusText(int, const QString&) override {}
    void SetProgress(int) override {}
    void ProcessEvents() override {}
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> ChooseSaveFile(const QString& filter, const std::optional<QString>& proposedName) override;
    void BeginProcessing() override {}
    void EndProcessing() override {}

private:
    QStringList log_;
    QString refusal_;
    QString lastWarning_;
};

// A message text as one terminal line per line: the system's texts break lines with
// LF CR or CR LF.
QString TerminalText(QString text);

} // namespace glyphsmith::cli
