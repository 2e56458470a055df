// port: a patch made for one firmware carried to another, and its verified patch there.
#include "CliSupport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/Stopping.h"
#include "core/base/Translation.h"
#include "core/codec/PreparationCache.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/PortPatch.h"
#include "core/editing/SpaceCheck.h"

#include <QFileInfo>

namespace glyphsmith::cli {

namespace {

// Why a patch was not ported at all, said of the patch.
[[noreturn]] void NotPorted(const PortOutcome& outcome, const QString& patch, const QString& from)
{
    switch (outcome.verdict) {
    case PortVerdict::NoDataLines: throw GlyphError::OfFile(QStringLiteral("it holds no data lines"), patch);
    case PortVerdict::AlreadyHeld:
        throw GlyphError::OfFile(
            QStringLiteral("%1 holds it already: give the firmware it was made for").arg(ShownFileName(from)), patch);
    case PortVerdict::NoPictureChanged:
        throw GlyphError::OfFile(QStringLiteral("it changes no picture of %1").arg(ShownFileName(from)), patch);
    case PortVerdict::DoesNotMatch:
        throw GlyphError::OfFile(QStringLiteral("%1 of its lines find other old bytes in %2 (use --force to port it "
                                                "anyway)")
                                     .arg(outcome.mismatchedLines)
                                     .arg(ShownFileName(from)),
                                 patch);
    case PortVerdict::Ported: break;
    }
    throw GlyphError::OfFile(QStringLiteral("it was not ported"), patch);
}

} // namespace

int RunPort(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    const QString& fromFile = pos.at(0);
    const QString& patchFile = pos.at(1);
    const QString& toFile = pos.at(2);
    const bool force = args.IsSet("force");

    CliHost fromHost;
    CliHost host;
    host.overwrite = force;
    host.progress = !args.IsSet("quiet") && StandardErrorIsTerminal();
    EditSession from(fromHost);
    EditSession to(host);
    const QString names = NamesFileOption(args);
    OpenForCli(from, fromHost, fromFile, names);
    OpenForCli(to, host, toFile, names);
    if (!args.IsSet("no-cache"))
        to.Options.PreparationCacheFolder = PreparationCache::DefaultFolder();
    to.Options.FitColors = args.IsSet("fit");
    to.Options.MakePreview = !args.IsSet("no-preview");
    if (args.IsSet("version"))
        to.Options.FirmwareVersion = args.Value("version");

    // The output is checked before the work: a port that cannot be written is not begun.
    QString target;
    if (pos.size() == 4) {
        target = WithExtension(pos.at(3), QStringLiteral(".vkp"));
        if (!to.Options.FirmwareVersion && !QFileInfo(toFile).fileName().contains(QLatin1String("_MAIN")))
            throw GlyphError(
                QStringLiteral("the firmware version cannot be guessed from the file name "
                               "(it has no \"_MAIN\"); give it with --version"));
        CheckOverwrite(target, force);
    }
    PortOutcome outcome;
    NamedByFile(patchFile, [&] {
        outcome
            = PortPatch(from, ReadFileBytes(patchFile, InputKind::VkpPatch, Tr("Cannot open the patch")), to, {force});
    });
    ThrowIfStopRequested();
    if (outcome.verdict != PortVerdict::Ported)
        NotPorted(outcome, patchFile, fromFile);

    QString report;
    for (const QString& line : outcome.ReportLines(from, to))
        report += line + QLatin1Char('\n');
    report += QStringLiteral("Carried %1 of %2 edits.\n").arg(outcome.Carried()).arg(outcome.edits.size());
    Print(report);
    if (outcome.Carried() == 0)
        throw GlyphError(QStringLiteral("no edit of the patch could be carried to %1").arg(ShownFileName(toFile)));
    if (target.isEmpty()) {
        // Nothing is written: whether the edits place is said.
        const SpaceVerdict space = CheckSpace(to);
        if (!space.Places())
            PrintError(
                QStringLiteral("warning: the edits do not fit the free space: %1 bytes short").arg(space.BytesShort()));
    } else {
        host.saveFileAnswer = target;
        try {
            // A patch that fails its check is not written: its message says why.
            if (MakeVkpPatch(to).vkpFile.isEmpty())
                throw GlyphError::OfFile(host.LastRefusal().isEmpty() ? QStringLiteral("the patch was refused")
                                                                      : host.LastRefusal(),
                                         target);
        } catch (const GlyphError& e) {
            host.PrintWarnings(e.message());
            throw;
        }
    }
    host.PrintWarnings();
    return outcome.DoneInPart() ? kExitDoneInPart : 0;
}

} // namespace glyphsmith::cli
