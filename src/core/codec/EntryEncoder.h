#pragma once

#include "PictureRecord.h"
#include "PngPicture.h"

namespace glyphsmith {

// Largest width or height an entry header can hold.
inline constexpr int kMaxEntryDimension = 65535;

// Builds the record's complete new entry in NewData: a 12-byte header (started as a copy
// of the header of the entry now at the record's Offset, with the record's Width,
// Height and kind byte) followed by `data`; NewSize becomes the data length.
// Throws GlyphError for a width or height above 65535.
void BuildImageEntry(TfnImage& record, const QByteArray& data, Bytes firmware, std::int64_t picBase);

// Width x height x 4 bytes: red, green, blue and alpha (255 without an alpha channel).
QByteArray PictureToRgba(const PngPicture& picture);

// One zlib stream (level 9) of the picture's RGBA bytes.
QByteArray PackPicture(const PngPicture& picture);

// The data of a new entry of `kind` made from a PNG stream: the stream itself for a PNG
// entry, the packed picture for a packed one. GlyphError when the stream is no picture.
QByteArray EntryData(TImageKind kind, const QByteArray& png);

} // namespace glyphsmith
