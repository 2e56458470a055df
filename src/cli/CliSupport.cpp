#include "CliSupport.h"

#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"
#include "core/base/SystemFiles.h"
#include "core/commands/PatchCommands.h"
#include "core/firmware/ImageNames.h"

#include <cstdio>

namespace glyphsmith::cli {

QString NamesFileOption(const ParsedArguments& args)
{
    return args.IsSet("names") ? args.Value("names") : FindDataFile(QLatin1String(kNamesFileName));
}

QString VersionFor(const EditSession& session, const std::optional<QString>& given)
{
    if (given)
        return *given;
    if (const std::optional<QString> guessed = GuessFirmwareVersion(session.FirmwareFileName()))
        return *guessed;
    throw GlyphError(
        QStringLiteral("the firmware version cannot be guessed from the file name (it has no "
                       "\"_MAIN\"); give it with --version"));
}

void OpenForCli(EditSession& session, const QString& fileName, const QString& namesFile)
{
    session.Options.UseNames = !namesFile.isEmpty();
    session.Options.NamesFile = namesFile;
    // A file without an image table is refused: there is nothing for any command to work on.
    if (const Outcome opened = session.OpenFirmware(fileName); opened.refusal)
        Refused(*opened.refusal, fileName);
}

void Refused(const Notice& refusal, const QString& file)
{
    throw file.isEmpty() ? GlyphError(refusal.text) : GlyphError::OfFile(refusal.text, file);
}

int ResolvePicture(const EditSession& session, const QString& picture)
{
    const int count = session.ImageCount();
    if (picture.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int index = picture.mid(1).toInt(&ok);
        if (!ok || index < 0 || index >= count)
            throw GlyphError(
                QStringLiteral("no picture %1: the firmware has pictures #0 to #%2").arg(picture).arg(count - 1));
        return index;
    }
    // An id has at most four digits; a longer text is a readable name.
    if (const int first = picture.size() <= 4 ? session.Lookup().FirstWithId(picture) : -1; first >= 0)
        return first;
    if (session.NamesOn())
        if (const std::vector<int>& named = session.Lookup().WithReadableName(picture); !named.empty())
            return named.front();
    throw GlyphError(QStringLiteral("no picture matches \"%1\"").arg(picture));
}

void CheckOverwrite(const QString& fileName, bool force)
{
    if (!force && FileExists(fileName))
        throw GlyphError::OfFile(QStringLiteral("already exists (use --force to overwrite it)"), fileName);
}

void NamedByFile(const QString& file, const std::function<void()>& work)
{
    try {
        work();
    } catch (const GlyphError& e) {
        if (!e.file().isEmpty())
            throw;
        throw GlyphError::OfFile(e.message(), file);
    }
}

void Print(const QString& text) { PutText(text, stdout); }

} // namespace glyphsmith::cli
