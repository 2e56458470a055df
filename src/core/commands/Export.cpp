/*
 * Turns one picture of the session into the bytes of a PNG file, and writes them out on request.
 * The original and the current form each gather a kind, a stored stream and a decoded picture,
 * then leave the choice among them to one helper. The stream is only a view into the firmware or
 * the edit's data, so the helper copies it into its result.
 */
#include "Export.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"



namespace glyphsmith {

namespace {

// The PNG file of an entry of `kind`: a PNG stream as stored or with its colours fixed;
// every other kind as its decoded picture.
QByteArray EntryPng(TImageKind kind, Bytes stream, const PngPicture& decoded, bool fixColors)
{
    if (kind != TImageKind::ikPng)
        return decoded.Save();
    if (!fixColors)
        return QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    return FixPngColors(PngPicture::Load(stream)).Save();
}

} // namespace

QByteArray ExportedPng(EditSession& session, int index, bool fixColors)
{
    // Decoding comes first because it also measures the entry: Size, read below for a PNG, is
    // filled by it.
    const auto picture = session.GetImagePicture(index);
    const TfnImage& original = session.OriginalImages().at(static_cast<std::size_t>(index));
    // The stored stream, exactly as the firmware holds it (red and blue exchanged).
    Bytes stream;
    if (original.Kind == TImageKind::ikPng) {
        // Offset points at the entry's header, so the PNG stream begins kEntryHeaderSize bytes
        // further on.
        const std::int64_t start = session.Layout().PositionOf(PictureOffset{original.Offset}).value + kEntryHeaderSize;
        stream = session.Firmware().subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(original.Size));
    }
    return EntryPng(original.Kind, stream, *picture, fixColors);
}

QByteArray ExportedCurrentPng(EditSession& session, int index, bool fixColors)
{
    if (!session.IsChanged(index))
        return ExportedPng(session, index, fixColors);
    const auto picture = session.GetNewImagePicture(index);
    const TfnImage& now = session.WorkingImages().at(static_cast<std::size_t>(index));
    Bytes stream;
    // NewData starts with the entry header, while NewSize counts the stream alone, so the span
    // skips the header before taking NewSize bytes.
    if (now.Kind == TImageKind::ikPng)
        stream = Bytes(reinterpret_cast<const std::uint8_t*>(now.NewData.constData()),
                       static_cast<std::size_t>(now.NewData.size()))
                     .subspan(kEntryHeaderSize, static_cast<std::size_t>(now.NewSize));
    return EntryPng(now.Kind, stream, *picture, fixColors);
}

void ExportImage(EditSession& session, int index, const QString& fileName, bool fixColors)
{
    SaveFileAtomically(fileName, ExportedPng(session, index, fixColors));
}

QString DefaultExportName(const EditSession& session, int index)
{
    const QString& name = session.OriginalImages().at(static_cast<std::size_t>(index)).Name;
    const QString readable = session.ReadableName(name);
    return readable.isEmpty() ? name : readable;
}

} // namespace glyphsmith
