#include "FuzzSession.h"

#include "core/base/FileBytes.h"
#include "demo/DemoFirmware.h"

#include <QDir>

namespace glyphsmith::fuzz {

QString DemoSession::Scratch(const char* name) const { return folder.filePath(QLatin1String(name)); }

namespace {

DemoSession* MakeDemoSession()
{
    auto* d = new DemoSession;
    const demo::DemoFirmware fw = demo::BuildDemoFirmware({.pictureCount = 40, .firmwareSize = 256 * 1024, .seed = 7});
    const QString file = d->folder.filePath(QStringLiteral("fuzz_MAIN.raw"));
    SaveFileAtomically(file, fw.raw);
    d->session.Options.ToolFolder = d->folder.path();
    d->session.OpenFirmware(file);
    for (int i = 0; i < d->session.ImageCount(); ++i)
        d->session.GetImagePicture(i);
    return d;
}

} // namespace

DemoSession& Demo()
{
    static DemoSession* demo = MakeDemoSession();
    return *demo;
}

DemoSession& ReplayDemo()
{
    static DemoSession* demo = MakeDemoSession();
    return *demo;
}

void ResetEdits(EditSession& session)
{
    session.DiscardEdits();
    session.ClearHistory();
    session.Options.FixColors = true;
}

} // namespace glyphsmith::fuzz
