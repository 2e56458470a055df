#include "PngPicture.h"

#include "../base/Error.h"
#include "../base/Translation.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace glyphsmith {

namespace {

// Deflate cannot expand data by more than about 1032 to 1, so a PNG whose rows need more
// than that from its size cannot hold them.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// The filtered rows a PNG's header asks for: each row a filter byte and its packed
// samples. Interlaced pictures need a little more, so this is a lower bound.
std::int64_t FilteredBytes(png_uint_32 width, png_uint_32 height, int channels, int bitDepth)
{
    const std::int64_t rowBits = std::int64_t(width) * channels * bitDepth;
    return std::int64_t(height) * (1 + (rowBits + 7) / 8);
}

// State shared with libpng's callbacks. libpng reports errors by longjmp, so everything
// with a destructor lives here, outside the frames that the jump skips.
struct PngIo {
    Bytes input;
    std::size_t pos = 0;
    QByteArray output;
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp text)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", text);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) { }

void OnRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->input.size() - io->pos)
        png_error(png, "PNG data ends too early");
    std::memcpy(out, io->input.data() + io->pos, length);
    io->pos += length;
}

void OnWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->output.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void OnFlush(png_structp) { }

struct DecodedHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
};

// Decodes into 8-bit RGBA rows held by `pixels`, which is sized here once the header
// has been checked against the input's size. Returns false with io.message set.
bool DecodeRgba(PngIo& io, DecodedHeader& header, std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows,
                bool headerOnly)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) {
        std::snprintf(io.message, sizeof io.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, OnRead);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    // Text, colour profiles and other ancillary data play no part in a picture here; they
    // are skipped unread, so a chunk claiming gigabytes allocates nothing.
    static constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0hIST\0pCAL\0sCAL\0tIME";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.colorType = png_get_color_type(png, info);
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    if (std::int64_t(header.width) * header.height > kMaxPicturePixels)
        png_error(png, "the picture has more than 16 megapixels");
    const std::int64_t filtered
        = FilteredBytes(header.width, header.height, png_get_channels(png, info), png_get_bit_depth(png, info));
    if (filtered > kMaxDeflateRatio * std::int64_t(io.input.size()))
        png_error(png, "image size is larger than its data can hold");
    const std::int64_t bytes = std::int64_t(header.width) * std::int64_t(header.height) * 4;

    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(header.width) * 4)
        png_error(png, "unsupported pixel format");

    pixels.resize(static_cast<std::size_t>(bytes));
    rows.resize(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = pixels.data() + std::size_t(y) * header.width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool EncodeRgba(PngIo& io, const PngPicture& picture, std::vector<png_const_bytep>& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) {
        std::snprintf(io.message, sizeof io.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &io, OnWrite, OnFlush);
    png_set_compression_level(png, picture.compressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, picture.filters);
    const bool alpha = picture.HasAlpha();
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // rows hold an alpha byte that is not written
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Whether some of the RGBA pixels is not fully opaque.
bool AnyTransparent(const std::vector<std::uint8_t>& rgba)
{
    for (std::size_t k = 3; k < rgba.size(); k += 4)
        if (rgba[k] != 0xFF)
            return true;
    return false;
}

GlyphError PngError(const PngIo& io)
{
    return GlyphError(Tr("Invalid PNG image: %1").arg(QString::fromUtf8(io.message)));
}

// A PNG decoded to 8-bit RGBA rows, or its header alone (no pixels).
struct DecodedPng {
    DecodedHeader header;
    std::vector<std::uint8_t> pixels;
};

DecodedPng DecodePng(Bytes png, bool headerOnly)
{
    PngIo io;
    io.input = png;
    DecodedPng decoded;
    std::vector<png_bytep> rows; // here, as what the decoder sets up must outlive its jumps
    if (!DecodeRgba(io, decoded.header, decoded.pixels, rows, headerOnly))
        throw PngError(io);
    return decoded;
}

} // namespace

void RequirePictureSize(std::int64_t width, std::int64_t height)
{
    if (width * height > kMaxPicturePixels)
        throw GlyphError(Tr("The picture claims %1 x %2 pixels, more than the 16 megapixels a picture may have")
                             .arg(width)
                             .arg(height));
}

PngPicture::PngPicture(int colorType, int width, int height)
    : width_(width)
    , height_(height)
    , colorType_(colorType)
{
}

PngPicture PngPicture::Blank(int colorType, int width, int height)
{
    if (width < 1 || height < 1)
        throw GlyphError(Tr("A picture of %1 x %2 pixels has no pixels").arg(width).arg(height));
    PngPicture picture(colorType, width, height);
    picture.rgba_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    if (colorType != kColorTypeRgba)
        picture.AddAlphaBytes();
    return picture;
}

PngPicture PngPicture::Load(Bytes png, Transparency transparency)
{
    DecodedPng decoded = DecodePng(png, false);
    const DecodedHeader& header = decoded.header;
    PngPicture picture(header.colorType, static_cast<int>(header.width), static_cast<int>(header.height));
    picture.rgba_ = std::move(decoded.pixels);
    // The rows hold every kind of transparency as alpha; the mode decides what counts.
    if (transparency == Transparency::Expand
        || (transparency == Transparency::Keep && !picture.HasAlpha() && picture.HasTransparentPixels()))
        picture.colorType_ = kColorTypeRgba;
    else if (!picture.HasAlpha())
        picture.AddAlphaBytes(); // only a real alpha channel counts
    return picture;
}

bool PngPicture::HasTransparentPixels() const { return AnyTransparent(rgba_); }

bool HasChunkTransparency(Bytes png)
{
    const DecodedPng decoded = DecodePng(png, false);
    return (decoded.header.colorType & PNG_COLOR_MASK_ALPHA) == 0 && AnyTransparent(decoded.pixels);
}

PngSize ReadPngSize(Bytes png)
{
    const DecodedHeader header = DecodePng(png, true).header;
    return {static_cast<int>(header.width), static_cast<int>(header.height)};
}

std::uint32_t PngPicture::Pixel(int x, int y) const
{
    const std::uint8_t* p = Row(y) + 4 * x;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

void PngPicture::SetPixel(int x, int y, std::uint32_t color)
{
    std::uint8_t* p = Row(y) + 4 * x;
    p[0] = static_cast<std::uint8_t>(color);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color >> 16);
}

void PngPicture::AddAlphaBytes()
{
    for (std::size_t i = 3; i < rgba_.size(); i += 4)
        rgba_[i] = 0xFF;
}

QByteArray PngPicture::Save() const
{
    PngIo io;
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y)
        rows[static_cast<std::size_t>(y)] = Row(y);
    if (!EncodeRgba(io, *this, rows))
        throw GlyphError(Tr("Cannot encode PNG image: %1").arg(QString::fromUtf8(io.message)));
    return io.output;
}

} // namespace glyphsmith
