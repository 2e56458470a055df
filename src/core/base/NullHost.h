#pragma once

#include "Host.h"

namespace glyphsmith {

// A host without a user, for the benchmarks and the fuzzers: it logs nothing and is never
// asked to stop.
class NullHost : public Host {
public:
    void Log(const QString&) override { }
    void AppendToLastLogLine(const QString&) override { }
    void SetStep(const QString&) override { }
    void SetProgress(int) override { }
    void ProcessEvents() override { }
};

} // namespace glyphsmith
