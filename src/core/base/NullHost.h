#pragma once

#include "Host.h"

#include <QStringList>

namespace glyphsmith {

// A host without a user, for the benchmarks and the fuzzers: it shows and logs nothing and
// answers every question from its fields (by default No and Cancel). It keeps the messages
// it was asked to show, so a caller can tell that a command went another way than planned.
class NullHost : public Host {
public:
    bool answerYes = false;          // AskYesNo
    std::optional<QString> input;    // InputText; nothing: cancelled
    std::optional<QString> saveFile; // ChooseSaveFile; nothing: cancelled
    QStringList messages;            // "caption: text" of every message shown

    QString LastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    void Log(const QString&) override { }
    void AppendToLastLogLine(const QString&) override { }
    void SetStatusText(int, const QString&) override { }
    void SetProgress(int) override { }
    void ProcessEvents() override { }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon) override
    {
        messages.append(caption + QStringLiteral(": ") + text);
    }
    bool AskYesNo(const QString&, const QString&, MessageIcon, bool) override { return answerYes; }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return input; }
    std::optional<QString> ChooseSaveFile(const QString&, const std::optional<QString>&) override { return saveFile; }
    void BeginProcessing() override { }
    void EndProcessing() override { }
};

} // namespace glyphsmith
