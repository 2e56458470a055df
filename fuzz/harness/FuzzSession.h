#pragma once

#include "core/base/NullHost.h"
#include "core/editing/EditSession.h"

#include <QTemporaryDir>
#include <memory>

namespace glyphsmith::fuzz {

// A session over a small demo firmware, made once per process, with a scratch folder.
// The external picture tools are looked for beside it (there are none) and on the PATH.
struct DemoSession {
    QTemporaryDir folder;
    NullHost host;
    EditSession session{host};
    QString Scratch(const char* name) const;
};

// The fuzzers' session; every original picture is decoded once when it is made, so which
// pictures earlier inputs decoded plays no part.
DemoSession& Demo();
// A second such session, to do again what was done in the first.
DemoSession& ReplayDemo();
// A session over the next version of the fuzzers' demo firmware: its pictures laid out
// again under other ids (demo::BuildNextVersion), what a patch of the demo is ported to.
DemoSession& NextDemo();

// The firmware's editing state back to just opened, with no history.
void ResetEdits(EditSession& session);

} // namespace glyphsmith::fuzz
