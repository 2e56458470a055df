// patch: the edits of a command line applied in their order, then the VKP patch.
#include "CliSupport.h"
#include "Commands.h"
#include "core/Error.h"
#include "core/FileBytes.h"

#include <QFile>
#include <QFileInfo>

namespace glyphsmith::cli {

namespace {

struct Edit {
    QString option; // "replace", "delete", "restore", "link", "apply-vkp" or "restore-all"
    QString value;
};

struct PatchOptions {
    QStringList positional;
    std::vector<Edit> edits;
    std::optional<QString> version;
    QString names;
    bool namesGiven = false;
    QString logFile;
    QString project;
    QString saveProject;
    bool raw = false, allGraphics = false, force = false, yes = false, verbose = false;
};

PatchOptions ParsePatchArguments(const QStringList& args)
{
    PatchOptions o;
    const QStringList withValue{QStringLiteral("replace"),  QStringLiteral("delete"),  QStringLiteral("restore"),
                                QStringLiteral("link"),     QStringLiteral("version"), QStringLiteral("names"),
                                QStringLiteral("log"),      QStringLiteral("project"), QStringLiteral("save-project"),
                                QStringLiteral("apply-vkp")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            o.positional.append(arg);
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool inlineValue = equals >= 0;
        if (inlineValue) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        if (withValue.contains(name)) {
            if (!inlineValue) {
                if (++i >= args.size())
                    throw UsageError(QStringLiteral("--%1 needs a value").arg(name));
                value = args[i];
            }
            if (name == QLatin1String("version"))
                o.version = value;
            else if (name == QLatin1String("names")) {
                o.names = value;
                o.namesGiven = true;
            } else if (name == QLatin1String("log"))
                o.logFile = value;
            else if (name == QLatin1String("project"))
                o.project = value;
            else if (name == QLatin1String("save-project"))
                o.saveProject = value;
            else
                o.edits.push_back({name, value});
            continue;
        }
        if (inlineValue)
            throw UsageError(QStringLiteral("--%1 takes no value").arg(name));
        if (name == QLatin1String("restore-all"))
            o.edits.push_back({name, QString()});
        else if (name == QLatin1String("raw"))
            o.raw = true;
        else if (name == QLatin1String("all-graphics"))
            o.allGraphics = true;
        else if (name == QLatin1String("force"))
            o.force = true;
        else if (name == QLatin1String("yes"))
            o.yes = true;
        else if (name == QLatin1String("verbose"))
            o.verbose = true;
        else
            throw UsageError(QStringLiteral("unknown option --%1").arg(name));
    }
    if (o.positional.isEmpty() || o.positional.size() > 2 || (o.positional.size() == 1 && o.saveProject.isEmpty()))
        throw UsageError(
            QStringLiteral("patch needs FIRMWARE and OUT.vkp (OUT.vkp may be left out with --save-project)"));
    return o;
}

// "PICTURE=VALUE"
std::pair<QString, QString> SplitAssignment(const Edit& edit)
{
    const qsizetype equals = edit.value.indexOf(QLatin1Char('='));
    if (equals <= 0 || equals == edit.value.size() - 1)
        throw UsageError(QStringLiteral("--%1 needs PICTURE=VALUE").arg(edit.option));
    return {edit.value.left(equals), edit.value.mid(equals + 1)};
}

// Stops the command with the message the refusal showed.
void Refused(const CliHost& host)
{
    throw GlyphError(host.LastMessage().isEmpty() ? QStringLiteral("the edit was refused") : host.LastMessage());
}

void ApplyEdit(EditSession& session, CliHost& host, const Edit& edit)
{
    if (edit.option == QLatin1String("restore-all")) {
        session.ClearFirmware();
    } else if (edit.option == QLatin1String("delete")) {
        const int index = ResolvePicture(session, edit.value);
        session.DeleteImages({{0, index}}, 1);
    } else if (edit.option == QLatin1String("restore")) {
        if (!session.RestoreOriginal(ResolvePicture(session, edit.value)))
            Refused(host);
    } else if (edit.option == QLatin1String("replace")) {
        const auto [picture, file] = SplitAssignment(edit);
        if (!session.ReplaceImage(ResolvePicture(session, picture), file))
            Refused(host);
    } else if (edit.option == QLatin1String("link")) {
        const auto [picture, address] = SplitAssignment(edit);
        host.inputAnswer = address;
        const bool linked = session.LinkImage(ResolvePicture(session, picture));
        host.inputAnswer.reset();
        if (!linked)
            Refused(host);
    } else if (edit.option == QLatin1String("apply-vkp")) {
        // A patch with nothing to open is said as a warning; one not gone on with stops.
        if (session.OpenPatch(edit.value) == OpenPatchOutcome::Declined)
            Refused(host);
    }
}

void RemoveOutputs(const MakePatchResult& result)
{
    if (!result.vkpFile.isEmpty())
        QFile::remove(result.vkpFile);
    if (!result.previewFile.isEmpty())
        QFile::remove(result.previewFile);
}

} // namespace

int RunPatch(const QStringList& args)
{
    const PatchOptions o = ParsePatchArguments(args);
    CliHost host;
    host.verbose = o.verbose;
    host.answerYes = o.yes;
    host.overwrite = host.goOnOverMismatch = o.force;
    EditSession session(host);
    session.Options.FixColors = !o.raw;
    session.Options.AllGraphicsInVkp = session.Options.ExpertMode = o.allGraphics;
    session.Options.FirmwareVersion = o.version;

    const auto writeLog = [&] {
        if (!o.logFile.isEmpty())
            WriteFileBytes(o.logFile, host.LogLines().join(QLatin1Char('\n')).toUtf8() + '\n', host);
    };
    try {
        OpenForCli(session, host, o.positional[0], o.namesGiven ? o.names : DefaultNamesFile());
        if (!o.project.isEmpty() && !session.LoadProject(o.project))
            Refused(host);
        for (const Edit& edit : o.edits)
            ApplyEdit(session, host, edit);
        if (!o.saveProject.isEmpty()) {
            const QString target = WithExtension(o.saveProject, QStringLiteral(".imt"));
            CheckOverwrite(target, o.force);
            session.SaveProject(target);
        }
        if (o.positional.size() == 2) {
            const QString target = WithExtension(o.positional[1], QStringLiteral(".vkp"));
            if (!o.version && !QFileInfo(session.FirmwareFileName).fileName().contains(QLatin1String("_MAIN")))
                throw GlyphError(
                    QStringLiteral("the firmware version cannot be guessed from the file name "
                                   "(it has no \"_MAIN\"); give it with --version"));
            CheckOverwrite(target, o.force);
            host.saveFileAnswer = target;
            const MakePatchResult result = session.MakeVkpPatch();
            if (result.vkpFile.isEmpty())
                Refused(host);
            if (!result.verifyError.isEmpty()) {
                RemoveOutputs(result);
                throw GlyphError(QStringLiteral("the patch failed its check and was removed: ") + result.verifyError);
            }
        }
    } catch (...) {
        writeLog();
        throw;
    }
    writeLog();
    host.PrintWarnings();
    return 0;
}

int RunRestorePatch(const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("version"), QStringLiteral("Firmware version for the first line."), QStringLiteral("TEXT")});
    parser.addOption({QStringLiteral("force"), QStringLiteral("Overwrite an existing patch.")});
    ParseOrThrow(parser, args, 2, 2);
    const QStringList pos = parser.positionalArguments();

    CliHost host;
    host.overwrite = parser.isSet(QStringLiteral("force"));
    EditSession session(host);
    OpenForCli(session, host, pos.at(0), QString());
    if (session.ImageCount() == 0)
        throw GlyphError(QStringLiteral("the firmware holds no pictures"));
    if (parser.isSet(QStringLiteral("version")))
        session.Options.FirmwareVersion = parser.value(QStringLiteral("version"));
    else if (!QFileInfo(session.FirmwareFileName).fileName().contains(QLatin1String("_MAIN")))
        throw GlyphError(
            QStringLiteral("the firmware version cannot be guessed from the file name "
                           "(it has no \"_MAIN\"); give it with --version"));
    const QString target = WithExtension(pos.at(1), QStringLiteral(".vkp"));
    CheckOverwrite(target, host.overwrite);
    host.saveFileAnswer = target;
    if (!session.MakeRestorePatch())
        Refused(host);
    host.PrintWarnings();
    return 0;
}

} // namespace glyphsmith::cli
