#pragma once

#include "ByteReader.h"
#include "PictureKinds.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace glyphsmith {

class PngPicture;

using TByteArray = QByteArray;

// A replacement whose colours were reduced so that it fits the free space ("Reduce colors to
// fit"): the colours it kept, the quality reached (0-100), the data bytes it gained and what
// it cost the eye (a loss of 0 to 255, in millionths: the same wherever it was measured).
struct ColorFit {
    int colors = 0;
    int quality = 0;
    std::int64_t gained = 0;
    std::int64_t lossMillionths = 0;
    double Loss() const { return double(lossMillionths) / 1e6; }
    bool operator==(const ColorFit&) const = default;
};

// What became of a picture: left as the firmware holds it, given a new entry of its own, or
// deleted (pointed at the shared empty entry).
enum class PictureState { Unchanged, Replaced, Deleted };

// One picture of the image table, as the firmware holds it and as the edits make it.
struct TfnImage {
    std::int32_t Offset = 0;   // entry offset from PicBase that the picture uses now
    std::int32_t Size = -1;    // data bytes of the picture's own entry; -1 until decoded
    std::int32_t NewSize = -1; // data bytes the picture has now; -1 until decoded
    TImageKind Kind = TImageKind::ikUnknown;
    std::shared_ptr<const PngPicture> Picture; // decoded picture, shared by copies
    TByteArray NewData;                        // complete new entry of a changed picture
    QString Name;                              // id in uppercase hexadecimal, at least two digits
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    PictureState State = PictureState::Unchanged;
    std::int32_t OrigOffset = 0; // offset from the image table; never changes
    std::optional<ColorFit> Fit; // a replacement reduced to fit: what was done
    // The picture whose edit a changed record holds: itself, or another picture of its
    // original entry that was edited and took it along; -1 while unchanged.
    std::int32_t EditSource = -1;

    bool Changed() const { return State != PictureState::Unchanged; }
    bool Deleted() const { return State == PictureState::Deleted; }
    // A new entry of its own, which a patch places.
    bool HasNewEntry() const { return State == PictureState::Replaced; }
};

using TimArray = std::vector<TfnImage>;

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
std::int64_t EntryExtent(const TfnImage& record);

// Kind of the entry at `pos`; an entry whose header bytes lie outside the firmware reads
// as a black-and-white entry (and then fails to decode with a clear message).
TImageKind EntryKindAt(Bytes firmware, std::int64_t pos);

// The outcome of reading the image table. `error` is empty on success; otherwise the
// table is empty and the error says why.
struct ImageTableResult {
    TImageTableInfo info;
    TimArray images;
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
