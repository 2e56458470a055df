#include "../Fixtures.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

QByteArray Hex(const QByteArray& a) { return a.toHex(' ').toUpper(); }

// The firmware entry a record was read from; BuildImageEntry starts from its header.
struct Target {
    QByteArray firmware;
    TfnImage record;
    explicit Target(const QByteArray& entry, TImageKind kind)
    {
        firmware = QByteArray(16, '\0') + entry;
        record.Offset = 16;
        record.Kind = kind;
    }
    void Build(const QByteArray& data) { BuildImageEntry(record, data, AsBytes(firmware), 0); }
};

TEST(EncodeTest, HeaderHoldsWidthAndHeightTwiceAndTheKindByte)
{
    Target t(HeadedEntry(5, 5, 0x89, QByteArray(4, '\0')), TImageKind::ikPacked);
    t.record.Width = 300;
    t.record.Height = 2;
    t.Build(QByteArray("abc"));
    EXPECT_EQ(Hex(t.record.NewData), QByteArray("AA 2C 01 02 00 00 00 2C 01 02 00 5A 61 62 63"));
    EXPECT_EQ(t.record.NewSize, 3);
}

TEST(EncodeTest, PngDataGoesInUnchangedAndMeasuresTheSame)
{
    const QByteArray png
        = MakePicture(4, 3, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 40 + y); }).Save();
    Target t(HeadedEntry(1, 1, 0x5A, QByteArray(4, '\0')), TImageKind::ikPng);
    t.record.Width = 4;
    t.record.Height = 3;
    t.Build(png);
    EXPECT_EQ(t.record.NewData.size(), png.size() + 12);
    EXPECT_EQ(static_cast<std::uint8_t>(t.record.NewData[11]), 0x89);
    EXPECT_EQ(t.record.NewData.mid(12, 8), png.left(8));
    EXPECT_EQ(t.record.NewSize, png.size());

    TimArray images{t.record};
    images[0].NewSize = -1;
    GetNewImagePicture(images, 0);
    EXPECT_EQ(images[0].NewSize, png.size());
}

TEST(EncodeTest, UnknownRecordsKeepTheirKindByte)
{
    Target t(HeadedEntry(1, 1, 0x41, QByteArray(4, '\0')), TImageKind::ikUnknown);
    t.record.Width = t.record.Height = 1;
    t.Build(QByteArray(2, 'x'));
    EXPECT_EQ(static_cast<std::uint8_t>(t.record.NewData[11]), 0x41);
}

TEST(EncodeTest, OversizedPicturesAreRefused)
{
    Target t(HeadedEntry(1, 1, 0x5A, QByteArray(4, '\0')), TImageKind::ikPacked);
    t.record.Width = 65536;
    t.record.Height = 1;
    EXPECT_THROW(t.Build(QByteArray(1, 'x')), GlyphError);
    EXPECT_TRUE(t.record.NewData.isEmpty());
}

TEST(EncodeTest, RgbaBytesCarryAlphaOrOpaque)
{
    const PngPicture rgb = PngPicture::Blank(kColorTypeRgb, 2, 1);
    EXPECT_EQ(Hex(PictureToRgba(rgb)), QByteArray("00 00 00 FF 00 00 00 FF"));
    const PngPicture greyAlpha = PngPicture::Load(AsBytes(ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/basn4a08.png"))));
    const QByteArray rgba = PictureToRgba(greyAlpha);
    for (int i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], rgba[i + 1]);
        ASSERT_EQ(rgba[i], rgba[i + 2]);
        ASSERT_EQ(static_cast<std::uint8_t>(rgba[i + 3]),
                  greyAlpha.Alpha((i / 4) % greyAlpha.Width(), (i / 4) / greyAlpha.Width()));
    }
}

TEST(EncodeTest, TheDeletedPictureIsATwelveByteStream)
{
    const QByteArray packed = PackPicture(PngPicture::Blank(kColorTypeRgba, 1, 1));
    EXPECT_EQ(Hex(packed), QByteArray("78 DA 63 60 60 60 00 00 00 04 00 01"));
}

TEST(EncodeTest, PackingAndDecodingGivesThePictureWithRedAndBlueExchanged)
{
    const PngPicture source = MakePicture(5, 4, [](int x, int y) {
        return std::uint32_t((x * 50) | (y * 60) << 8 | (x * y * 9) << 16 | (255 - x * y * 10) << 24);
    });
    Target t(HeadedEntry(1, 1, 0x5A, QByteArray(4, '\0')), TImageKind::ikPacked);
    t.record.Width = 5;
    t.record.Height = 4;
    t.Build(PackPicture(source));
    TimArray images{t.record};
    const auto decoded = GetNewImagePicture(images, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint32_t c = source.Pixel(x, y);
            const std::uint32_t swapped = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            EXPECT_EQ(decoded->Pixel(x, y), swapped);
            EXPECT_EQ(decoded->Alpha(x, y), source.Alpha(x, y));
        }
}

} // namespace
} // namespace glyphsmith::test
