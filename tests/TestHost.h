#pragma once

#include "core/base/Host.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace glyphsmith::test {

// Records what a command logs and the steps and progress it says while it runs, and asks
// it to stop when the test says so.
class RecordingHost : public Host {
public:
    QStringList log;
    std::vector<int> progress;
    QStringList steps;
    int processEvents = 0;
    std::function<bool()> stopWhen; // asked between the steps of a long command; empty: never

    void Log(const QString& line) override { log.append(line); }
    void AppendToLastLogLine(const QString& text) override
    {
        if (log.isEmpty())
            log.append(QString());
        log.last() += text;
    }
    void SetStep(const QString& text) override { steps.append(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ProcessEvents() override { ++processEvents; }
    // Besides the test's own: the program's one stop request, as every host has it.
    bool StopRequested() override { return (stopWhen && stopWhen()) || Host::StopRequested(); }
};

} // namespace glyphsmith::test
