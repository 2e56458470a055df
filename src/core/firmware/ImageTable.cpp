#include "ImageTable.h"

#include "../base/HexText.h"
#include "../base/Translation.h"
#include "MarkerSearch.h"
#include "Positions.h"

#include <algorithm>

namespace glyphsmith {

std::int64_t FindImageTableMarker(Bytes firmware)
{
    const Bytes marker(reinterpret_cast<const std::uint8_t*>(kImageTableMarker), kImageTableMarkerLength);
    return FindBytes(firmware, marker);
}

std::int64_t EntryExtent(const ImageRow& record)
{
    return KindOf(record.Kind).headerSize + std::max<std::int64_t>(record.Size, 0);
}

TImageKind EntryKindAt(Bytes firmware, std::int64_t pos)
{
    if (!Fits(firmware, pos, kEntryHeaderSize) || ReadByte(firmware, pos) != kEntryMark
        || ReadByte(firmware, pos + 5) != 0 || ReadByte(firmware, pos + 6) != 0)
        return TImageKind::ikBlackWhite;
    switch (ReadByte(firmware, pos + 11)) {
    case kPackedDataByte: return TImageKind::ikPacked;
    case kPngDataByte: return TImageKind::ikPng;
    default: return TImageKind::ikUnknown;
    }
}

QString ImageName(std::uint32_t id) { return Hex(id, 2).left(10); }

ImageTableResult ReadImageTable(Bytes firmware)
{
    ImageTableResult result;
    const std::int64_t marker = FindImageTableMarker(firmware);
    if (marker < 0) {
        result.error = Tr("No image table found: the firmware holds no \"ICON_16BIT_V2\" marker.");
        return result;
    }

    const std::int64_t tableStart = marker - kMarkerOffset;
    if (!Fits(firmware, tableStart + kCountOffset, 2) || !Fits(firmware, tableStart + kPicBaseOffsetOffset, 2)) {
        result.error = Tr("The image table at %1 is cut off by the end of the firmware; no pictures can be listed.")
                           .arg(Hex8(tableStart));
        return result;
    }
    const std::int64_t count = ReadLe16(firmware, tableStart + kCountOffset);
    const std::int64_t picBaseOffset = ReadLe16(firmware, tableStart + kPicBaseOffsetOffset);
    const std::int64_t namesStart = tableStart + kNamesOffset;
    const std::int64_t offsetTable = tableStart + OffsetTableOffset(count);
    // The names area and the offset table must both lie inside the firmware.
    if (!Fits(firmware, namesStart, kNameBytes * count) || !Fits(firmware, offsetTable, kOffsetBytes * count)) {
        result.error = TrN("The image table at %1 lists %2 picture, but its names and offsets reach past the "
                           "end of the firmware; no pictures can be listed.",
                           "The image table at %1 lists %2 pictures, but its names and offsets reach past the "
                           "end of the firmware; no pictures can be listed.",
                           count)
                           .arg(Hex8(tableStart))
                           .arg(count);
        return result;
    }

    TImageTableInfo& info = result.info;
    info.TableStart = static_cast<std::int32_t>(tableStart);
    info.ImageCount = static_cast<std::int32_t>(count);
    info.PicBaseOffset = static_cast<std::int32_t>(picBaseOffset);
    info.PicBase = static_cast<std::int32_t>(tableStart + picBaseOffset);
    info.NamesStart = static_cast<std::int32_t>(namesStart);
    info.OffsetTable = static_cast<std::int32_t>(offsetTable);

    // Only the picture area matters here: where the firmware lies in the phone does not.
    const FirmwareLayout area{info.PicBase, static_cast<std::int64_t>(firmware.size())};
    result.images.resize(static_cast<std::size_t>(count));
    result.names.reserve(count);
    for (std::int64_t i = 0; i < count; ++i) {
        ImageRow& image = result.images[static_cast<std::size_t>(i)];
        const auto e = static_cast<std::int32_t>(ReadLe24(firmware, offsetTable + kOffsetBytes * i));
        image.Offset = image.OrigOffset = e;
        image.Kind = EntryKindAt(firmware, area.PositionOf(PictureOffset{e}).value);
        image.Name = ImageName(ReadLe16(firmware, namesStart + kNameBytes * i));
        result.names.append(image.Name);
    }
    return result;
}

QString TableInfoText(const TImageTableInfo& info)
{
    return Tr("table start: %1; pheader: %2; images count: %3; offset: %4; \n\rpicbase: %5; "
              "names start: %6; offset table: %7; ")
        .arg(Hex8(info.TableStart), Hex8(info.ImageCount))
        .arg(info.ImageCount)
        .arg(Hex8(info.PicBaseOffset), Hex8(info.PicBase), Hex8(info.NamesStart), Hex8(info.OffsetTable));
}

QString ImagesFoundText(qsizetype count)
{
    return TrN("%1 image found", "%1 images found", count).arg(count) + QStringLiteral("    ");
}

} // namespace glyphsmith
