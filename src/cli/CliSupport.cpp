#include "CliSupport.h"

#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"
#include "core/base/SystemFiles.h"
#include "core/firmware/ImageNames.h"

#include <cstdio>

namespace glyphsmith::cli {

QString NamesFileOption(const ParsedArguments& args)
{
    return args.IsSet("names") ? args.Value("names") : FindDataFile(QLatin1String(kNamesFileName));
}

void OpenForCli(EditSession& session, CliHost& host, const QString& fileName, const QString& namesFile)
{
    session.Options.UseNames = !namesFile.isEmpty();
    session.Options.NamesFile = namesFile;
    // A file without an image table is refused: there is nothing for any command to work on.
    if (!session.OpenFirmware(fileName))
        throw GlyphError::OfFile(
            host.LastMessage().isEmpty() ? QStringLiteral("it holds no firmware") : host.LastMessage(), fileName);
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
    bool isHex = false;
    const uint id = picture.toUInt(&isHex, 16);
    if (isHex && picture.size() <= 4)
        for (int i = 0; i < count; ++i)
            if (session.OriginalImages[static_cast<std::size_t>(i)].Name.toUInt(nullptr, 16) == id)
                return i;
    if (session.NamesMap)
        for (int i = 0; i < count; ++i)
            if (session.ReadableName(session.OriginalImages[static_cast<std::size_t>(i)].Name)
                    .compare(picture, Qt::CaseInsensitive)
                == 0)
                return i;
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
