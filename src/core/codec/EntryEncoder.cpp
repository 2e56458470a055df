#include "EntryEncoder.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "Inflate.h"

namespace glyphsmith {

void BuildImageEntry(TfnImage& record, const QByteArray& data, Bytes firmware, std::int64_t picBase)
{
    if (record.Width > kMaxEntryDimension || record.Height > kMaxEntryDimension)
        throw GlyphError(Tr("A picture of %1 x %2 pixels cannot be written: width and height may be at most 65535")
                             .arg(record.Width)
                             .arg(record.Height));

    QByteArray entry(static_cast<qsizetype>(kEntryHeaderSize) + data.size(), '\0');
    const std::int64_t at = picBase + record.Offset;
    for (std::int64_t i = 0; i < kEntryHeaderSize; ++i)
        if (Fits(firmware, at + i, 1))
            entry[static_cast<qsizetype>(i)] = static_cast<char>(firmware[static_cast<std::size_t>(at + i)]);

    const auto put = [&entry](int pos, int value) {
        entry[pos] = static_cast<char>(value & 0xFF);
        entry[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    entry[0] = static_cast<char>(kEntryMark);
    put(1, record.Width);
    put(7, record.Width);
    put(3, record.Height);
    put(9, record.Height);
    if (record.Kind == TImageKind::ikPacked)
        entry[11] = static_cast<char>(kPackedDataByte);
    else if (record.Kind == TImageKind::ikPng)
        entry[11] = static_cast<char>(kPngDataByte);
    std::copy(data.cbegin(), data.cend(), entry.begin() + kEntryHeaderSize);

    record.NewData = entry;
    record.NewSize = static_cast<std::int32_t>(data.size());
}

QByteArray PictureToRgba(const PngPicture& picture)
{
    // Pictures hold RGBA rows with 255 where they have no alpha: exactly these bytes.
    const auto& rgba = picture.Rgba();
    return QByteArray(reinterpret_cast<const char*>(rgba.data()), static_cast<qsizetype>(rgba.size()));
}

QByteArray PackPicture(const PngPicture& picture)
{
    const auto& rgba = picture.Rgba();
    return CompressToBytes(Bytes(rgba.data(), rgba.size()), 9);
}

QByteArray EntryData(TImageKind kind, const QByteArray& png)
{
    if (kind == TImageKind::ikPng)
        return png;
    return PackPicture(PngPicture::Load(
        Bytes(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()))));
}

} // namespace glyphsmith
