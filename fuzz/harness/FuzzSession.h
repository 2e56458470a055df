#pragma once

#include "core/base/Host.h"
#include "core/editing/EditSession.h"

#include <QTemporaryDir>
#include <memory>

namespace glyphsmith::fuzz {

// Says nothing; answers Yes, the prepared text and the prepared file name.
class FuzzHost : public Host {
public:
    std::optional<QString> input;
    QString saveFile;

    void Log(const QString&) override { }
    void AppendToLastLogLine(const QString&) override { }
    void SetStatusText(int, const QString&) override { }
    void SetProgress(int) override { }
    void ProcessEvents() override { }
    void ShowMessage(const QString&, const QString&, MessageIcon) override { }
    bool AskYesNo(const QString&, const QString&, MessageIcon, bool) override { return true; }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return input; }
    std::optional<QString> ChooseSaveFile(const QString&, const std::optional<QString>&) override { return saveFile; }
    void BeginProcessing() override { }
    void EndProcessing() override { }
};

// A session over a small demo firmware, made once per process, with a scratch folder.
// The external picture tools are looked for beside it (there are none) and on the PATH.
struct DemoSession {
    QTemporaryDir folder;
    FuzzHost host;
    EditSession session{host};
    QString Scratch(const char* name) const;
};

// The fuzzers' session; every original picture is decoded once when it is made, so which
// pictures earlier inputs decoded plays no part.
DemoSession& Demo();
// A second such session, to do again what was done in the first.
DemoSession& ReplayDemo();

// The firmware's editing state back to just opened, with no history.
void ResetEdits(EditSession& session);

} // namespace glyphsmith::fuzz
