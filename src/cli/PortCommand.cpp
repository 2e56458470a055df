// port: a patch made for one firmware carried to another, and its verified patch there.
#include "CliSupport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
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
    // Each verdict but Ported throws its own message from the switch. Ported only breaks out, and
    // the throw after the switch then keeps the promise of [[noreturn]], as it does for a value
    // outside the enumeration.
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

// Opens both firmwares, carries the patch's edits from the first to the second, and prints a
// report. With a fourth position it then writes a patch for the second firmware; with three it
// only tells whether the edits would fit.
int RunPort(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    const QString& fromFile = pos.at(0);
    const QString& patchFile = pos.at(1);
    const QString& toFile = pos.at(2);
    const bool force = args.IsSet("force");

    // Each session has its own host. Only the target's host shows progress and has its warnings
    // printed at the end.
    CliHost fromHost;
    CliHost host;
    host.progress = !args.IsSet("quiet") && StandardErrorIsTerminal();
    EditSession from(fromHost);
    EditSession to(host);
    const QString names = NamesFileOption(args);
    OpenForCli(from, fromFile, names);
    OpenForCli(to, toFile, names);
    if (!args.IsSet("no-cache"))
        to.Options.PreparationCacheFolder = PreparationCache::DefaultFolder();
    to.Options.FitColors = args.IsSet("fit");
    to.Options.MakePreview = !args.IsSet("no-preview");

    // The output is checked before the work: a port that cannot be written is not begun.
    QString target;
    QString firmwareVersion;
    // Without a fourth position the target stays empty, and that emptiness later selects the run
    // that writes nothing.
    if (pos.size() == 4) {
        target = NamedAs(pos.at(3), FileType::Patch);
        firmwareVersion
            = VersionFor(to, args.IsSet("version") ? std::optional<QString>(args.Value("version")) : std::nullopt);
        CheckOverwrite(target, force);
    }
    PortOutcome outcome;
    NamedByFile(patchFile, [&] {
        outcome
            = PortPatch(from, ReadFileBytes(patchFile, InputKind::VkpPatch, Tr("Cannot open the patch")), to, {force});
    });
    // A requested stop is looked at before the verdict, so an interrupted port is not reported as
    // a patch that could not be ported.
    ThrowIfStopRequested();
    // NotPorted does not return, so everything below can rely on the verdict being Ported.
    if (outcome.verdict != PortVerdict::Ported)
        NotPorted(outcome, patchFile, fromFile);

    QString report;
    for (const QString& line : outcome.ReportLines(from, to))
        report += line + QLatin1Char('\n');
    report += QStringLiteral("Carried %1 of %2 edits.\n").arg(outcome.Carried()).arg(outcome.edits.size());
    // Printed before the test for 0 carried edits, so the line for each edit is seen even when the
    // command then fails.
    Print(report);
    if (outcome.Carried() == 0)
        throw GlyphError(QStringLiteral("no edit of the patch could be carried to %1").arg(ShownFileName(toFile)));
    if (target.isEmpty()) {
        // Nothing is written: whether the edits place is said.
        const SpaceVerdict space = CheckSpace(to);
        // Only a warning: too little space does not change the exit code of a run without an
        // output.
        if (!space.Places())
            PrintError(
                QStringLiteral("warning: the edits do not fit the free space: %1 bytes short").arg(space.BytesShort()));
    } else {
        try {
            // A patch that fails its check is not written: its refusal says why.
            const PatchMade made = MakeVkpPatch(to, {firmwareVersion, target, true});
            // What was said while making the patch is passed on first, because a refusal leaves
            // this path.
            host.Tell(made);
            if (made.refusal)
                Refused(*made.refusal, target);
        } catch (const GlyphError& e) {
            // The last PrintWarnings is not reached after a throw, so the gathered warnings are
            // printed here before the error goes on to the caller.
            host.PrintWarnings(e.message());
            throw;
        }
    }
    host.PrintWarnings();
    // A port done in part has its own exit code, so a script can tell it from a full one without
    // reading the report.
    return outcome.DoneInPart() ? kExitDoneInPart : 0;
}

} // namespace glyphsmith::cli
