#pragma once

#include "../base/InputLimits.h"
#include "../firmware/ByteReader.h"

#include <QByteArray>
#include <vector>

namespace glyphsmith {

// PNG colour types the system creates and tests.
inline constexpr int kColorTypeGrayAlpha = 4;
inline constexpr int kColorTypeRgb = 2;
inline constexpr int kColorTypeRgba = 6;

// A picture of 8-bit samples, as the PNG codec gives and takes it. Pixels are held as
// red, green, blue and alpha bytes; a picture without alpha keeps 255 there.
// `ColorType` is the PNG colour type of the header: 2 or 6 for pictures made here, the
// source file's own (0, 2, 3, 4 or 6) for a loaded one, unless its transparency was taken
// into an alpha channel (Transparency below). Only colour types 4 and 6 carry alpha.
class PngPicture {
public:
    // A black picture; for colour type 6 also fully transparent. Width and height must
    // be at least 1 (GlyphError otherwise).
    static PngPicture Blank(int colorType, int width, int height);
    // How a loaded picture treats transparency that is not an alpha channel.
    enum class Transparency {
        AlphaChannelOnly, // a palette's or colour key's transparency is dropped (opaque), as
                          // the phone reads a PNG entry
        Keep,             // it becomes alpha, the picture colour type 6, where it makes a pixel
                          // see-through
        Expand,           // it becomes alpha, and the picture colour type 6
    };
    // Decodes a PNG stream; GlyphError with the codec's message when it is rejected.
    static PngPicture Load(Bytes png, Transparency transparency = Transparency::AlphaChannelOnly);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int ColorType() const { return colorType_; }
    bool HasAlpha() const { return colorType_ == kColorTypeGrayAlpha || colorType_ == kColorTypeRgba; }
    // Whether some pixel is not fully opaque.
    bool HasTransparentPixels() const;

    // Colour as 0x00BBGGRR.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t color);
    std::uint8_t Alpha(int x, int y) const { return Row(y)[4 * x + 3]; }

    // Row y: Width() pixels of red, green, blue, alpha.
    const std::uint8_t* Row(int y) const { return rgba_.data() + std::size_t(y) * std::size_t(width_) * 4; }
    std::uint8_t* Row(int y) { return rgba_.data() + std::size_t(y) * std::size_t(width_) * 4; }
    const std::vector<std::uint8_t>& Rgba() const { return rgba_; }

    // Settings used by Save.
    int compressionLevel = 6;
    int filters = kAllFilters;
    static constexpr int kAllFilters = 0xF8; // None, Sub, Up, Average, Paeth

    // The picture as a PNG stream: colour type 6 when it has alpha, else 2; bit depth 8.
    QByteArray Save() const;

private:
    PngPicture(int colorType, int width, int height);
    void AddAlphaBytes(); // alpha 255 everywhere, colour type unchanged

    int width_ = 0;
    int height_ = 0;
    int colorType_ = kColorTypeRgb;
    std::vector<std::uint8_t> rgba_;
};

// Width and height of a PNG stream from its header; GlyphError when it is no PNG.
struct PngSize {
    int width;
    int height;
};
PngSize ReadPngSize(Bytes png);

// Whether some pixel of a PNG stream is see-through by a tRNS chunk (a palette's or a
// transparent colour's transparency) rather than by an alpha channel: a reader of the alpha
// channel only, as the phone is for a PNG entry, shows it opaque. GlyphError when it is no PNG.
bool HasChunkTransparency(Bytes png);

// GlyphError naming the size when a picture read from a file would have more pixels
// than kMaxPicturePixels.
void RequirePictureSize(std::int64_t width, std::int64_t height);

} // namespace glyphsmith
