#include "FuzzSession.h"

#include "core/base/FileBytes.h"
#include "demo/DemoFirmware.h"

#include <QDir>

namespace glyphsmith::fuzz {

QString DemoSession::Scratch(const char* name) const { return folder.filePath(QLatin1String(name)); }

namespace {

demo::DemoFirmware FuzzDemo()
{
    return demo::BuildDemoFirmware({.pictureCount = 40, .firmwareSize = 256 * 1024, .seed = 7});
}

DemoSession* MakeDemoSession(const QByteArray& firmware)
{
    auto* d = new DemoSession;
    const QString file = d->folder.filePath(QStringLiteral("fuzz_MAIN.raw"));
    SaveFileAtomically(file, firmware);
    d->session.Options.ToolFolder = d->folder.path();
    d->session.OpenFirmware(file);
    for (int i = 0; i < d->session.ImageCount(); ++i)
        d->session.GetImagePicture(i);
    return d;
}

} // namespace

DemoSession& Demo()
{
    static DemoSession* demo = MakeDemoSession(FuzzDemo().raw);
    return *demo;
}

DemoSession& ReplayDemo()
{
    static DemoSession* demo = MakeDemoSession(FuzzDemo().raw);
    return *demo;
}

DemoSession& NextDemo()
{
    static DemoSession* demo = MakeDemoSession(demo::BuildNextVersion(FuzzDemo()).firmware.raw);
    return *demo;
}

void ResetEdits(EditSession& session)
{
    session.DiscardEdits();
    session.ClearHistory();
    session.Options.FixColors = true;
}

} // namespace glyphsmith::fuzz
