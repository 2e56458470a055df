#pragma once

#include "PictureRecord.h"
#include "PngPicture.h"

namespace glyphsmith {

// "IEND" and the CRC of an empty IEND chunk: the end of a PNG entry's data.
inline constexpr std::uint8_t kIendMarker[8] = {0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The decoded picture of record `index`, whose entry lies in the firmware at
// picBase + Offset. Cached in the record; the first decode also measures the entry
// (Size, NewSize) and fills Width and Height. Throws GlyphError when the entry cannot
// be decoded; nothing is cached then.
std::shared_ptr<const PngPicture> GetImagePicture(Bytes firmware, std::int64_t picBase, TimArray& images, int index);

// Measures the entry of record `index` as its first decode would (Size and NewSize, and
// the width and height the entry's header gives) without making its picture. Throws
// GlyphError where the decode would.
void MeasureImage(Bytes firmware, std::int64_t picBase, TimArray& images, int index);

// The decoded picture of a record's new entry (NewData), cached in the record.
std::shared_ptr<const PngPicture> GetNewImagePicture(TimArray& images, int index);

// Red and blue exchanged, alpha kept when the source has an alpha channel, otherwise
// opaque; compression level 9 with all five filter types.
PngPicture FixPngColors(const PngPicture& source);

// Length of the PNG stream that starts at `start`: up to and including the first
// "IEND" marker before `end`, or 0 when there is none.
std::int64_t PngStreamLength(Bytes data, std::int64_t start, std::int64_t end);

} // namespace glyphsmith
