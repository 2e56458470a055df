// patch: the edits of a command line judged as a set, then the VKP patch. The edits named
// one by one are applied in their order; the folders after them, as one batch that leaves
// alone what those edits name and keeps what places.
#include "CliSupport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
#include "core/base/Stopping.h"
#include "core/codec/PreparationCache.h"
#include "core/commands/IconPack.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/PictureKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

namespace glyphsmith::cli {

namespace {

// An edit: the option "replace", "replace-dir", "delete", "restore", "link", "apply-vkp" or
// "restore-all" and its value.
using Edit = ParsedArguments::Given;

// The edits among the options, in the order given.
QList<Edit> EditsOf(const ParsedArguments& args)
{
    static const QStringList edits{QStringLiteral("replace"),    QStringLiteral("replace-dir"),
                                   QStringLiteral("delete"),     QStringLiteral("restore"),
                                   QStringLiteral("link"),       QStringLiteral("apply-vkp"),
                                   QStringLiteral("restore-all")};
    QList<Edit> found;
    for (const Edit& given : args.InOrder())
        if (edits.contains(given.option))
            found.append(given);
    return found;
}

// "PICTURE=VALUE"
std::pair<QString, QString> SplitAssignment(const Edit& edit)
{
    const qsizetype equals = edit.value.indexOf(QLatin1Char('='));
    if (equals <= 0 || equals == edit.value.size() - 1)
        throw UsageError(QStringLiteral("--%1 needs PICTURE=VALUE").arg(edit.option));
    return {edit.value.left(equals), edit.value.mid(equals + 1)};
}

// The question a command line does not ask, answered No: why it stopped, with the option
// that answers Yes.
[[noreturn]] void AnsweredNo(const Notice& question, const char* yes)
{
    throw GlyphError(
        QStringLiteral("the question \"%1\" was answered No (%2 answers Yes)")
            .arg(TerminalText(question.text).replace(QLatin1Char('\n'), QLatin1Char(' ')), QLatin1String(yes)));
}

// What an edit did, said; refused, it stops the command.
void Said(CliHost& host, const Outcome& outcome, const QString& file = {})
{
    host.Tell(outcome);
    if (outcome.refusal)
        Refused(*outcome.refusal, file);
}

// Applies an edit named one by one. Returns the picture it names, or -1.
int ApplyEdit(EditSession& session, CliHost& host, const Edit& edit, bool force)
{
    if (edit.option == QLatin1String("restore-all")) {
        Said(host, session.DiscardEdits());
    } else if (edit.option == QLatin1String("delete")) {
        const int index = ResolvePicture(session, edit.value);
        const Outcome deleted = session.DeleteImages({{0, index}}, 1);
        // Asked for one picture, one the delete command leaves as it is is a refusal.
        if (deleted.Refused(NoticeKind::KindNotDeletable)) {
            const TfnImage& picture = session.OriginalImages()[static_cast<std::size_t>(index)];
            throw GlyphError(QStringLiteral("picture %1 (%2) is of a kind that cannot be deleted (%3)")
                                 .arg(edit.value, picture.Name, KindColumn(picture.Kind)));
        }
        Said(host, deleted);
        return index;
    } else if (edit.option == QLatin1String("restore")) {
        const int index = ResolvePicture(session, edit.value);
        Said(host, session.RestoreOriginal(index));
        return index;
    } else if (edit.option == QLatin1String("replace")) {
        const auto [picture, file] = SplitAssignment(edit);
        const int index = ResolvePicture(session, picture);
        Said(host, ReplaceImage(session, index, file), file);
        return index;
    } else if (edit.option == QLatin1String("link")) {
        const auto [picture, address] = SplitAssignment(edit);
        const int index = ResolvePicture(session, picture);
        Said(host, session.LinkImage(index, address));
        return index;
    } else if (edit.option == QLatin1String("apply-vkp")) {
        // A patch with nothing to open is said; one not gone on with stops. Lines that do not
        // match are said either way, with the option that goes on.
        NamedByFile(edit.value, [&] {
            Outcome opened = OpenPatch(session, edit.value, force);
            for (Notice& said : opened.notices)
                if (said.kind == NoticeKind::PatchMismatch)
                    said.text += QStringLiteral(" Yes (--force).");
            if (opened.Refused(NoticeKind::PatchMismatch)) {
                opened.refusal->text += QStringLiteral(" No: --force goes on.");
                Said(host, opened, edit.value);
            }
            host.Tell(opened);
            if (opened.refusal)
                host.Tell(*opened.refusal);
        });
    }
    return -1;
}

// Lines too many to read on the terminal: kept in the log (--log), else in a file of their
// own in the temporary folder. Says where, or why they could not be kept.
QString KeepLines(CliHost& host, const QStringList& lines, const QString& logFile)
{
    for (const QString& line : lines)
        host.Log(line);
    if (!logFile.isEmpty())
        return QStringLiteral("the log %1 lists them").arg(QDir::toNativeSeparators(logFile));
    // A name of its own in the temporary folder, written as every file is. The reserving
    // file is let go first: Windows refuses to replace a file its creator still holds.
    QString name;
    {
        QTemporaryFile reserved(QDir::temp().filePath(QStringLiteral("glyphsmith-skipped-XXXXXX.txt")));
        reserved.setAutoRemove(false);
        if (!reserved.open())
            return QStringLiteral("--log FILE lists them");
        name = reserved.fileName();
    }
    try {
        SaveFileAtomically(name, (lines.join(TextLineEnd()) + TextLineEnd()).toUtf8());
    } catch (const GlyphError&) {
        QFile::remove(name);
        return QStringLiteral("--log FILE lists them");
    }
    return QStringLiteral("%1 lists them").arg(QDir::toNativeSeparators(name));
}

// The folders, after every other edit, as one batch. Pictures an edit of their own names are
// that edit's. Returns whether the batch was done in part.
bool ReplaceFolders(EditSession& session, CliHost& host, const QList<Edit>& folders,
                    const QHash<std::int32_t, QString>& named, const QString& logFile, const PackMatchChoices& choices)
{
    if (folders.isEmpty())
        return false;
    PackBatch batch(session);
    for (const Edit& folder : folders) {
        PackReview review = MatchPack(session, folder.value, choices);
        LeaveToOwnEdits(review, session, named);
        // What the folder holds that is skipped, and why; its refusals, and the files whose
        // originals are not found, are in the summary.
        // Neither stops the command. Files that are no part of the pack are counted.
        for (const QString& skipped : review.SkippedLines())
            PrintError(QStringLiteral("warning: ") + skipped);
        const QStringList noise = review.NoiseLines();
        constexpr qsizetype kNoiseShown = 10;
        if (noise.size() <= kNoiseShown)
            for (const QString& line : noise)
                PrintError(QStringLiteral("warning: ") + line);
        else
            PrintError(QStringLiteral("warning: %1 files of %2 name no picture or are hidden; %3")
                           .arg(noise.size())
                           .arg(QDir::toNativeSeparators(folder.value), KeepLines(host, noise, logFile)));
        batch.Replace(review);
    }
    // Every failed edit is named in full.
    const PackReplaceSummary summary = batch.Finish(static_cast<std::size_t>(-1));
    for (const PackProblem& reduced : summary.reduced)
        Print(session.OriginalImages()[static_cast<std::size_t>(reduced.picture)].Name + QStringLiteral(": ")
              + reduced.reason + QLatin1Char('\n'));
    host.Tell(*summary.said);
    return summary.DoneInPart();
}

} // namespace

int RunPatch(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    const QString saveProject = args.Value("save-project");
    if (pos.size() == 1 && saveProject.isEmpty())
        throw UsageError(QStringLiteral("missing OUT.vkp (it may be left out only with --save-project)"));
    const QString logFile = args.Value("log");
    const QString project = args.Value("project");
    const std::optional<QString> version
        = args.IsSet("version") ? std::optional<QString>(args.Value("version")) : std::nullopt;

    const bool force = args.IsSet("force");
    CliHost host;
    host.verbose = args.IsSet("verbose");
    host.progress = !args.IsSet("quiet") && StandardErrorIsTerminal();
    EditSession session(host);
    if (!args.IsSet("no-cache"))
        session.Options.PreparationCacheFolder = PreparationCache::DefaultFolder();
    session.Options.FixColors = !args.IsSet("raw");
    session.Options.FitColors = args.IsSet("fit");
    if (args.IsSet("min-quality")) {
        bool ok = false;
        const int quality = args.Value("min-quality").toInt(&ok);
        if (!ok || quality < 0 || quality > 100)
            throw UsageError(QStringLiteral("--min-quality needs a number from 0 to 100"));
        session.Options.MinFitQuality = quality;
    }
    session.Options.AllGraphicsInVkp = session.Options.ExpertMode = args.IsSet("all-graphics");
    session.Options.MakePreview = !args.IsSet("no-preview");

    // The log is an output like the others: never written over without --force.
    if (!logFile.isEmpty())
        CheckOverwrite(logFile, force);
    const auto writeLog = [&] {
        if (!logFile.isEmpty())
            WriteFileBytes(logFile, (host.LogLines().join(TextLineEnd()) + TextLineEnd()).toUtf8(), host);
    };
    // On the way out of a failure: a log that cannot be written is said, the failure stays.
    const auto writeLogAfterFailure = [&] {
        try {
            writeLog();
        } catch (const GlyphError& e) {
            if (!IsStopRequested())
                PrintError(QStringLiteral("warning: ") + ErrorLine(e.message(), e.file()));
        }
    };
    bool doneInPart = false;
    try {
        OpenForCli(session, pos[0], NamesFileOption(args));
        if (!project.isEmpty())
            NamedByFile(project, [&] {
                const bool yes = args.IsSet("yes");
                const ProjectLoadOutcome loaded = LoadProject(session, project, {yes, yes});
                if (loaded.Refused(NoticeKind::ProjectOldVersion) || loaded.Refused(NoticeKind::ProjectOtherFirmware))
                    AnsweredNo(*loaded.refusal, "--yes");
                Said(host, loaded, project);
            });
        QList<Edit> folders;
        QHash<std::int32_t, QString> named; // original entry -> the edit that names it
        for (const Edit& edit : EditsOf(args)) {
            if (edit.option == QLatin1String("replace-dir")) {
                folders.append(edit);
                continue;
            }
            const int picture = ApplyEdit(session, host, edit, force);
            ThrowIfStopRequested();
            // Edits in place of every edit before them leave no edit naming a picture.
            if (edit.option == QLatin1String("restore-all") || edit.option == QLatin1String("apply-vkp"))
                named.clear();
            if (picture >= 0)
                named.insert(session.OriginalImages()[static_cast<std::size_t>(picture)].OrigOffset,
                             QStringLiteral("--%1 %2").arg(edit.option, edit.value));
        }
        doneInPart = ReplaceFolders(session, host, folders, named, logFile, {args.IsSet("gone-by-name")});
        ThrowIfStopRequested();
        if (!saveProject.isEmpty()) {
            const QString target = NamedAs(saveProject, FileType::Project);
            CheckOverwrite(target, force);
            SaveProject(session, target);
        }
        if (pos.size() == 2) {
            const QString target = NamedAs(pos[1], FileType::Patch);
            const QString firmwareVersion = VersionFor(session, version);
            CheckOverwrite(target, force);
            // A patch that fails its check is not written: its message says why.
            Said(host, MakeVkpPatch(session, {firmwareVersion, target, true}), target);
        }
    } catch (const GlyphError& e) {
        // What was said on the way still matters: a batch's refusals, a picture that does not place.
        writeLogAfterFailure();
        if (!IsStopRequested())
            host.PrintWarnings(e.message());
        throw;
    } catch (...) {
        writeLogAfterFailure();
        throw;
    }
    writeLog();
    host.PrintWarnings();
    return doneInPart ? kExitDoneInPart : 0;
}

int RunRestorePatch(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    EditSession session(host);
    OpenForCli(session, pos.at(0), QString());
    if (session.ImageCount() == 0)
        throw GlyphError(QStringLiteral("the firmware holds no pictures"));
    const QString version
        = VersionFor(session, args.IsSet("version") ? std::optional<QString>(args.Value("version")) : std::nullopt);
    const QString target = NamedAs(pos.at(1), FileType::Patch);
    CheckOverwrite(target, args.IsSet("force"));
    MakeRestorePatch(session, version, target);
    host.PrintWarnings();
    return 0;
}

} // namespace glyphsmith::cli
