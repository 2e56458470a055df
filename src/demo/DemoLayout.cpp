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
        WriteLe32(a, p, word);
    }
    for (; p < to; ++p)
        a[static_cast<qsizetype>(p)] = static_cast<char>(random.NonZeroByte());
}

} // namespace

QByteArray ColourEntry(const PngPicture& shown, TImageKind kind)
{
    const PngPicture stored = FixPngColors(shown);
    return HeadedEntry(shown.Width(), shown.Height(), kind == TImageKind::ikPng ? kPngDataByte : kPackedDataByte,
                       kind == TImageKind::ikPng ? stored.Save() : PackPicture(stored));
}

std::int64_t PicBaseOffsetFor(int count) { return (ImageTableLength(count) + 15) / 16 * 16; }

std::int64_t TableStartFor(std::int64_t size) { return std::max<std::int64_t>(1024, size / 8) / 16 * 16; }

void LayOutImageTable(QByteArray& raw, std::int64_t tableStart, const QByteArray& area,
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

    // The table, with two of the header bytes no reader reads set as firmware has them.
    std::vector<TableRow> rows;
    rows.reserve(pictures.size());
    for (const DemoPicture& p : pictures)
        rows.push_back({p.id, static_cast<std::uint32_t>(p.offset)});
    WriteImageTable(raw, tableStart, picBaseOffset, rows);
    raw[static_cast<qsizetype>(tableStart)] = 0x02;
    WriteLe16(raw, tableStart + 56, 16);
}

} // namespace glyphsmith::demo
