#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/editing/EditSession.h"
#include "core/firmware/ImageTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

QByteArray Packed1x1() { return PackedEntry(1, 1, QByteArray(4, '\0')); }

TEST(ImageTableTest, FieldsAreReadRelativeToTheMarker)
{
    // Marker at 1000: the table starts at 988, the count sits at 1040, the base offset at 1056.
    const TableFirmware fw
        = BuildTableFirmware({Packed1x1(), Packed1x1(), Packed1x1()}, {{0x1234, 0}, {0x0042, 1}, {0xFFFF, 2}}, 988);
    const ImageTableResult t = ReadImageTable(AsBytes(fw.bytes));
    ASSERT_TRUE(t.error.isEmpty()) << t.error.toStdString();
    EXPECT_EQ(t.info.TableStart, 988);
    EXPECT_EQ(t.info.ImageCount, 3);
    EXPECT_EQ(t.info.PicBaseOffset, fw.picBase - 988);
    EXPECT_EQ(t.info.PicBase, fw.picBase);
    EXPECT_EQ(t.info.NamesStart, 988 + 72);
    EXPECT_EQ(t.info.OffsetTable, 988 + 72 + 6);
    EXPECT_EQ(t.names, (QStringList{QStringLiteral("1234"), QStringLiteral("42"), QStringLiteral("FFFF")}));
    for (int i = 0; i < 3; ++i) {
        const ImageRow& r = t.images[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.Offset, fw.entryOffsets[static_cast<std::size_t>(i)]);
        EXPECT_EQ(r.OrigOffset, r.Offset);
        EXPECT_EQ(r.Size, -1);
        EXPECT_EQ(r.NewSize, -1);
        EXPECT_EQ(r.Kind, TImageKind::ikPacked);
    }
    EXPECT_EQ(TableInfoText(t.info),
              QStringLiteral("table start: 000003DC; pheader: 00000003; images count: 3; offset: %1; \n\rpicbase: %2; "
                             "names start: 00000424; offset table: 0000042A; ")
                  .arg(Hex8(t.info.PicBaseOffset), Hex8(t.info.PicBase)));
}

