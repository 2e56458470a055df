#pragma once

// Writing firmware: image tables and picture entries laid out as ReadImageTable and the
// decoder read them, from the named layout of ImageTable.h. The demo firmware is made with
// it, and so are the small firmware of the tests, the benchmarks' own and the fuzzers'
// seeds. On glyphsmith_formats alone.

#include "core/firmware/ImageTable.h"

#include <QByteArray>
#include <vector>

namespace glyphsmith {

// Little-endian writers, the counterparts of the readers: the low bytes of `value` at
// `pos`, where they must lie inside `bytes`.
void WriteLe16(QByteArray& bytes, std::int64_t pos, std::uint32_t value);
void WriteLe24(QByteArray& bytes, std::int64_t pos, std::uint32_t value);
void WriteLe32(QByteArray& bytes, std::int64_t pos, std::uint32_t value);

// An entry with the 12-byte header: the mark, the width and height twice, the data byte
// (kPngDataByte, kPackedDataByte or another for an unknown kind), then `data`.
QByteArray HeadedEntry(int width, int height, std::uint8_t dataByte, const QByteArray& data);
// A black-and-white entry: its 7-byte header (the width and height in a byte each, 1 in
// the bytes 0 and 3, which nothing reads), then the picture's bits.
QByteArray BlackWhiteEntry(int width, int height, const QByteArray& bits);

// One picture of a table: its id, and its entry's offset from the picture base.
struct TableRow {
    std::uint16_t id = 0;
    std::uint32_t offset = 0;
};

// Writes an image table at `tableStart` of `firmware`: the marker, the picture count, the
// picture-base offset, the names area and the offset table. The bytes between them are left
// as they are, and everything must lie inside the firmware.
void WriteImageTable(QByteArray& firmware, std::int64_t tableStart, std::int64_t picBaseOffset,
                     const std::vector<TableRow>& rows);

// A picture of a firmware to lay out: its id, and which of the entries it uses (pictures
// naming one entry share it).
struct TablePicture {
    std::uint16_t id;
    int entry;
};

// A firmware of filler bytes (0x11) with the image table at `tableStart`, the picture base
// 4 bytes behind the table and the entries one after another from there, then `trailing`
// bytes of filler.
struct TableFirmware {
    QByteArray bytes;
    std::int64_t tableStart = 0;
    std::int64_t picBase = 0;
    std::int64_t count = 0;
    std::vector<std::int32_t> entryOffsets; // of each entry, from the picture base

    // Where the table holds a picture's id and its entry's offset.
    std::int64_t NameSlot(int picture) const { return tableStart + kNamesOffset + kNameBytes * picture; }
    std::int64_t OffsetSlot(int picture) const
    {
        return tableStart + OffsetTableOffset(count) + kOffsetBytes * picture;
    }
};
TableFirmware BuildTableFirmware(const std::vector<QByteArray>& entries, const std::vector<TablePicture>& pictures,
                                 std::int64_t tableStart = 256, std::int64_t trailing = 64);

} // namespace glyphsmith
