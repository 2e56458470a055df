#include "../Fixtures.h"
#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/Inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace glyphsmith::test {
namespace {

// One firmware holding `entries`, one picture each, with its table read.
struct Decoded {
    TableFirmware fw;
    TimArray images;

    explicit Decoded(const std::vector<QByteArray>& entries, std::int64_t trailing = 64)
    {
        std::vector<TablePicture> pictures;
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            pictures.push_back({static_cast<std::uint16_t>(0x1000 + i), i});
        fw = BuildTableFirmware(entries, pictures, 256, trailing);
        images = RecordsOf(ReadImageTable(AsBytes(fw.bytes)).images);
    }
    std::shared_ptr<const PngPicture> Get(int i) { return GetImagePicture(AsBytes(fw.bytes), fw.picBase, images, i); }
    QString Error(int i)
    {
        try {
            Get(i);
        } catch (const GlyphError& e) {
            return e.message();
        }
        return {};
    }
};

QByteArray Bgra(std::initializer_list<std::uint32_t> pixels)
{
    QByteArray a;
    for (std::uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            a += static_cast<char>((p >> (8 * i)) & 0xFF);
    return a;
}

QByteArray PngOf(const PngPicture& p) { return p.Save(); }

// A PNG stream made by hand: the header's claim, and `rows` of filtered data as its one
// IDAT chunk, so a test can claim what no encoder would write.
QByteArray HandMadePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, const QByteArray& rows)
{
    const auto be32 = [](std::uint32_t v) {
        const char bytes[4]
            = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&be32](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
        return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
    };
    const char rest[5] = {static_cast<char>(bitDepth), static_cast<char>(colorType), 0, 0, 0};
    const QByteArray ihdr = be32(width) + be32(height) + QByteArray(rest, 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", CompressToBytes(AsBytes(rows)))
           + chunk("IEND", {});
}

TEST(DecodeTest, PackedPixelsAreBlueGreenRedAlphaAndTheStreamAloneIsMeasured)
{
    // 3 x 2 pixels; bytes follow the stream and are not counted.
    const QByteArray pixels = Bgra({0x11223344, 0x55667788, 0x99AABBCC, 0x01020304, 0x05060708, 0xFF0000FF});
    const QByteArray stream = CompressToBytes(AsBytes(pixels));
    Decoded d({HeadedEntry(3, 2, 0x5A, stream + QByteArray(20, '\x77'))});
    const auto picture = d.Get(0);
    EXPECT_EQ(d.images[0].Size, stream.size());
    EXPECT_EQ(d.images[0].NewSize, stream.size());
    EXPECT_EQ(d.images[0].Width, 3);
    EXPECT_EQ(d.images[0].Height, 2);
    ASSERT_EQ(picture->ColorType(), kColorTypeRgba);
    // Bytes 44 33 22 11: blue 0x44, green 0x33, red 0x22, alpha 0x11.
    EXPECT_EQ(picture->Pixel(0, 0), 0x443322u);
    EXPECT_EQ(picture->Alpha(0, 0), 0x11);
    EXPECT_EQ(picture->Pixel(2, 1), 0xFF0000u);
    EXPECT_EQ(picture->Alpha(2, 1), 0xFF);
    // A second request gives the same object.
    EXPECT_EQ(d.Get(0), picture);
}

TEST(DecodeTest, PackedStreamsAreCappedAtTheirPictureButMeasuredWhole)
{
    // 2 x 2 pixels, but the stream inflates to a megabyte.
    const QByteArray stream = CompressToBytes(AsBytes(QByteArray(1 << 20, '\x40')));
    // Too short: the picture is still made at full size, the missing pixels transparent.
    const QByteArray shortStream = CompressToBytes(AsBytes(Bgra({0xFF0000FF})));
    Decoded d({HeadedEntry(2, 2, 0x5A, stream), HeadedEntry(2, 2, 0x5A, shortStream)});
    const auto big = d.Get(0);
    EXPECT_EQ(d.images[0].Size, stream.size());
    EXPECT_EQ(big->Rgba().size(), 16u);
    const auto small = d.Get(1);
    EXPECT_EQ(small->Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(small->Alpha(1, 1), 0);

    const InflateResult capped = InflateAt(AsBytes(stream), 0, stream.size(), 16);
    EXPECT_EQ(capped.bytes.size(), 16);
    EXPECT_EQ(capped.consumed, stream.size());
}

TEST(DecodeTest, BrokenPackedEntriesFailWithoutCaching)
{
    const QByteArray stream = CompressToBytes(AsBytes(Bgra({1, 2, 3, 4})));
    QByteArray corrupt = stream;
    corrupt[2] = static_cast<char>(0xFF); // an invalid deflate block type
    const QByteArray bomb = CompressToBytes(AsBytes(QByteArray(kInflateOverrun + (1 << 20), '\0')));
    Decoded d({HeadedEntry(2, 2, 0x5A, corrupt), HeadedEntry(2, 2, 0x5A, stream.left(stream.size() - 5)),
               HeadedEntry(0, 2, 0x5A, stream), HeadedEntry(65535, 65535, 0x5A, stream), HeadedEntry(1, 1, 0x5A, bomb)},
              0);
    EXPECT_EQ(d.Error(0), QStringLiteral("data error"));
    EXPECT_EQ(d.images[0].Size, -1);
    EXPECT_FALSE(d.images[0].Picture);
    EXPECT_FALSE(d.Error(1).isEmpty()); // the stream is cut off
    EXPECT_TRUE(d.Error(2).contains(QLatin1String("no pixels")));
    EXPECT_TRUE(d.Error(3).contains(QLatin1String("more than the 16 megapixels")));
    EXPECT_TRUE(d.Error(4).contains(QLatin1String("far more")));
}

TEST(DecodeTest, PicturesAreBoundedByWhatTheirDataCanHold)
{
    // A valid 2100 x 2100 grey picture of a few kilobytes: its rows need 2,101 bytes each.
    const QByteArray grey = HandMadePng(2100, 2100, 8, 0, QByteArray(2100 * 2101, '\0'));
    ASSERT_LT(grey.size(), 6000);
    const PngPicture loaded = PngPicture::Load(AsBytes(grey));
    EXPECT_EQ(loaded.Width(), 2100);

    const struct {
        const char* what;
        QByteArray entry;
        const char* error;
    } refused[] = {
        // Rows of 1 + 3,000 bytes that no 1,032-to-1 stream of this size can give.
        {"png rows beyond its data", PngEntry(HandMadePng(3000, 3000, 8, 0, QByteArray(3001, '\0'))),
         "larger than its data can hold"},
        {"png of 5000 x 5000", PngEntry(HandMadePng(5000, 5000, 8, 0, QByteArray(5000 * 5001, '\0'))),
         "more than 16 megapixels"},
        // Deflated zeros that would fill the claim: refused before anything is inflated.
        {"packed of 8192 x 8192", HeadedEntry(8192, 8192, 0x5A, CompressToBytes(AsBytes(QByteArray(8192 * 64, '\0')))),
         "more than the 16 megapixels"},
    };
    std::vector<QByteArray> entries;
    for (const auto& c : refused)
        entries.push_back(c.entry);
    Decoded d(entries);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const QString error = d.Error(i);
        EXPECT_TRUE(error.contains(QLatin1String(refused[i].error))) << refused[i].what << ": " << error.toStdString();
        EXPECT_FALSE(d.images[static_cast<std::size_t>(i)].Picture) << refused[i].what;
    }
}

TEST(DecodeTest, BlackWhitePixelsAreOneBitEachLeastSignificantFirst)
{
    // 3 x 3: nine bits in two bytes; pixel (0, 1) is bit 3 of the first byte.
    Decoded d({BlackWhiteEntry(3, 3, QByteArray("\x08\x00", 2)), BlackWhiteEntry(8, 1, QByteArray("\x01", 1))});
    const auto p = d.Get(0);
    EXPECT_EQ(d.images[0].Size, 2);
    EXPECT_EQ(p->ColorType(), kColorTypeRgb);
    EXPECT_EQ(p->Pixel(0, 1), 0x000000u);
    EXPECT_EQ(p->Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(p->Pixel(2, 2), 0xFFFFFFu);
    const auto q = d.Get(1);
    EXPECT_EQ(d.images[1].Size, 1);
    EXPECT_EQ(q->Pixel(0, 0), 0x000000u);
    for (int x = 1; x < 8; ++x)
        EXPECT_EQ(q->Pixel(x, 0), 0xFFFFFFu);
}

TEST(DecodeTest, BlackWhiteBitsCutOffByTheEndOfTheFirmwareFail)
{
    Decoded d({BlackWhiteEntry(64, 64, QByteArray(10, '\0'))}, 0);
    EXPECT_TRUE(d.Error(0).contains(QLatin1String("outside the firmware")));
}

TEST(DecodeTest, UnknownEntriesShowAsOneTransparentPixelAndStayUnmeasured)
{
    Decoded d({HeadedEntry(5, 5, 0x41, QByteArray(30, '\x12'))});
    const auto p = d.Get(0);
    EXPECT_EQ(p->Width(), 1);
    EXPECT_EQ(p->Height(), 1);
    EXPECT_EQ(p->Alpha(0, 0), 0);
    EXPECT_EQ(d.images[0].Size, -1);
    EXPECT_EQ(d.images[0].Width, 0);
}

TEST(DecodeTest, PngEntriesEndAtTheFirstIendMarkerAndShowSwappedColours)
{
    const QByteArray first = PngOf(MakePicture(2, 1, [](int x, int) { return x == 0 ? 0xFF0000FFu : 0x80FF0000u; }));
    const QByteArray second = PngOf(MakePicture(1, 1, [](int, int) { return 0xFF00FF00u; }));
    Decoded d({PngEntry(first), PngEntry(second)});
    const auto p = d.Get(0);
    EXPECT_EQ(d.images[0].Size, first.size());
    // Stored (255, 0, 0) shows as (0, 0, 255); the alpha stays.
    EXPECT_EQ(p->Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(p->Pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(p->Alpha(1, 0), 0x80);
    EXPECT_EQ(p->ColorType(), kColorTypeRgba);
    EXPECT_EQ(d.images[0].Width, 2);
}

TEST(DecodeTest, APngEntryWithoutIendIsAnEmptyStreamThatFails)
{
    const QByteArray png = PngOf(MakePicture(2, 2, [](int, int) { return 0xFF000000u; }));
    Decoded d({PngEntry(png.left(png.size() - 8))}, 0);
    EXPECT_FALSE(d.Error(0).isEmpty());
    EXPECT_EQ(d.images[0].Size, 0);
    EXPECT_FALSE(d.images[0].Picture);
}

TEST(DecodeTest, FixPngColorsKeepsOnlyARealAlphaChannel)
{
    QTemporaryDir dir;
    const auto load = [](const char* name) {
        return PngPicture::Load(AsBytes(ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/") + QLatin1String(name))));
    };
    // Grey with alpha keeps its alpha values.
    const PngPicture greyAlpha = load("basn4a08.png");
    const PngPicture fixedGrey = FixPngColors(greyAlpha);
    bool someTransparency = false;
    for (int y = 0; y < greyAlpha.Height(); ++y)
        for (int x = 0; x < greyAlpha.Width(); ++x) {
            EXPECT_EQ(fixedGrey.Alpha(x, y), greyAlpha.Alpha(x, y));
            someTransparency = someTransparency || greyAlpha.Alpha(x, y) < 255;
        }
    EXPECT_TRUE(someTransparency);
    // A palette with a transparent index comes out opaque.
    const PngPicture fixedPalette = FixPngColors(load("tbbn3p08.png"));
    for (int y = 0; y < fixedPalette.Height(); ++y)
        for (int x = 0; x < fixedPalette.Width(); ++x)
            ASSERT_EQ(fixedPalette.Alpha(x, y), 255);
    EXPECT_EQ(fixedPalette.compressionLevel, 9);
}

TEST(DecodeTest, NewEntriesDecodeFromTheirOwnData)
{
    TimArray images(2);
    // Packed: width and height come from the record, not the new header.
    images[0].Kind = TImageKind::ikPacked;
    images[0].Width = 2;
    images[0].Height = 1;
    images[0].Size = 77;
    images[0].NewData = HeadedEntry(9, 9, 0x5A, CompressToBytes(AsBytes(Bgra({0xFF0000FF, 0xFF00FF00}))));
    const auto packed = GetNewImagePicture(images, 0);
    EXPECT_EQ(packed->Width(), 2);
    EXPECT_EQ(packed->Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(images[0].Size, 77);
    // PNG: NewSize is measured again, Size stays.
    const QByteArray png = PngOf(MakePicture(3, 2, [](int, int) { return 0xFFFFFFFFu; }));
    images[1].Kind = TImageKind::ikPng;
    images[1].Size = 500;
    images[1].NewData = PngEntry(png);
    GetNewImagePicture(images, 1);
    EXPECT_EQ(images[1].NewSize, png.size());
    EXPECT_EQ(images[1].Size, 500);
    EXPECT_EQ(images[1].Width, 3);
}

} // namespace
} // namespace glyphsmith::test
