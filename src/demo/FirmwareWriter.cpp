#include "FirmwareWriter.h"

#include <stdexcept>
#include <string>

namespace glyphsmith {

namespace {

void WriteLe(QByteArray& bytes, std::int64_t pos, std::uint32_t value, int count)
{
    // A writer that wrote past the end would make a firmware other than the one asked for.
    if (!Fits(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
              pos, count))
        throw std::out_of_range("firmware write of " + std::to_string(count) + " bytes at " + std::to_string(pos)
                                + " outside " + std::to_string(bytes.size()) + " bytes");
    for (int k = 0; k < count; ++k)
        bytes[static_cast<qsizetype>(pos + k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A value that does not fit its field would be cut silently.
void RequireFits(std::uint64_t value, std::uint64_t most, const char* what)
{
    if (value > most)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " does not fit the image table");
}

} // namespace

void WriteLe16(QByteArray& bytes, std::int64_t pos, std::uint32_t value) { WriteLe(bytes, pos, value, 2); }
void WriteLe24(QByteArray& bytes, std::int64_t pos, std::uint32_t value) { WriteLe(bytes, pos, value, 3); }
void WriteLe32(QByteArray& bytes, std::int64_t pos, std::uint32_t value) { WriteLe(bytes, pos, value, 4); }

QByteArray HeadedEntry(int width, int height, std::uint8_t dataByte, const QByteArray& data)
{
    QByteArray entry(static_cast<qsizetype>(kEntryHeaderSize), '\0');
    entry[0] = static_cast<char>(kEntryMark);
    WriteLe16(entry, 1, static_cast<std::uint32_t>(width));
    WriteLe16(entry, 3, static_cast<std::uint32_t>(height));
    WriteLe16(entry, 7, static_cast<std::uint32_t>(width));
    WriteLe16(entry, 9, static_cast<std::uint32_t>(height));
    entry[11] = static_cast<char>(dataByte);
    return entry + data;
}

QByteArray BlackWhiteEntry(int width, int height, const QByteArray& bits)
{
    QByteArray entry(static_cast<qsizetype>(kBlackWhiteHeaderSize), '\0');
    entry[0] = 0x01;
    entry[1] = static_cast<char>(width);
    entry[2] = static_cast<char>(height);
    entry[3] = 0x01;
    return entry + bits;
}

void WriteImageTable(QByteArray& firmware, std::int64_t tableStart, std::int64_t picBaseOffset,
                     const std::vector<TableRow>& rows)
{
    const auto count = static_cast<std::int64_t>(rows.size());
    RequireFits(static_cast<std::uint64_t>(count), 0xFFFF, "the picture count");
    RequireFits(static_cast<std::uint64_t>(picBaseOffset), 0xFFFF, "the picture-base offset");
    if (!Fits(Bytes(reinterpret_cast<const std::uint8_t*>(firmware.constData()),
                    static_cast<std::size_t>(firmware.size())),
              tableStart, ImageTableLength(count)))
        throw std::out_of_range("an image table of " + std::to_string(count) + " pictures at "
                                + std::to_string(tableStart) + " outside the firmware");
    firmware.replace(static_cast<qsizetype>(tableStart + kMarkerOffset), kImageTableMarkerLength, kImageTableMarker);
    WriteLe16(firmware, tableStart + kCountOffset, static_cast<std::uint32_t>(count));
    WriteLe16(firmware, tableStart + kPicBaseOffsetOffset, static_cast<std::uint32_t>(picBaseOffset));
    const std::int64_t offsetTable = tableStart + OffsetTableOffset(count);
    for (std::int64_t i = 0; i < count; ++i) {
        const TableRow& row = rows[static_cast<std::size_t>(i)];
        RequireFits(row.offset, 0xFFFFFF, "the entry offset");
        WriteLe16(firmware, tableStart + kNamesOffset + kNameBytes * i, row.id);
        WriteLe24(firmware, offsetTable + kOffsetBytes * i, row.offset);
    }
}

TableFirmware BuildTableFirmware(const std::vector<QByteArray>& entries, const std::vector<TablePicture>& pictures,
                                 std::int64_t tableStart, std::int64_t trailing)
{
    constexpr char kFiller = '\x11';
    TableFirmware fw;
    fw.tableStart = tableStart;
    fw.count = static_cast<std::int64_t>(pictures.size());
    const std::int64_t picBaseOffset = ImageTableLength(fw.count) + 4;
    fw.picBase = tableStart + picBaseOffset;

    QByteArray area;
    for (const QByteArray& e : entries) {
        fw.entryOffsets.push_back(static_cast<std::int32_t>(area.size()));
        area += e;
    }
    fw.bytes = QByteArray(static_cast<qsizetype>(fw.picBase), kFiller) + area
               + QByteArray(static_cast<qsizetype>(trailing), kFiller);
    std::vector<TableRow> rows;
    rows.reserve(pictures.size());
    for (const TablePicture& p : pictures)
        rows.push_back({p.id, static_cast<std::uint32_t>(fw.entryOffsets.at(static_cast<std::size_t>(p.entry)))});
    WriteImageTable(fw.bytes, tableStart, picBaseOffset, rows);
    return fw;
}

} // namespace glyphsmith
