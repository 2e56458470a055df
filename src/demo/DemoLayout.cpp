#include "DemoLayout.h"

#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/firmware/ImageTable.h"

#include <QString>
#include <algorithm>

namespace glyphsmith::demo {

namespace {

// Words as ARM code and its literal pools look: mostly instructions, many small
// constants with two zero high bytes, some zero words; about 15% zero bytes in all.
void FillCodeLike(QByteArray& a, std::int64_t from, std::int64_t to, Random& random)
{
    std::int64_t p = from;
    for (; p + 4 <= to; p += 4) {
        const int kind = random.Below(100);
        std::uint32_t word;
        if (kind < 4)
            word = 0;
        else if (kind < 22)
            word = random.NonZeroByte() | (std::uint32_t(random.NonZeroByte()) << 8);
        else if (kind < 24)
            word = random.NonZeroByte();
        else
            word = 0xE0000000u | static_cast<std::uint32_t>(random.Next() & 0x0FFFFFFF);
        PutLe32(a, p, word);
    }
    for (; p < to; ++p)
        a[static_cast<qsizetype>(p)] = static_cast<char>(random.NonZeroByte());
}

} // namespace

void PutLe16(QByteArray& a, std::int64_t pos, std::uint32_t v)
{
    a[static_cast<qsizetype>(pos)] = static_cast<char>(v & 0xFF);
    a[static_cast<qsizetype>(pos + 1)] = static_cast<char>((v >> 8) & 0xFF);
}

void PutLe32(QByteArray& a, std::int64_t pos, std::uint32_t v)
{
    PutLe16(a, pos, v & 0xFFFF);
    PutLe16(a, pos + 2, v >> 16);
}

void PutEntryHeader(QByteArray& entry, int width, int height, std::uint8_t kindByte)
{
    entry[0] = static_cast<char>(kEntryMark);
    PutLe16(entry, 1, static_cast<std::uint32_t>(width));
    PutLe16(entry, 3, static_cast<std::uint32_t>(height));
    PutLe16(entry, 7, static_cast<std::uint32_t>(width));
    PutLe16(entry, 9, static_cast<std::uint32_t>(height));
    entry[11] = static_cast<char>(kindByte);
}

QByteArray ColourEntry(const PngPicture& shown, TImageKind kind)
{
    const PngPicture stored = FixPngColors(shown);
    QByteArray entry(kEntryHeaderSize, '\0');
    PutEntryHeader(entry, shown.Width(), shown.Height(), kind == TImageKind::ikPng ? kPngDataByte : kPackedDataByte);
    entry += kind == TImageKind::ikPng ? stored.Save() : PackPicture(stored);
    return entry;
}

std::int64_t PicBaseOffsetFor(int count)
{
    const std::int64_t tableHeader = kNamesOffset + 5 * std::int64_t(count);
    return (tableHeader + 15) / 16 * 16;
}

std::int64_t TableStartFor(std::int64_t size) { return std::max<std::int64_t>(1024, size / 8) / 16 * 16; }

void WriteImageTable(QByteArray& raw, std::int64_t tableStart, const QByteArray& area,
                     const std::vector<DemoPicture>& pictures, Random& random)
{
    const auto count = static_cast<int>(pictures.size());
    const std::int64_t picBaseOffset = PicBaseOffsetFor(count);
    if (picBaseOffset > 0xFFFF || area.size() > 0xFFFFFF)
        throw GlyphError(QStringLiteral("Demo firmware: too many pictures for one image table"));
    const std::int64_t picBase = tableStart + picBaseOffset;
    FillCodeLike(raw, 0, tableStart, random);
    FillCodeLike(raw, picBase + area.size() + 4, raw.size(), random);
    raw.replace(static_cast<qsizetype>(picBase), area.size(), area);

    for (int i = 0; i < 12; ++i)
        raw[static_cast<qsizetype>(tableStart + i)] = static_cast<char>(i == 0 ? 0x02 : 0);
    raw.replace(static_cast<qsizetype>(tableStart + kMarkerOffset), kImageTableMarkerLength, kImageTableMarker);
    PutLe16(raw, tableStart + kCountOffset, static_cast<std::uint32_t>(count));
    PutLe16(raw, tableStart + 56, 16);
    PutLe16(raw, tableStart + kPicBaseOffsetOffset, static_cast<std::uint32_t>(picBaseOffset));
    const std::int64_t namesStart = tableStart + kNamesOffset;
    const std::int64_t offsetTable = namesStart + 2 * std::int64_t(count);
    for (int i = 0; i < count; ++i) {
        const DemoPicture& p = pictures[static_cast<std::size_t>(i)];
        PutLe16(raw, namesStart + 2 * i, p.id);
        const auto slot = static_cast<qsizetype>(offsetTable + 3 * i);
        raw[slot] = static_cast<char>(p.offset & 0xFF);
        raw[slot + 1] = static_cast<char>((p.offset >> 8) & 0xFF);
        raw[slot + 2] = static_cast<char>((p.offset >> 16) & 0xFF);
    }
}

} // namespace glyphsmith::demo
