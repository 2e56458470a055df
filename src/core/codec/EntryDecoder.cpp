#include "EntryDecoder.h"

#include "../Error.h"
#include "../Translation.h"
#include "../firmware/MarkerSearch.h"
#include "Inflate.h"

#include <algorithm>
#include <tuple>

namespace glyphsmith {

namespace {

// What decoding one entry measured; written into the record by the caller.
struct DecodedEntry {
    std::shared_ptr<const PngPicture> picture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t size = 0;
};

[[noreturn]] void ThrowOutside(std::int64_t entry, std::int64_t length)
{
    throw GlyphError(Tr("The picture's entry at %1 (%2 bytes) lies outside the firmware").arg(Hex8(entry)).arg(length));
}

void RequirePackedPixels(int width, int height)
{
    if (width < 1 || height < 1)
        throw GlyphError(Tr("A packed picture of %1 x %2 pixels has no pixels").arg(width).arg(height));
}

PngPicture DecodePackedPixels(const QByteArray& bytes, int width, int height)
{
    const std::int64_t need = std::int64_t(width) * height * 4;
    RequirePackedPixels(width, height);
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

DecodedEntry DecodePackedEntry(Bytes data, std::int64_t entry, int width, int height)
{
    RequirePackedPixels(width, height);
    const InflateResult inflated = InflateAt(data, entry + kEntryHeaderSize, static_cast<std::int64_t>(data.size()),
                                             std::int64_t(width) * height * 4);
    DecodedEntry d;
    d.width = width;
    d.height = height;
    d.size = static_cast<std::int32_t>(inflated.consumed);
    d.picture = std::make_shared<const PngPicture>(DecodePackedPixels(inflated.bytes, width, height));
    return d;
}

// Width and height of a black-and-white entry: one byte each.
std::pair<int, int> BlackWhiteSize(Bytes data, std::int64_t entry)
{
    if (!Fits(data, entry, kBlackWhiteHeaderSize))
        ThrowOutside(entry, kBlackWhiteHeaderSize);
    return {ReadByte(data, entry + 1), ReadByte(data, entry + 2)};
}

DecodedEntry DecodeBlackWhiteEntry(Bytes data, std::int64_t entry)
{
    const auto [w, h] = BlackWhiteSize(data, entry);
    if (w < 1 || h < 1)
        throw GlyphError(Tr("A black-and-white picture of %1 x %2 pixels has no pixels").arg(w).arg(h));
    const std::int64_t bytes = (std::int64_t(w) * h + 7) / 8;
    const std::int64_t bits = entry + kBlackWhiteHeaderSize;
    if (!Fits(data, bits, bytes))
        ThrowOutside(entry, kBlackWhiteHeaderSize + bytes);

    PngPicture picture = PngPicture::Blank(kColorTypeRgb, w, h);
    const std::uint8_t* in = data.data() + bits;
    for (int n = 0; n < w * h; ++n) {
        const bool black = (in[n / 8] >> (n % 8)) & 1;
        picture.SetPixel(n % w, n / w, black ? 0x000000 : 0xFFFFFF);
    }
    DecodedEntry d;
    d.width = w;
    d.height = h;
    d.size = static_cast<std::int32_t>(bytes);
    d.picture = std::make_shared<const PngPicture>(std::move(picture));
    return d;
}

// A blank 1 x 1 transparent picture stands for entries of unknown form.
std::shared_ptr<const PngPicture> UnknownPicture()
{
    return std::make_shared<const PngPicture>(PngPicture::Blank(kColorTypeRgba, 1, 1));
}

void RequireHeader(Bytes data, std::int64_t entry)
{
    if (!Fits(data, entry, kEntryHeaderSize))
        ThrowOutside(entry, kEntryHeaderSize);
}

// Width and height from a headed entry's header.
void ReadHeaderSize(Bytes data, std::int64_t entry, TfnImage& image)
{
    RequireHeader(data, entry);
    image.Width = ReadLe16(data, entry + 1);
    image.Height = ReadLe16(data, entry + 3);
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
    if (image.Picture)
        return image.Picture;
    const std::int64_t entry = picBase + image.Offset;

    switch (image.Kind) {
    case TImageKind::ikPacked: {
        ReadHeaderSize(firmware, entry, image);
        const DecodedEntry d = DecodePackedEntry(firmware, entry, image.Width, image.Height);
        image.Size = image.NewSize = d.size;
        image.Picture = d.picture;
        break;
    }
    case TImageKind::ikBlackWhite: {
        std::tie(image.Width, image.Height) = BlackWhiteSize(firmware, entry);
        const DecodedEntry d = DecodeBlackWhiteEntry(firmware, entry);
        image.Size = image.NewSize = d.size;
        image.Picture = d.picture;
        break;
    }
    case TImageKind::ikPng: {
        RequireHeader(firmware, entry);
        const std::int64_t start = entry + kEntryHeaderSize;
        const std::int64_t length = PngStreamLength(firmware, start, static_cast<std::int64_t>(firmware.size()));
        // The measured length stays even when the stream is then rejected.
        image.Size = image.NewSize = static_cast<std::int32_t>(length);
        PngPicture fixed = FixPngColors(
            PngPicture::Load(firmware.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length))));
        image.Width = fixed.Width();
        image.Height = fixed.Height();
        image.Picture = std::make_shared<const PngPicture>(std::move(fixed));
        break;
    }
    default: image.Picture = UnknownPicture(); break;
    }
    return image.Picture;
}

void MeasureImage(Bytes firmware, std::int64_t picBase, TimArray& images, int index)
{
    TfnImage& image = images.at(static_cast<std::size_t>(index));
    if (image.Picture || image.Size >= 0)
        return;
    const std::int64_t entry = picBase + image.Offset;
    switch (image.Kind) {
    case TImageKind::ikPacked: {
        ReadHeaderSize(firmware, entry, image);
        RequirePackedPixels(image.Width, image.Height);
        const InflateResult stream
            = InflateAt(firmware, entry + kEntryHeaderSize, static_cast<std::int64_t>(firmware.size()),
                        std::int64_t(image.Width) * image.Height * 4, false);
        image.Size = image.NewSize = static_cast<std::int32_t>(stream.consumed);
        break;
    }
    case TImageKind::ikBlackWhite: {
        std::tie(image.Width, image.Height) = BlackWhiteSize(firmware, entry);
        const std::int64_t bytes = (std::int64_t(image.Width) * image.Height + 7) / 8;
        if (image.Width < 1 || image.Height < 1 || !Fits(firmware, entry + kBlackWhiteHeaderSize, bytes))
            GetImagePicture(firmware, picBase, images, index); // fails with the decoder's own message
        image.Size = image.NewSize = static_cast<std::int32_t>(bytes);
        break;
    }
    case TImageKind::ikPng:
        RequireHeader(firmware, entry);
        image.Size = image.NewSize = static_cast<std::int32_t>(
            PngStreamLength(firmware, entry + kEntryHeaderSize, static_cast<std::int64_t>(firmware.size())));
        break;
    default: break; // an unknown entry has no measure
    }
}

std::shared_ptr<const PngPicture> GetNewImagePicture(TimArray& images, int index)
{
    TfnImage& image = images.at(static_cast<std::size_t>(index));
    if (image.Picture)
        return image.Picture;
    // A private copy: the record's own NewData may change while the picture lives.
    const QByteArray copy = image.NewData;
    const Bytes data(reinterpret_cast<const std::uint8_t*>(copy.constData()), static_cast<std::size_t>(copy.size()));

    switch (image.Kind) {
    case TImageKind::ikPacked: {
        RequireHeader(data, 0);
        image.Picture = DecodePackedEntry(data, 0, image.Width, image.Height).picture;
        break;
    }
    case TImageKind::ikBlackWhite: {
        const DecodedEntry d = DecodeBlackWhiteEntry(data, 0);
        image.Width = d.width;
        image.Height = d.height;
        image.NewSize = d.size;
        image.Picture = d.picture;
        break;
    }
    case TImageKind::ikPng: {
        RequireHeader(data, 0);
        const std::int64_t length = PngStreamLength(data, kEntryHeaderSize, static_cast<std::int64_t>(data.size()));
        image.NewSize = static_cast<std::int32_t>(length);
        PngPicture fixed
            = FixPngColors(PngPicture::Load(data.subspan(kEntryHeaderSize, static_cast<std::size_t>(length))));
        image.Width = fixed.Width();
        image.Height = fixed.Height();
        image.Picture = std::make_shared<const PngPicture>(std::move(fixed));
        break;
    }
    default: image.Picture = UnknownPicture(); break;
    }
    return image.Picture;
}

} // namespace glyphsmith
