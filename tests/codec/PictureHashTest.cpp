// What a picture shows, hashed: the pixels as the phone shows them, whatever bytes hold them.
#include "../Fixtures.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/PictureHash.h"
#include "core/firmware/ImageTable.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

PngPicture Drawing(int w, int h, std::uint32_t hidden = 0x00000000u)
{
    return MakePicture(w, h, [=](int x, int y) { return x == 0 ? hidden : 0xFF000000u | std::uint32_t(x * 40 + y); });
}

TEST(PictureHashTest, ThePixelsAsShownMakeTheHash)
{
    const PictureHash drawn = HashOfPicture(Drawing(4, 3));
    // Stored in other bytes: the same.
    PngPicture other = PngPicture::Load(AsBytes(Drawing(4, 3).Save()));
    other.compressionLevel = 0;
    EXPECT_EQ(HashOfPicture(PngPicture::Load(AsBytes(other.Save()))), drawn);
    // The colour of a pixel nothing shows is no part of it; any shown pixel is.
    EXPECT_EQ(HashOfPicture(Drawing(4, 3, 0x00FFFFFFu)), drawn);
    EXPECT_NE(HashOfPicture(Drawing(4, 3, 0x01FFFFFFu)), drawn);
    // The same bytes in another shape are another picture.
    const PngPicture row = MakePicture(12, 1, [&](int x, int) {
        const PngPicture d = Drawing(4, 3);
        return d.Pixel(x % 4, x / 4) | std::uint32_t(d.Alpha(x % 4, x / 4)) << 24;
    });
    EXPECT_NE(HashOfPicture(row), drawn);

    EXPECT_EQ(PictureHash::FromText(drawn.Text()), drawn);
    EXPECT_EQ(PictureHash::FromText(drawn.Text().toUpper()), drawn);
    for (const QString& text : {QString(), drawn.Text().left(39), drawn.Text() + QLatin1Char('0'),
                                QString(40, QLatin1Char('g')), QStringLiteral(" ") + drawn.Text().mid(1),
                                drawn.Text().left(39) + QChar(0x0661)}) // an Arabic-Indic digit one
        EXPECT_FALSE(PictureHash::FromText(text)) << text.toStdString();
}

TEST(PictureHashTest, AnEntryOfUnknownKindShowsNoPictureButItsHeader)
{
    const QByteArray blank = PackedEntry(1, 1, QByteArray(4, '\0'));
    const TableFirmware fw = BuildTableFirmware(
        {HeadedEntry(3, 2, 0x41, QByteArray(40, '\x05')), HeadedEntry(3, 2, 0x41, QByteArray(40, '\x06')),
         HeadedEntry(5, 2, 0x41, QByteArray(40, '\x05')), blank, HeadedEntry(2, 2, 0x5A, "not zlib")},
        {{0x1000, 0}, {0x1001, 1}, {0x1002, 2}, {0x1003, 3}, {0x1004, 4}});
    const ImageTableResult table = ReadImageTable(AsBytes(fw.bytes));
    TimArray records = RecordsOf(table.images);
    const auto content = [&](int i) { return ContentOfPicture(AsBytes(fw.bytes), fw.picBase, records, i); };
    // Alike by their headers, whatever data follows; unlike the blank they decode to.
    EXPECT_EQ(content(0).hash, content(1).hash);
    EXPECT_NE(content(0).hash, content(2).hash);
    EXPECT_NE(content(0).hash, content(3).hash);
    EXPECT_EQ(content(0).width, 1);
    EXPECT_TRUE(content(3).hash);
    // One that cannot be read shows nothing.
    EXPECT_FALSE(content(4).hash);
    EXPECT_EQ(content(4).width, 0);
    // The records are the caller's: nothing is decoded into them.
    EXPECT_FALSE(records[3].Picture);
}

} // namespace
} // namespace glyphsmith::test
