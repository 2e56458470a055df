/*
 * Turns a picture, or the header of an entry whose kind cannot be decoded, into a SHA-1 value that
 * stands for its content. A picture's size goes into the hash first, then its rows from top to
 * bottom, with the colours of fully transparent pixels set to zero. The text form and its parser
 * carry the same 20 bytes as 40 hexadecimal digits. Changing the order or form of what is hashed
 * changes every result, so hashes already written as text would no longer match.
 */
#include "PictureHash.h"

#include "../base/Error.h"
#include "../base/HexText.h"
#include "../firmware/PictureKinds.h"
#include "EntryDecoder.h"

#include <QCryptographicHash>

#include <vector>

namespace glyphsmith {

namespace {

// Fast and long enough that no two pictures of any firmware share a hash by chance.
constexpr auto kAlgorithm = QCryptographicHash::Sha1;

// Adds the value lowest byte first whatever the machine's own byte order, so 258 goes in as 02 01
// 00 00.
void AddLe32(QCryptographicHash& hash, std::uint32_t value)
{
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    hash.addData(QByteArrayView(bytes, 4));
}

PictureHash Digest(const QCryptographicHash& hash)
{
    PictureHash result;
    const QByteArrayView digest = hash.resultView();
    // The copy has no bound of its own: the algorithm's digest length must equal kBytes, which is
    // 20 for SHA-1.
    std::copy(digest.begin(), digest.end(), reinterpret_cast<char*>(result.bytes.data()));
    return result;
}

} // namespace

QString PictureHash::Text() const
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(kBytes)).toHex());
}

std::optional<PictureHash> PictureHash::FromText(const QString& text)
{
    if (text.size() != 2 * static_cast<qsizetype>(kBytes))
        return std::nullopt;
    // QByteArray::fromHex skips characters that are not hexadecimal, so without this check a bad
    // text would give fewer bytes and leave zeros at the end of the hash.
    for (const QChar c : text)
        if (HexDigit(c) < 0)
            return std::nullopt;
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    PictureHash hash;
    std::copy(raw.begin(), raw.end(), reinterpret_cast<char*>(hash.bytes.data()));
    return hash;
}

PictureHash HashOfPicture(const PngPicture& picture)
{
    QCryptographicHash hash(kAlgorithm);
    // Without the size, a 2 by 8 and a 4 by 4 picture with the same run of pixels would hash
    // alike.
    AddLe32(hash, static_cast<std::uint32_t>(picture.Width()));
    AddLe32(hash, static_cast<std::uint32_t>(picture.Height()));
    const std::size_t rowBytes = std::size_t(picture.Width()) * 4;
    std::vector<std::uint8_t> row;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* pixels = picture.Row(y);
        // Most rows hash as they are: only a see-through pixel with a colour is cleared.
        std::size_t k = 0;
        while (k < rowBytes && (pixels[k + 3] != 0 || (pixels[k] | pixels[k + 1] | pixels[k + 2]) == 0))
            k += 4;
        if (k < rowBytes) {
            // The picture is const, so the clearing is done in a copy, from the first pixel that
            // needs it: 10, 20, 30 with alpha 0 is hashed as four zeros.
            row.assign(pixels, pixels + rowBytes);
            for (; k < rowBytes; k += 4)
                if (row[k + 3] == 0)
                    row[k] = row[k + 1] = row[k + 2] = 0;
            pixels = row.data();
        }
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels), static_cast<qsizetype>(rowBytes)));
    }
    return Digest(hash);
}

PictureContent ContentOf(Bytes firmware, std::int64_t picBase, const TfnImage& record, const PngPicture& picture)
{
    PictureContent content{std::nullopt, picture.Width(), picture.Height()};
    if (KindOf(record.Kind).decodable) {
        content.hash = HashOfPicture(picture);
        return content;
    }
    // Told apart from every picture by what comes first, and from other unknown entries by
    // their headers.
    const std::int64_t entry = picBase + record.Offset;
    // An entry whose header does not fit in the firmware keeps its size but gets no hash.
    if (!Fits(firmware, entry, kEntryHeaderSize))
        return content;
    QCryptographicHash hash(kAlgorithm);
    hash.addData(QByteArrayView("unknown entry"));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(firmware.data() + entry), kEntryHeaderSize));
    content.hash = Digest(hash);
    return content;
}

PictureContent ContentOfPicture(Bytes firmware, std::int64_t picBase, const TimArray& images, int index)
{
    // An index out of range throws here, outside the try, and so is not taken for a picture that
    // cannot be decoded.
    TimArray one{images.at(static_cast<std::size_t>(index))};
    one[0].Picture.reset();
    try {
        return ContentOf(firmware, picBase, one[0], *GetImagePicture(firmware, picBase, one, 0));
    } catch (const GlyphError&) {
        return {}; // no content: it is found by nothing
    }
}

} // namespace glyphsmith
