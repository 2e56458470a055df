#pragma once

#include "ByteReader.h"
#include "PictureKinds.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace glyphsmith {

// One picture as the firmware's image table holds it: the entry it uses, its id and kind, and
// the measure of its entry once decoding has read it. The edits of a picture and its decoded
// picture are kept beside it (codec/PictureRecord.h).
struct ImageRow {
    std::int32_t Offset = 0;   // entry offset from PicBase that the picture uses now
    std::int32_t Size = -1;    // data bytes of the picture's own entry; -1 until decoded
    std::int32_t NewSize = -1; // data bytes the picture has now; -1 until decoded
    TImageKind Kind = TImageKind::ikUnknown;
    QString Name; // id in uppercase hexadecimal, at least two digits
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t OrigOffset = 0; // offset from the image table; never changes

    bool operator==(const ImageRow&) const = default;
};

// The located image table. All values are positions in the firmware buffer except
// PicBaseOffset, which is a distance from TableStart.
struct TImageTableInfo {
    std::int32_t TableStart = 0;
    std::int32_t ImageCount = 0;
    std::int32_t PicBaseOffset = 0;
    std::int32_t PicBase = 0;
    std::int32_t NamesStart = 0;
    std::int32_t OffsetTable = 0;
};

inline constexpr char kImageTableMarker[] = "ICON_16BIT_V2";
inline constexpr std::int64_t kImageTableMarkerLength = 13;
// Distance from TableStart to the marker and to the fields of the table header.
inline constexpr std::int64_t kMarkerOffset = 12;
inline constexpr std::int64_t kCountOffset = 52;
inline constexpr std::int64_t kPicBaseOffsetOffset = 68;
inline constexpr std::int64_t kNamesOffset = 72;
// The names area holds a 16-bit id for each picture, the offset table behind it a 24-bit
// offset from the picture base.
inline constexpr std::int64_t kNameBytes = 2;
inline constexpr std::int64_t kOffsetBytes = 3;
// Distance from TableStart to the offset table of a table of `count` pictures, and to the
// table's end.
constexpr std::int64_t OffsetTableOffset(std::int64_t count) { return kNamesOffset + kNameBytes * count; }
constexpr std::int64_t ImageTableLength(std::int64_t count) { return OffsetTableOffset(count) + kOffsetBytes * count; }

// Byte 0 of a headed entry and its kind bytes.
inline constexpr std::uint8_t kEntryMark = 0xAA;
inline constexpr std::uint8_t kPngDataByte = 0x89;
inline constexpr std::uint8_t kPackedDataByte = 0x5A;

// Position of the first "ICON_16BIT_V2" in the firmware, or -1.
std::int64_t FindImageTableMarker(Bytes firmware);

// The bytes of a record's entry: its header and, once decoding has measured it, its data.
std::int64_t EntryExtent(const ImageRow& record);

// Kind of the entry at `pos`; an entry whose header bytes lie outside the firmware reads
// as a black-and-white entry (and then fails to decode with a clear message).
TImageKind EntryKindAt(Bytes firmware, std::int64_t pos);

// The outcome of reading the image table. `error` is empty on success; otherwise the
// table is empty and the error says why.
struct ImageTableResult {
    TImageTableInfo info;
    std::vector<ImageRow> images;
    QStringList names;
    QString error;
};

// Locates the image table and makes one record per picture, in table order.
ImageTableResult ReadImageTable(Bytes firmware);

// The table data as the window's table-information label shows it.
QString TableInfoText(const TImageTableInfo& info);

// "<count> images found    " for the second status panel.
QString ImagesFoundText(qsizetype count);

// A picture's Name: uppercase hexadecimal id with at least two digits.
QString ImageName(std::uint32_t id);

} // namespace glyphsmith
