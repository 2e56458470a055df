#include "Export.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"

#include <QRegularExpression>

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

constexpr qsizetype kMaxFileNameBytes = 150;

// Characters no file name may hold somewhere: separators, and what Windows refuses.
bool Forbidden(char32_t c)
{
    return c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' || c == U'"' || c == U'<' || c == U'>'
           || c == U'|' || !QChar::isPrint(c);
}

} // namespace

QByteArray ExportedPng(EditSession& session, int index, bool fixColors)
{
    const auto picture = session.GetImagePicture(index);
    const TfnImage& original = session.OriginalImages.at(static_cast<std::size_t>(index));
    // The stored stream, exactly as the firmware holds it (red and blue exchanged).
    Bytes stream;
    if (original.Kind == TImageKind::ikPng) {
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
    const TfnImage& now = session.WorkingImages.at(static_cast<std::size_t>(index));
    Bytes stream;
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
    const QString& name = session.OriginalImages.at(static_cast<std::size_t>(index)).Name;
    const QString readable = session.ReadableName(name);
    return readable.isEmpty() ? name : readable;
}

QString SafeFileName(const QString& text)
{
    QString safe;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (safe.toUtf8().size() + character.toUtf8().size() > kMaxFileNameBytes)
            break;
        safe += Forbidden(c) ? QStringLiteral("_") : character;
    }
    // No run of dots ("..") and no dot first (a hidden file, or the folder above).
    for (qsizetype k = 0; k < safe.size(); ++k)
        if (safe[k] == QLatin1Char('.') && (k == 0 || (k + 1 < safe.size() && safe[k + 1] == QLatin1Char('.'))))
            safe[k] = QLatin1Char('_');
    // Windows drops dots and blanks at the end of a name.
    for (qsizetype k = safe.size() - 1; k >= 0 && (safe[k] == QLatin1Char('.') || safe[k] == QLatin1Char(' ')); --k)
        safe[k] = QLatin1Char('_');
    // Names of devices on Windows, also with anything after a dot.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (safe.isEmpty() || device.match(safe).hasMatch())
        safe.prepend(QLatin1Char('_'));
    return safe;
}

} // namespace glyphsmith
