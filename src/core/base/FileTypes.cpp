/*
 * Ties each file type to its extension, so that naming a file and recognising one both rest on
 * ExtensionOf.
 */
#include "FileTypes.h"

#include "FileBytes.h"

namespace glyphsmith {

QString ExtensionOf(FileType type)
{
    switch (type) {
    case FileType::Project: return QStringLiteral(".imt");
    case FileType::Patch: return QStringLiteral(".vkp");
    case FileType::Picture: return QStringLiteral(".png");
    case FileType::RawData: return QStringLiteral(".raw");
    case FileType::Mbn: return QStringLiteral(".mbn");
    }
    return {};
}

QString NamedAs(const QString& fileName, FileType type) { return WithExtension(fileName, ExtensionOf(type)); }

bool IsNamedAs(const QString& fileName, FileType type)
{
    return fileName.endsWith(ExtensionOf(type), Qt::CaseInsensitive);
}

QString PreviewFileOf(const QString& patchFile)
{
    // The suffix goes in as part of the new extension, so one replacement both drops ".vkp" and
    // adds "_preview.png".
    return WithExtension(patchFile, QStringLiteral("_preview") + ExtensionOf(FileType::Picture));
}

} // namespace glyphsmith
