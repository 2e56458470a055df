#include "../Fixtures.h"
#include "core/codec/EntryDecoder.h"
#include "core/editing/FreeBlocks.h"
#include "core/firmware/ImageTable.h"
#include "core/firmware/PictureKinds.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Project files on disk carry these codes: each must keep its kind, whatever the enum says.
TEST(PictureKindsTest, ProjectCodesStayAsStoredFilesHaveThem)
{
    const std::vector<std::pair<TImageKind, char>> stored{{TImageKind::ikPacked, '0'},
                                                          {TImageKind::ikPng, '1'},
                                                          {TImageKind::ikBlackWhite, '2'},
                                                          {TImageKind::ikUnknown, '3'}};
    for (const auto& [kind, code] : stored) {
        EXPECT_EQ(KindOf(kind).projectCode, code) << KindColumn(kind).toStdString();
        EXPECT_EQ(KindOfProjectCode(QByteArray(1, code)), kind) << code;
    }
    for (const char* other : {"4", "", "01", "-1"})
        EXPECT_FALSE(KindOfProjectCode(QByteArray(other))) << other;
}

// The header size of every kind is the bytes before the data of a real entry of that kind:
// an entry decoded in a firmware reaches exactly its end, and frees all of it but its last byte.
TEST(PictureKindsTest, HeaderSizesMatchTheEntriesTheDecoderReads)
{
    const QByteArray png = MakePicture(3, 2, [](int x, int y) { return 0xFF000000u | (x * 40 + y); }).Save();
    const std::vector<QByteArray> entries{PackedEntry(2, 2, QByteArray(16, '\x7F')), PngEntry(png),
                                          BlackWhiteEntry(9, 3, QByteArray(4, '\x55'))};
    const std::vector<TImageKind> kinds{TImageKind::ikPacked, TImageKind::ikPng, TImageKind::ikBlackWhite};
    const TableFirmware fw = BuildTableFirmware(entries, {{0x10, 0}, {0x11, 1}, {0x12, 2}});
    const ImageTableResult table = ReadImageTable(AsBytes(fw.bytes));
    TimArray records = RecordsOf(table.images);
    ASSERT_EQ(table.images.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int index = static_cast<int>(i);
        ASSERT_EQ(table.images[i].Kind, kinds[i]);
        EXPECT_TRUE(KindOf(kinds[i]).decodable);
        GetImagePicture(AsBytes(fw.bytes), table.info.PicBase, records, index);
        EXPECT_EQ(EntryExtent(records[i]), entries[i].size()) << KindColumn(kinds[i]).toStdString();
        EXPECT_EQ(FreedLength(records[i]), entries[i].size() - 1) << KindColumn(kinds[i]).toStdString();
    }
}

} // namespace
} // namespace glyphsmith::test
