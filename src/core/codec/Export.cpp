#include "Export.h"

#include "../FileBytes.h"
#include "../editing/EditSession.h"
#include "EntryDecoder.h"

namespace glyphsmith {

QByteArray ExportedPng(EditSession& session, int index, bool fixColors)
{
    const auto picture = session.GetImagePicture(index);
    const TfnImage& original = session.OriginalImages.at(static_cast<std::size_t>(index));
    if (original.Kind != TImageKind::ikPng)
        return picture->Save();

    // The stored stream, exactly as the firmware holds it (red and blue exchanged).
    const std::int64_t start = std::int64_t(session.TableInfo.PicBase) + original.Offset + kEntryHeaderSize;
    const Bytes stream
        = session.Firmware().subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(original.Size));
    if (!fixColors)
        return QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    return FixPngColors(PngPicture::Load(stream)).Save();
}

void ExportImage(EditSession& session, int index, const QString& fileName, bool fixColors)
{
    SaveFileAtomically(fileName, ExportedPng(session, index, fixColors));
}

QString DefaultExportName(const EditSession& session, int index)
{
    const QString& name = session.OriginalImages.at(static_cast<std::size_t>(index)).Name;
    const QString readable = session.ReadableName(name);
    return readable.isEmpty() ? name : readable;
}

} // namespace glyphsmith
