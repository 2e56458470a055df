// export, export-all and make-demo: files out of a firmware, and the demo firmware.
#include "CliSupport.h"
#include "Commands.h"
#include "core/Error.h"
#include "core/FileBytes.h"
#include "core/codec/Export.h"
#include "demo/DemoFirmware.h"

#include <QDir>

namespace glyphsmith::cli {

int RunExport(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    EditSession session(host);
    OpenForCli(session, host, pos.at(0), NamesFileOption(args));
    const int index = ResolvePicture(session, pos.at(1));
    const QString target = WithExtension(pos.at(2), QStringLiteral(".png"));
    CheckOverwrite(target, args.IsSet("force"));
    ExportImage(session, index, target, !args.IsSet("raw"));
    return 0;
}

int RunExportAll(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    EditSession session(host);
    OpenForCli(session, host, pos.at(0), NamesFileOption(args));
    const QDir folder(pos.at(1));
    if (!QDir().mkpath(folder.path()))
        throw GlyphError(QStringLiteral("cannot create the folder %1").arg(folder.path()));

    int failures = 0;
    for (int i = 0; i < session.ImageCount(); ++i) {
        const QString& name = session.OriginalImages[static_cast<std::size_t>(i)].Name;
        const QString readable = session.ReadableName(name);
        QString file = QStringLiteral("%1_%2").arg(i).arg(SafeFileNamePart(name));
        if (!readable.isEmpty())
            file += QLatin1Char('_') + SafeFileNamePart(readable);
        const QString target = folder.filePath(file + QStringLiteral(".png"));
        try {
            CheckOverwrite(target, args.IsSet("force"));
            ExportImage(session, i, target, !args.IsSet("raw"));
        } catch (const GlyphError& e) {
            // One picture that cannot be written does not stop the others.
            std::fprintf(stderr, "error: picture #%d (%s): %s\n", i, qPrintable(name), qPrintable(e.message()));
            ++failures;
        }
        session.ForgetImagePicture(i);
    }
    Print(QStringLiteral("%1 pictures written to %2\n").arg(session.ImageCount() - failures).arg(folder.path()));
    return failures ? 1 : 0;
}

int RunMakeDemo(const ParsedArguments& args)
{
    demo::DemoOptions options;
    const auto number = [&args](const char* option, auto fallback) {
        if (!args.IsSet(option))
            return static_cast<decltype(fallback)>(fallback);
        bool ok = false;
        const qlonglong value = args.Value(option).toLongLong(&ok);
        if (!ok || value < 1)
            throw UsageError(QStringLiteral("--%1 needs a positive number").arg(QLatin1String(option)));
        return static_cast<decltype(fallback)>(value);
    };
    options.pictureCount = number("pictures", options.pictureCount);
    options.firmwareSize = number("size", options.firmwareSize);
    options.seed = number("seed", options.seed);
    options.namesSeed = number("names-seed", options.namesSeed);
    if (options.pictureCount > 5000)
        throw UsageError(QStringLiteral("--pictures may be at most 5000"));
    const QString folder = args.Positional().at(0);
    demo::WriteDemoFiles(folder, options);
    Print(QStringLiteral("demo_MAIN.raw, demo_MAIN.mbn and IconsHash.xml written to %1\n").arg(folder));
    return 0;
}

} // namespace glyphsmith::cli
