// export, export-all and make-demo: files out of a firmware, and the demo firmware.
#include "CliSupport.h"
#include "Commands.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
#include "core/commands/Export.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackManifest.h"
#include "demo/DemoFirmware.h"

#include <QDir>

#include <numeric>

namespace glyphsmith::cli {

int RunExport(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    EditSession session(host);
    OpenForCli(session, pos.at(0), NamesFileOption(args));
    const int index = ResolvePicture(session, pos.at(1));
    const QString target = NamedAs(pos.at(2), FileType::Picture);
    CheckOverwrite(target, args.IsSet("force"));
    ExportImage(session, index, target, !args.IsSet("raw"));
    return 0;
}

int RunExportAll(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    host.progress = !args.IsSet("quiet") && StandardErrorIsTerminal();
    EditSession session(host);
    OpenForCli(session, pos.at(0), NamesFileOption(args));
    std::vector<int> pictures(static_cast<std::size_t>(session.ImageCount()));
    std::iota(pictures.begin(), pictures.end(), 0);
    const PackExportOutcome written = ExportPack(session, pictures, pos.at(1), !args.IsSet("raw"), args.IsSet("force"));
    if (written.Refused(NoticeKind::FilesExist))
        throw GlyphError::OfFile(
            QStringLiteral("files of these names already exist in the folder (use --force to overwrite them)"),
            pos.at(1));
    // A picture that cannot be written does not stop the others; the command fails after them.
    for (const QString& failure : written.failures)
        PrintError(QStringLiteral("warning: ") + ErrorLine(failure));
    Print(QStringLiteral("%1 pictures written to %2\n").arg(written.written).arg(pos.at(1)));
    // Without its manifest the pack still works, by its files' names: the command fails after it.
    if (!written.manifestFailure.isEmpty()) {
        const QString manifest = QDir(pos.at(1)).filePath(QLatin1String(kPackManifestName));
        const QString failure
            = QStringLiteral("the pack's manifest could not be written: %1").arg(written.manifestFailure);
        if (written.failures.isEmpty())
            throw GlyphError::OfFile(failure, manifest);
        PrintError(QStringLiteral("warning: ") + ErrorLine(failure, manifest));
    }
    if (!written.failures.isEmpty())
        throw GlyphError::OfFile(QStringLiteral("%1 of %2 pictures could not be written")
                                     .arg(written.failures.size())
                                     .arg(written.failures.size() + written.written),
                                 pos.at(1));
    return 0;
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
    for (const QString& name : demo::DemoFileNames())
        CheckOverwrite(QDir(folder).filePath(name), args.IsSet("force"));
    demo::WriteDemoFiles(folder, options);
    Print(QStringLiteral("demo_MAIN.raw, demo_MAIN.mbn and IconsHash.xml written to %1\n").arg(folder));
    return 0;
}

} // namespace glyphsmith::cli