TEST(ImageTableTest, EntryKindsFollowTheirFirstBytes)
{
    QByteArray notHeaded = Packed1x1();
    notHeaded[5] = 1; // 0xAA but byte 5 is not zero
    const std::vector<QByteArray> entries{Packed1x1(), HeadedEntry(1, 1, 0x89, QByteArray(8, '\0')),
                                          HeadedEntry(1, 1, 0x41, QByteArray(4, '\0')),
                                          BlackWhiteEntry(8, 1, QByteArray(1, '\x01')), notHeaded};
    const TableFirmware fw
        = BuildTableFirmware(entries, {{0x1000, 0}, {0x1001, 1}, {0x1002, 2}, {0x1003, 3}, {0x1004, 4}});
    const ImageTableResult t = ReadImageTable(AsBytes(fw.bytes));
    const std::vector<TImageKind> kinds{TImageKind::ikPacked, TImageKind::ikPng, TImageKind::ikUnknown,
                                        TImageKind::ikBlackWhite, TImageKind::ikBlackWhite};
    ASSERT_EQ(t.images.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(t.images[i].Kind, kinds[i]) << i;
    EXPECT_EQ(KindLabel(TImageKind::ikUnknown), QStringLiteral("UNK)"));
    EXPECT_EQ(KindLabel(TImageKind::ikPacked), QStringLiteral("PKI)"));
}

TEST(ImageTableTest, SharedEntriesAndIdsAndTheFirstMarkerWin)
{
    TableFirmware fw = BuildTableFirmware({Packed1x1()}, {{0x2000, 0}, {0x2000, 0}});
    fw.bytes += QByteArray("....ICON_16BIT_V2....");
    const ImageTableResult t = ReadImageTable(AsBytes(fw.bytes));
    ASSERT_EQ(t.images.size(), 2u);
    EXPECT_EQ(t.info.TableStart, fw.tableStart);
    EXPECT_EQ(t.images[0].OrigOffset, t.images[1].OrigOffset);
    EXPECT_EQ(t.images[0].Name, t.images[1].Name);

    RecordingHost host;
    EditSession session(host);
    QTemporaryDir dir;
    session.OpenFirmware(WriteFile(dir, QStringLiteral("fw.raw"), fw.bytes));
    EXPECT_EQ(session.FindImageByName(QStringLiteral("2000")), 0);
    EXPECT_EQ(ImagesFoundText(session.ImageNameList().size()), QStringLiteral("2 images found    "));
}

TEST(ImageTableTest, MissingOrOverlongTablesGiveAnEmptyTableAndAMessage)
{
    const TableFirmware fw = BuildTableFirmware({Packed1x1()}, {{0x1000, 0}});
    QByteArray hugeCount = fw.bytes;
    WriteLe16(hugeCount, fw.tableStart + kCountOffset, 0xFFFF);
    const QByteArray markerAtEnd = QByteArray(100, 'x') + "ICON_16BIT_V2" + QByteArray(20, 'y');

    for (const QByteArray& bytes : {QByteArray(500, 'x'), hugeCount, markerAtEnd}) {
        const ImageTableResult t = ReadImageTable(AsBytes(bytes));
        EXPECT_TRUE(t.images.empty());
        EXPECT_TRUE(t.names.isEmpty());
        EXPECT_FALSE(t.error.isEmpty());
    }

    // A count of 0 is a valid, empty table.
    const TableFirmware empty = BuildTableFirmware({}, {});
    const ImageTableResult t = ReadImageTable(AsBytes(empty.bytes));
    EXPECT_TRUE(t.error.isEmpty());
    EXPECT_TRUE(t.images.empty());
}

TEST(ImageTableTest, AFileThatFailsToOpenLeavesTheWorkOpenAsItWas)
{
    RecordingHost host;
    EditSession session(host);
    QTemporaryDir dir;
    const TableFirmware fw = BuildTableFirmware({Packed1x1(), Packed1x1()}, {{0x1000, 0}, {0x1001, 1}});
    ASSERT_FALSE(session.OpenFirmware(WriteFile(dir, QStringLiteral("fw.raw"), fw.bytes)).Refused());
    session.DeleteImages({{0, 0}}, 2);
    const QString opened = session.FirmwareFileName();
    const auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(session.FirmwareFileName(), opened) << what;
        EXPECT_EQ(session.FirmwareSize(), fw.bytes.size()) << what;
        EXPECT_EQ(session.ImageCount(), 2) << what;
        EXPECT_TRUE(session.IsChanged(0)) << what;
        EXPECT_TRUE(session.History().CanUndo()) << what;
    };

    // Refused: no image table, or an MBN file that is no BABE container; the refusal says why,
    // and names the file.
    for (const auto& [name, kind] :
         {std::pair{"plain.raw", NoticeKind::NoImageTable}, std::pair{"damaged.mbn", NoticeKind::NotBabeFile}}) {
        const QString file = WriteFile(dir, QLatin1String(name), QByteArray(2048, 'x'));
        const Outcome refused = session.OpenFirmware(file);
        EXPECT_TRUE(refused.Refused(kind)) << name;
        EXPECT_TRUE(refused.refusal && refused.refusal->text.endsWith(QDir::toNativeSeparators(file))) << name;
        unchanged(name);
    }

    // Unreadable: the error, and still nothing lost.
    EXPECT_THROW(session.OpenFirmware(dir.filePath(QStringLiteral("missing.raw"))), GlyphError);
    unchanged("missing");
}

TEST(ImageTableTest, AMarkerNearTheStartGivesANegativeTableStart)
{
    // The marker at 4: TableStart is -8, and the header fields still lie inside.
    QByteArray bytes(200, '\0');
    bytes.replace(4, 13, kImageTableMarker);
    const ImageTableResult t = ReadImageTable(AsBytes(bytes));
    EXPECT_TRUE(t.error.isEmpty());
    EXPECT_EQ(t.info.TableStart, -8);
    EXPECT_EQ(t.info.ImageCount, 0);
}

TEST(ImageTableTest, AnEntryOutsideTheFirmwareFailsAloneWithAClearMessage)
{
    TableFirmware fw = BuildTableFirmware({Packed1x1()}, {{0x1000, 0}, {0x1001, 0}});
    // Point the second picture 0xFFFFFF past the picture base.
    const auto slot = static_cast<qsizetype>(fw.OffsetSlot(1));
    fw.bytes[slot] = fw.bytes[slot + 1] = fw.bytes[slot + 2] = static_cast<char>(0xFF);

    RecordingHost host;
    EditSession session(host);
    QTemporaryDir dir;
    session.OpenFirmware(WriteFile(dir, QStringLiteral("fw.raw"), fw.bytes));
    ASSERT_EQ(session.ImageCount(), 2);
    EXPECT_NO_THROW(session.GetImagePicture(0));
    try {
        session.GetImagePicture(1);
        FAIL();
    } catch (const GlyphError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("outside the firmware"))) << e.message().toStdString();
    }
}

} // namespace
} // namespace glyphsmith::test
