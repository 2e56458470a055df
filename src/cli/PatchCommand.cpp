// patch: the edits of a command line applied in their order, then the VKP patch.
#include "CliSupport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/codec/PreparationCache.h"
#include "core/commands/IconPack.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/PictureKinds.h"

#include <QFile>
#include <QFileInfo>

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

// Stops the command with why it was refused: the message it showed, or the question the
// command line answered No.
void Refused(const CliHost& host)
{
    const QString reason = host.LastRefusal();
    throw GlyphError(reason.isEmpty() ? QStringLiteral("the edit was refused") : reason);
}

void ApplyEdit(EditSession& session, CliHost& host, const Edit& edit)
{
    if (edit.option == QLatin1String("restore-all")) {
        session.ClearFirmware();
    } else if (edit.option == QLatin1String("delete")) {
        const int index = ResolvePicture(session, edit.value);
        // The delete command passes over what it cannot delete; asked for one picture, that is a refusal.
        const TImageKind kind = session.OriginalImages[static_cast<std::size_t>(index)].Kind;
        if (!KindOf(kind).deletable)
            throw GlyphError(
                QStringLiteral("picture %1 (%2) is of a kind that cannot be deleted (%3)")
                    .arg(edit.value, session.OriginalImages[static_cast<std::size_t>(index)].Name, KindColumn(kind)));
        session.DeleteImages({{0, index}}, 1);
    } else if (edit.option == QLatin1String("restore")) {
        if (!session.RestoreOriginal(ResolvePicture(session, edit.value)))
            Refused(host);
    } else if (edit.option == QLatin1String("replace")) {
        const auto [picture, file] = SplitAssignment(edit);
        if (!ReplaceImage(session, ResolvePicture(session, picture), file))
            Refused(host);
    } else if (edit.option == QLatin1String("replace-dir")) {
        // What the folder holds that is skipped, and why; its refusals are in its summary.
        // Neither stops the command.
        const PackReview review = MatchPack(session, edit.value);
        for (const QString& skipped : review.SkippedLines())
            PrintError(QStringLiteral("warning: ") + skipped);
        ReplaceFromPack(session, review);
    } else if (edit.option == QLatin1String("link")) {
        const auto [picture, address] = SplitAssignment(edit);
        host.inputAnswer = address;
        const bool linked = session.LinkImage(ResolvePicture(session, picture));
        host.inputAnswer.reset();
        if (!linked)
            Refused(host);
    } else if (edit.option == QLatin1String("apply-vkp")) {
        // A patch with nothing to open is said as a warning; one not gone on with stops.
        if (OpenPatch(session, edit.value) == OpenPatchOutcome::Declined)
            Refused(host);
    }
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

    CliHost host;
    host.verbose = args.IsSet("verbose");
    host.answerYes = args.IsSet("yes");
    host.overwrite = host.goOnOverMismatch = args.IsSet("force");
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
    session.Options.FirmwareVersion = version;
    session.Options.MakePreview = !args.IsSet("no-preview");

    const auto writeLog = [&] {
        if (!logFile.isEmpty())
            WriteFileBytes(logFile, (host.LogLines().join(TextLineEnd()) + TextLineEnd()).toUtf8(), host);
    };
    try {
        OpenForCli(session, host, pos[0], NamesFileOption(args));
        if (!project.isEmpty() && !LoadProject(session, project))
            Refused(host);
        for (const Edit& edit : EditsOf(args))
            ApplyEdit(session, host, edit);
        if (!saveProject.isEmpty()) {
            const QString target = WithExtension(saveProject, QStringLiteral(".imt"));
            CheckOverwrite(target, host.overwrite);
            SaveProject(session, target);
        }
        if (pos.size() == 2) {
            const QString target = WithExtension(pos[1], QStringLiteral(".vkp"));
            if (!version && !QFileInfo(session.FirmwareFileName).fileName().contains(QLatin1String("_MAIN")))
                throw GlyphError(
                    QStringLiteral("the firmware version cannot be guessed from the file name "
                                   "(it has no \"_MAIN\"); give it with --version"));
            CheckOverwrite(target, host.overwrite);
            host.saveFileAnswer = target;
            // A patch that fails its check is not written: its message says why.
            if (MakeVkpPatch(session).vkpFile.isEmpty())
                Refused(host);
        }
    } catch (const GlyphError& e) {
        // What was said on the way still matters: a batch's refusals, a picture that does not place.
        writeLog();
        host.PrintWarnings(e.message());
        throw;
    } catch (...) {
        writeLog();
        throw;
    }
    writeLog();
    host.PrintWarnings();
    return 0;
}

int RunRestorePatch(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();
    CliHost host;
    host.overwrite = args.IsSet("force");
    EditSession session(host);
    OpenForCli(session, host, pos.at(0), QString());
    if (session.ImageCount() == 0)
        throw GlyphError(QStringLiteral("the firmware holds no pictures"));
    if (args.IsSet("version"))
        session.Options.FirmwareVersion = args.Value("version");
    else if (!QFileInfo(session.FirmwareFileName).fileName().contains(QLatin1String("_MAIN")))
        throw GlyphError(
            QStringLiteral("the firmware version cannot be guessed from the file name "
                           "(it has no \"_MAIN\"); give it with --version"));
    const QString target = WithExtension(pos.at(1), QStringLiteral(".vkp"));
    CheckOverwrite(target, host.overwrite);
    host.saveFileAnswer = target;
    if (!MakeRestorePatch(session))
        Refused(host);
    host.PrintWarnings();
    return 0;
}

} // namespace glyphsmith::cli
