#include "LeastEntrySize.h"

#include <QSet>

namespace glyphsmith {

namespace {

// Deflate codes at best 258 bytes in 2 bits.
constexpr std::int64_t kBestDeflateRatio = 1032;
// zlib's header and check value around the deflated data.
constexpr std::int64_t kZlibFrame = 2 + 4;
// A PNG's signature, IHDR, one IDAT's length, type and CRC, and IEND.
constexpr std::int64_t kPngFrame = 8 + 25 + 12 + 12;

// The fewest bits a pixel of an opaque picture takes when no colour is lost: a palette or
// grey levels as few as its colours, grey, or RGB.
int LosslessBitsPerPixel(const PngPicture& picture)
{
    QSet<std::uint32_t> colors;
    bool gray = true;
    const std::vector<std::uint8_t>& rgba = picture.Rgba();
    // A photo gives away both answers within its first pixels.
    for (std::size_t k = 0; k + 3 < rgba.size() && (gray || colors.size() <= 256); k += 4) {
        gray = gray && rgba[k] == rgba[k + 1] && rgba[k + 1] == rgba[k + 2];
        if (colors.size() <= 256)
            colors.insert(std::uint32_t(rgba[k]) | std::uint32_t(rgba[k + 1]) << 8 | std::uint32_t(rgba[k + 2]) << 16);
    }
    if (colors.size() <= 2)
        return 1;
    if (colors.size() <= 4)
        return 2;
    if (colors.size() <= 16)
        return 4;
    return colors.size() <= 256 || gray ? 8 : 24;
}

} // namespace

std::int64_t LeastEntryDataBytes(const PngPicture& picture, TImageKind entryKind, bool mayReduceColors)
{
    const std::int64_t width = picture.Width();
    const std::int64_t height = picture.Height();
    if (entryKind != TImageKind::ikPng)
        return kZlibFrame + 4 * width * height / kBestDeflateRatio;
    int bits = 1;
    if (picture.HasTransparentPixels()) {
        bool gray = true;
        for (int y = 0; y < height && gray; ++y)
            for (int x = 0; x < width && gray; ++x) {
                const std::uint8_t* px = picture.Row(y) + 4 * x;
                gray = px[0] == px[1] && px[1] == px[2];
            }
        bits = gray ? 16 : 32;
    } else if (!mayReduceColors) {
        bits = LosslessBitsPerPixel(picture);
    }
    // Each row: its filter byte and its pixels, whole bytes.
    const std::int64_t rowBytes = 1 + (width * bits + 7) / 8;
    return kPngFrame + kZlibFrame + height * rowBytes / kBestDeflateRatio;
}

} // namespace glyphsmith
