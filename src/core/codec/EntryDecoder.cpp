#include "EntryDecoder.h"

#include "../base/Error.h"
#include "../base/HexText.h"
#include "../base/Translation.h"
#include "../firmware/MarkerSearch.h"
#include "Inflate.h"

#include <algorithm>

namespace glyphsmith {

namespace {

// What reading one entry found. The sizes stay -1 until known, so that a caller keeps
// what was measured even when the rest of the entry then fails.
struct EntryFacts {
    int width = -1;
    int height = -1;
    std::int32_t size = -1; // data bytes after the entry's header
    std::shared_ptr<const PngPicture> picture;
};

[[noreturn]] void ThrowOutside(std::int64_t entry, std::int64_t length)
{
    throw GlyphError(Tr("The picture's entry at %1 (%2 bytes) lies outside the firmware").arg(Hex8(entry)).arg(length));
}

void RequireHeader(Bytes data, std::int64_t entry, std::int64_t length)
{
    if (!Fits(data, entry, length))
        ThrowOutside(entry, length);
}

PngPicture DecodePackedPixels(const QByteArray& bytes, int width, int height)
{
    const std::int64_t need = std::int64_t(width) * height * 4;
    // Missing pixels stay transparent black, but only a picture whose data is there may be large.
    if (bytes.size() < need && need > kMaxClaimedPictureBytes)
        throw GlyphError(Tr("The packed picture of %1 x %2 pixels holds only %3 of its %4 bytes")
                             .arg(width)
                             .arg(height)
                             .arg(bytes.size())
                             .arg(need));
    PngPicture picture = PngPicture::Blank(kColorTypeRgba, width, height);
    // Packed pixels are blue, green, red, alpha.
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    std::uint8_t* out = picture.Row(0);
    const std::int64_t count = std::min<std::int64_t>(bytes.size(), need) / 4;
    for (std::int64_t i = 0; i < count; ++i, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
    return picture;
}

// A packed entry's pixels; a new entry's are counted by its record's own width and height
// (`recordSize`), a firmware entry's by its header.
void ReadPackedEntry(Bytes data, std::int64_t entry, bool withPixels, const TfnImage* recordSize, EntryFacts& facts)
{
    RequireHeader(data, entry, kEntryHeaderSize);
    const int width = recordSize ? recordSize->Width : ReadLe16(data, entry + 1);
    const int height = recordSize ? recordSize->Height : ReadLe16(data, entry + 3);
    if (!recordSize) {
        facts.width = width;
        facts.height = height;
    }
    if (width < 1 || height < 1)
        throw GlyphError(Tr("A packed picture of %1 x %2 pixels has no pixels").arg(width).arg(height));
    RequirePictureSize(width, height);
    const InflateResult inflated = InflateAt(data, entry + kEntryHeaderSize, static_cast<std::int64_t>(data.size()),
                                             std::int64_t(width) * height * 4, withPixels);
    if (!recordSize)
        facts.size = static_cast<std::int32_t>(inflated.consumed);
    if (withPixels)
        facts.picture = std::make_shared<const PngPicture>(DecodePackedPixels(inflated.bytes, width, height));
}

void ReadBlackWhiteEntry(Bytes data, std::int64_t entry, bool withPixels, EntryFacts& facts)
{
    RequireHeader(data, entry, kBlackWhiteHeaderSize);
    // Width and height: one byte each, so never large.
    const int w = ReadByte(data, entry + 1);
    const int h = ReadByte(data, entry + 2);
    facts.width = w;
    facts.height = h;
    if (w < 1 || h < 1)
        throw GlyphError(Tr("A black-and-white picture of %1 x %2 pixels has no pixels").arg(w).arg(h));
    const std::int64_t bytes = (std::int64_t(w) * h + 7) / 8;
    const std::int64_t bits = entry + kBlackWhiteHeaderSize;
    if (!Fits(data, bits, bytes))
        ThrowOutside(entry, kBlackWhiteHeaderSize + bytes);
    facts.size = static_cast<std::int32_t>(bytes);
    if (!withPixels)
        return;
    PngPicture picture = PngPicture::Blank(kColorTypeRgb, w, h);
    const std::uint8_t* in = data.data() + bits;
    for (int n = 0; n < w * h; ++n) {
        const bool black = (in[n / 8] >> (n % 8)) & 1;
        picture.SetPixel(n % w, n / w, black ? 0x000000 : 0xFFFFFF);
    }
    facts.picture = std::make_shared<const PngPicture>(std::move(picture));
}

void ReadPngEntry(Bytes data, std::int64_t entry, bool withPixels, EntryFacts& facts)
{
    RequireHeader(data, entry, kEntryHeaderSize);
    const std::int64_t start = entry + kEntryHeaderSize;
    const std::int64_t length = PngStreamLength(data, start, static_cast<std::int64_t>(data.size()));
    facts.size = static_cast<std::int32_t>(length);
    if (!withPixels)
        return;
    PngPicture fixed = FixPngColors(
        PngPicture::Load(data.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length))));
    facts.width = fixed.Width();
    facts.height = fixed.Height();
    facts.picture = std::make_shared<const PngPicture>(std::move(fixed));
}

// The one reading of an entry of each kind, with its pixels or only its measure. An
// entry of unknown form shows as a blank 1 x 1 transparent picture and has no measure.
// `newEntryOf` is the record whose new entry `data` holds, or null for a firmware entry.
void ReadEntry(Bytes data, std::int64_t entry, TImageKind kind, bool withPixels, const TfnImage* newEntryOf,
               EntryFacts& facts)
{
    switch (kind) {
    case TImageKind::ikPacked: ReadPackedEntry(data, entry, withPixels, newEntryOf, facts); break;
    case TImageKind::ikBlackWhite: ReadBlackWhiteEntry(data, entry, withPixels, facts); break;
    case TImageKind::ikPng: ReadPngEntry(data, entry, withPixels, facts); break;
    default:
        if (withPixels)
            facts.picture = std::make_shared<const PngPicture>(PngPicture::Blank(kColorTypeRgba, 1, 1));
        break;
    }
}

// Reads a record's entry, its firmware entry at `entry` or (with `newEntry`) its new entry
// at the start of `data`, and writes what was found into the record, also when the entry
// then fails. A firmware entry's measure is the record's Size and NewSize; a new entry's
// only its NewSize.
void ReadIntoRecord(Bytes data, std::int64_t entry, TfnImage& image, bool withPixels, bool newEntry)
{
    EntryFacts facts;
    const auto keep = [&] {
        if (facts.width >= 0) {
            image.Width = facts.width;
            image.Height = facts.height;
        }
        if (facts.size >= 0) {
            image.NewSize = facts.size;
            if (!newEntry)
                image.Size = facts.size;
        }
        if (facts.picture)
            image.Picture = facts.picture;
    };
    try {
        ReadEntry(data, entry, image.Kind, withPixels, newEntry ? &image : nullptr, facts);
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

} // namespace

std::int64_t PngStreamLength(Bytes data, std::int64_t start, std::int64_t end)
{
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(data.size()));
    if (start < 0 || start >= end)
        return 0;
    const Bytes window = data.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    const std::int64_t at = FindBytes(window, Bytes(kIendMarker, sizeof kIendMarker));
    return at < 0 ? 0 : at + static_cast<std::int64_t>(sizeof kIendMarker);
}

PngPicture FixPngColors(const PngPicture& source)
{
    // Made as colour type 2 and given an alpha channel: the same as a blank type 6 picture.
    PngPicture fixed = PngPicture::Blank(kColorTypeRgba, source.Width(), source.Height());
    fixed.compressionLevel = 9;
    fixed.filters = PngPicture::kAllFilters;
    const bool copyAlpha = source.HasAlpha();
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* in = source.Row(y);
        std::uint8_t* out = fixed.Row(y);
        for (int x = 0; x < source.Width(); ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = copyAlpha ? in[3] : 0xFF;
        }
    }
    return fixed;
}

std::shared_ptr<const PngPicture> GetImagePicture(Bytes firmware, std::int64_t picBase, TimArray& images, int index)
{
    TfnImage& image = images.at(static_cast<std::size_t>(index));
    if (!image.Picture)
        ReadIntoRecord(firmware, picBase + image.Offset, image, true, false);
    return image.Picture;
}

void MeasureImage(Bytes firmware, std::int64_t picBase, TimArray& images, int index)
{
    TfnImage& image = images.at(static_cast<std::size_t>(index));
    if (!image.Picture && image.Size < 0)
        ReadIntoRecord(firmware, picBase + image.Offset, image, false, false);
}

std::shared_ptr<const PngPicture> GetNewImagePicture(TimArray& images, int index)
{
    TfnImage& image = images.at(static_cast<std::size_t>(index));
    if (image.Picture)
        return image.Picture;
    // A private copy: the record's own NewData may change while the picture lives.
    const QByteArray copy = image.NewData;
    const Bytes data(reinterpret_cast<const std::uint8_t*>(copy.constData()), static_cast<std::size_t>(copy.size()));
    ReadIntoRecord(data, 0, image, true, true);
    return image.Picture;
}

} // namespace glyphsmith
